// TAVO_CHECK_EXITS and TAVO_CHECK_CRASHES: code that must end the process, run in a child process
// of its own, so the test and the run go on whatever it does.
#ifndef TAVO_TAVO_DEATH_HPP
#define TAVO_TAVO_DEATH_HPP

#include <cstddef>
#include <string>

#include "detail/child.hpp"
#include "detail/output.hpp"
#include "detail/platform.hpp"
#include "detail/signals.hpp"
#include "detail/text.hpp"
#include "tavo_checks.hpp"

namespace tavo::detail {

// How the statement ended in its child. `note` is what the child said before ending on its own,
// which no real ending of the process sends: "r" when the statement returned, "t" and the text of
// what it threw.
struct child_ending {
    bool started = false;
    int status = 0; // the wait status, as platform::wait_for_process gives it
    std::string note;
    std::string err; // its standard error
};

// What a descriptor still holds, once its writer has ended.
inline std::string drain(int fd)
{
    std::string out;
    char buffer[4096];
    for (;;) {
        if (platform::wait_readable(fd, 0) <= 0)
            return out;
        long const n = platform::read_some(fd, buffer, sizeof buffer);
        if (n <= 0)
            return out;
        out.append(buffer, static_cast<std::size_t>(n));
    }
}

// In the child the statement's standard output goes nowhere, so no report is written into; its
// standard error comes back to be shown, and a crash is the system's, not the crash guard's.
template <class Statement>
child_ending end_in_child(Statement&& statement)
{
    child_ending got;
    flush_standard_streams();
    int err[2] = {-1, -1}, note[2] = {-1, -1};
    if (!open_pipe(err))
        return got;
    if (!open_pipe(note)) {
        platform::close_descriptor(err[0]);
        platform::close_descriptor(err[1]);
        return got;
    }
    platform::process_id const pid = platform::fork_process();
    if (pid == 0) {
        for (int i = 0; i < crash_signal_count; ++i)
            platform::default_action(known_signals[i].number);
        int const nowhere = platform::open_null_output();
        platform::duplicate_onto(nowhere, 1);
        platform::duplicate_onto(err[1], 2);
        std::string said = "r";
        try {
            statement();
        } catch (test_failure const& e) {
            said = "t" + std::string("a failed check: ") + e.reason;
        } catch (...) {
            said = "t" + current_exception_text();
        }
        flush_standard_streams();
        write_all(note[1], said.data(), said.size());
        platform::end_process_now(0);
    }
    platform::close_descriptor(err[1]);
    platform::close_descriptor(note[1]);
    if (pid < 0) {
        platform::close_descriptor(err[0]);
        platform::close_descriptor(note[0]);
        return got;
    }
    child_process child;
    child.pid = pid;
    child.from_child = err[0];
    collect(child, 0, got.err);
    got.started = true;
    got.status = child.status;
    got.note = drain(note[0]);
    platform::close_descriptor(note[0]);
    return got;
}

// "crashed: SIGSEGV", "exited with status 3", "returned", "threw std::runtime_error(\"x\")".
inline std::string what_happened(child_ending const& e)
{
    if (!e.note.empty())
        return e.note[0] == 'r' ? "returned" : "threw " + e.note.substr(1);
    return ending(e.status);
}

// The last lines the child wrote to standard error, on one line, or nothing.
inline std::string last_error_lines(std::string const& err)
{
    constexpr std::size_t lines = 5, most = 2000;
    std::size_t end = err.size();
    while (end > 0 && err[end - 1] == '\n')
        --end;
    std::size_t from = end, seen = 0;
    while (from > 0 && seen < lines && end - from < most)
        if (err[--from] == '\n')
            ++seen;
    if (from < end && err[from] == '\n')
        ++from;
    if (from == end)
        return {};
    return " | standard error: " + one_line(err.substr(from, end - from));
}

// Both death checks: the statement passes when it ends the process as `as_wanted` says of its
// wait status, which `wanted` names for the failure.
template <class Statement, class Wanted>
void check_ending(char const* text, char const* file, int line, bool fatal, Statement&& statement, Wanted as_wanted,
                  std::string const& wanted)
{
    count_check();
    child_ending const e = end_in_child(statement);
    if (e.started && e.note.empty() && as_wanted(e.status))
        return;
    report(fatal, text,
           shown(e.started ? what_happened(e) + ", not " + wanted : "could not start a process for it",
                 last_error_lines(e.err)),
           file, line);
}

template <class Statement>
void check_exits(char const* text, char const* file, int line, bool fatal, Statement&& statement, int status)
{
    check_ending(
        text, file, line, fatal, statement,
        [status](int s) { return status >= 0 && platform::exit_status(s) == status; },
        "exited with status " + std::to_string(status));
}

template <class Statement>
void check_crashes(char const* text, char const* file, int line, bool fatal, Statement&& statement, int signal)
{
    named_signal const* const known = find_signal(signal);
    check_ending(
        text, file, line, fatal, statement,
        [signal](int s) { return signal != 0 && platform::ending_signal(s) == signal; },
        known != nullptr ? std::string(known->crashed) : "crashed: signal " + std::to_string(signal));
}

} // namespace tavo::detail

// TAVO_CHECK_EXITS(std::exit(2), 2): the statement ends the process with that exit status.
// TAVO_CHECK_CRASHES(std::abort(), SIGABRT): it ends the process by that signal. Each runs the
// statement in a child process; returning or throwing there is a failure too. The statement is
// the first argument, so it may not hold a comma outside parentheses.
#define TAVO_CHECK_EXITS(statement, status)                                                                            \
    ::tavo::detail::check_exits(                                                                                       \
        TAVO_DETAIL_AT("TAVO_CHECK_EXITS(" #statement ", " #status ")", true), [&] { statement; }, (status))
#define TAVO_EXPECT_EXITS(statement, status)                                                                           \
    ::tavo::detail::check_exits(                                                                                       \
        TAVO_DETAIL_AT("TAVO_EXPECT_EXITS(" #statement ", " #status ")", false), [&] { statement; }, (status))
#define TAVO_CHECK_CRASHES(statement, signal)                                                                          \
    ::tavo::detail::check_crashes(                                                                                     \
        TAVO_DETAIL_AT("TAVO_CHECK_CRASHES(" #statement ", " #signal ")", true), [&] { statement; }, (signal))
#define TAVO_EXPECT_CRASHES(statement, signal)                                                                         \
    ::tavo::detail::check_crashes(                                                                                     \
        TAVO_DETAIL_AT("TAVO_EXPECT_CRASHES(" #statement ", " #signal ")", false), [&] { statement; }, (signal))

#endif
