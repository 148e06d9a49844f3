// How a death check's statement gets a process of its own, the one thing about death checks that
// differs from system to system: a copy of the test's process (fork), which runs the statement
// at once, or, without fork (Windows), the program started again with a hidden argument that
// names the test and the check; that program's main finds it (`started_for_death_check`), runs
// the test up to the check, and the check then runs its statement there.
#ifndef TAVO_DETAIL_DEATH_START_HPP
#define TAVO_DETAIL_DEATH_START_HPP

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "death_call.hpp"
#include "hidden_arguments.hpp"
#include "platform.hpp"

namespace tavo::detail {

// The hidden argument of a program started again for a death check, never shown in --help,
// followed by one argument: the check's number, the pipes' handles and the test's name in hex.
inline constexpr char death_flag[] = "--tavo-death";

#if defined(TAVO_DETAIL_PLATFORM_WINDOWS)

// The program again, for check `number` of the running test: its id (never 0), or -1. Standard
// output and error go nowhere until the statement runs.
inline platform::process_id start_statement_process(std::size_t number, int err, int note, int failures)
{
    death_call const& call = death_call::here();
    // A program whose main is not tavo::main never takes the hidden argument, and would run its
    // whole suite again in the new process, death checks and all: started for a check once, it
    // starts no other.
    char const* const marker = std::getenv("TAVO_DEATH_CHECK_PROCESS");
    if (call.running == nullptr || (marker != nullptr && *marker != '\0')) {
        errno = ENOSYS;
        return -1;
    }
    std::uint64_t const numbers[] = {number, platform::inherited_number(err), platform::inherited_number(note),
                                     platform::inherited_number(failures)};
    std::string spec = joined_numbers(numbers, true);
    static char const hex[] = "0123456789abcdef";
    for (char c : call.running->name()) {
        auto const byte = static_cast<unsigned char>(c);
        spec += hex[byte >> 4];
        spec += hex[byte & 15];
    }
    int const nowhere = platform::open_null_output();
    char const* const extra[] = {death_flag, spec.c_str()};
    int const inherit[] = {err, note, failures};
    platform::set_environment("TAVO_DEATH_CHECK_PROCESS", "1");
    platform::process_id const pid = platform::start_program_again(extra, 2, nowhere, nowhere, inherit, 3);
    platform::set_environment("TAVO_DEATH_CHECK_PROCESS", "");
    platform::close_descriptor(nowhere);
    return pid;
}

// True when this program was started for a death check: the check's number and pipes are then in
// death_call::here(), the test's name in `test_name`, and `argc` no longer counts the hidden
// arguments (a worker's too, when a worker's test started it).
inline bool started_for_death_check(int& argc, char** argv, std::string& test_name)
{
    if (argc < 3 || std::strcmp(argv[argc - 2], death_flag) != 0)
        return false;
    std::uint64_t n[4] = {};
    char const* p = read_numbers(argv[argc - 1], n);
    auto const digit = [](char c) { return c >= 'a' ? c - 'a' + 10 : c - '0'; };
    for (; p[0] != '\0' && p[1] != '\0'; p += 2)
        test_name += static_cast<char>(digit(p[0]) * 16 + digit(p[1]));
    platform::set_environment("TAVO_DEATH_CHECK_PROCESS", ""); // what the statement starts may check again
    death_call& call = death_call::here();
    call.wanted = static_cast<std::size_t>(n[0]);
    call.err = platform::adopt_descriptor(n[1], false);
    call.note = platform::adopt_descriptor(n[2], false);
    call.failures = platform::adopt_descriptor(n[3], false);
    argc -= 2;
    if (argc >= 3 && std::strcmp(argv[argc - 2], "--tavo-worker") == 0)
        argc -= 2;
    return true;
}

#else

// A copy of the test's process: 0 in the copy, which runs the statement; its id here, or -1.
inline platform::process_id start_statement_process(std::size_t, int, int, int) { return platform::fork_process(); }

// A forked copy never goes through main: no program is started for a death check here.
inline bool started_for_death_check(int&, char**, std::string&) { return false; }

#endif

} // namespace tavo::detail

#endif
