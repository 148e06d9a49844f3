// How a worker starts, the one thing about it that differs from system to system: a copy of the
// supervisor (fork) that becomes the worker at once, or, on a system without fork (Windows), the
// program started again with a hidden argument that says which pipes and files it inherited and
// which tests it runs; that program's main finds the argument (`started_as_worker`) and its
// session makes the supervisor's run again from the same command line, then serves it.
#ifndef TAVO_DETAIL_WORKER_START_HPP
#define TAVO_DETAIL_WORKER_START_HPP

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "../tavo_suite.hpp"
#include "crash_site.hpp"
#include "death_call.hpp"
#include "hidden_arguments.hpp"
#include "platform.hpp"
#include "run_options.hpp"
#include "signals.hpp"
#include "worker.hpp"

namespace tavo::detail {

// The hidden argument of a worker started as the program again, never shown in --help, followed
// by one argument of numbers.
inline constexpr char worker_flag[] = "--tavo-worker";

// What a worker started as the program again was given: its ends, its first range, and the seed
// that made the run's order.
struct worker_call {
    worker_ends ends;
    std::size_t from = 0, to = 0;
    std::uint64_t seed = 0;
};

// The run's shuffle seed, set by the session before it supervises: a worker started again makes
// the same order with it.
inline std::uint64_t& worker_seed()
{
    static std::uint64_t seed = 0;
    return seed;
}

#if defined(TAVO_DETAIL_PLATFORM_WINDOWS)

// The program again, with the hidden argument: the handles of the pipes and of the crash site's
// block, the supervisor's handle and id, the range and the seed; its standard output and error
// are the capture files.
inline platform::process_id start_worker_process(suite const&, worker_ends const& ends, std::size_t from,
                                                 std::size_t to)
{
    std::uint64_t const numbers[] = {platform::inherited_number(ends.events),
                                     platform::inherited_number(ends.commands),
                                     platform::shared_block_number(ends.site),
                                     platform::inheritable_self(),
                                     static_cast<std::uint64_t>(ends.supervisor),
                                     from,
                                     to,
                                     worker_seed()};
    std::string const spec = joined_numbers(numbers);
    char const* const extra[] = {worker_flag, spec.c_str()};
    int const inherit[] = {ends.events, ends.commands};
    return platform::start_program_again(extra, 2, ends.out, ends.err, inherit, 2);
}

// True when this program was started as a worker: `call` then holds what it was given, and `argc`
// no longer counts the hidden argument. Standard output and error are the capture files already.
inline bool started_as_worker(int& argc, char** argv, worker_call& call)
{
    if (argc < 3 || std::strcmp(argv[argc - 2], worker_flag) != 0)
        return false;
    std::uint64_t n[8] = {};
    read_numbers(argv[argc - 1], n);
    worker_ends& e = call.ends;
    e.events = platform::adopt_descriptor(n[0], false);
    e.commands = platform::adopt_descriptor(n[1], true);
    e.out = platform::duplicate(1);
    e.err = platform::duplicate(2);
    platform::append_at_end(1);
    platform::append_at_end(2);
    e.site = platform::adopt_shared_block(n[2], crash_site::size);
    platform::adopt_parent(n[3], static_cast<platform::process_id>(n[4]));
    e.supervisor = static_cast<platform::process_id>(n[4]);
    call.from = static_cast<std::size_t>(n[5]);
    call.to = static_cast<std::size_t>(n[6]);
    call.seed = n[7];
    argc -= 2;
    return true;
}

// The test named `name` run up to the death check this program was started for
// (death_start.hpp), whose statement then ends the process; one that does not reach the check
// again says so and ends.
[[noreturn]] inline void run_to_death_check(suite const& s, std::string const& name, run_options const& options)
{
    for (int i = 0; i < crash_signal_count; ++i)
        platform::default_action(known_signals[i].number);
    section_tree::only_path() = options.sections;
    checks_installed();
    for (test const& t : s)
        if (t.name() == name) {
            static_cast<void>(outcome_of_test(t, started_elsewhere()));
            break;
        }
    write_all(death_call::here().note, "n", 1);
    platform::end_process_now(0);
}

#else

// A copy of the supervisor that is the worker from its first instruction on.
inline platform::process_id start_worker_process(suite const& run, worker_ends const& ends, std::size_t from,
                                                 std::size_t to)
{
    platform::process_id const pid = platform::fork_process();
    if (pid == 0)
        be_the_worker(run, ends, from, to);
    return pid;
}

// A forked worker never goes through main: no program is started as one here.
inline bool started_as_worker(int&, char**, worker_call&) { return false; }

// A forked death check runs its statement in the copy: never through main.
[[noreturn]] inline void run_to_death_check(suite const&, std::string const&, run_options const&)
{
    platform::end_process_now(2);
}

#endif

} // namespace tavo::detail

#endif
