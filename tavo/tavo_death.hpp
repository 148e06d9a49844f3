// TAVO_CHECK_EXITS and TAVO_CHECK_CRASHES: code that must end the process, run in a child process
// of its own, so the test and the run go on whatever it does.
#ifndef TAVO_TAVO_DEATH_HPP
#define TAVO_TAVO_DEATH_HPP

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <regex>
#include <string>
#include <utility>

#include "detail/child.hpp"
#include "detail/death_call.hpp"
#include "detail/death_start.hpp"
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
    int problem = 0; // why it was not started: the error number
    int status = 0;  // the wait status, as platform::wait_for_process gives it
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

// The child's side of the checks that fail in the statement. Each failure goes to the parent the
// moment it is recorded, as its length and its parts, since a child that crashes or exits later
// gets no chance to send anything. An empty record takes back the one before it: the failure of a
// hard check, which the check's own record tells as what the statement threw.
class failures_to_parent {
public:
    static void start(int fd)
    {
        failed_checks::clear(); // the parent's failures so far, copied with the process
        to = fd;
        chained = failed_checks::on_recorded;
        failed_checks::on_recorded = &send_recorded;
    }

    // The statement threw this failure: when it is the last one sent, the parent forgets it.
    static void thrown(test_failure const& e) noexcept
    {
        try {
            std::lock_guard<std::mutex> const held(guard());
            if (last_sent && e.lineno == last.line && e.filename == last.file && e.reason == record_text(last)) {
                char const none[4] = {0, 0, 0, 0}; // a length of 0
                write_all(to, none, sizeof none);
                last_sent = false;
            }
        } catch (...) { // NOLINT(bugprone-empty-catch): out of memory; the failure then shows twice
        }
    }

private:
    static inline int to = -1;
    static inline void (*chained)() = nullptr;
    static inline failure last;
    static inline bool last_sent = false;

    static std::mutex& guard()
    {
        static std::mutex m;
        return m;
    }

    // Takes what was recorded out of the child's record, so each failure is sent once, and sends
    // it whole in one write. Checks on several threads send one at a time.
    static void send_recorded() noexcept
    {
        try {
            std::lock_guard<std::mutex> const held(guard());
            lean_vector<failure> got;
            std::size_t total = 0;
            failed_checks::take(got, total);
            std::string frames;
            for (failure const& f : got) {
                std::string one;
                put_failure(one, f);
                put_number(frames, static_cast<std::uint32_t>(one.size()));
                frames += one;
            }
            if (!got.empty()) {
                write_all(to, frames.data(), frames.size());
                last = got.back();
                last_sent = true;
            }
        } catch (...) { // NOLINT(bugprone-empty-catch): out of memory; the failure is lost with the child
        }
        if (chained != nullptr)
            chained();
    }
};

// The parent's side: the failures the child sent, recorded here as they were recorded there, with
// their sections, context and site. The last one waits until the child has ended, in case it is
// taken back; a record cut short, the child killed while it wrote, is dropped whole.
class failures_from_child {
public:
    std::string bytes;

    // Records every whole record in `bytes`, but the last, and leaves the rest for later.
    void take_whole()
    {
        std::size_t at = 0;
        for (;;) {
            std::size_t const from = at;
            std::uint32_t size = 0;
            if (!get_number(bytes, at, size) || bytes.size() - at < size) {
                at = from;
                break;
            }
            if (size == 0) {
                waiting = false;
                continue;
            }
            std::string const one = bytes.substr(at, size);
            at += size;
            failure f;
            std::size_t read = 0;
            if (!get_failure(one, read, f) || read != one.size())
                continue; // not a failure as this program writes one: dropped
            finish();
            last = std::move(f);
            waiting = true;
        }
        bytes.erase(0, at);
    }

    void finish()
    {
        if (waiting)
            failed_checks::add_placed(std::move(last));
        waiting = false;
    }

private:
    failure last;
    bool waiting = false;
};

// Reads the child's standard error and the failures it sends as they come, so that neither pipe
// fills and stops it, until both are closed, or the child has ended and a process it started
// holds them open; then reaps it.
inline void watch_child(child_process& child, int failures_fd, std::string& err, failures_from_child& failures)
{
    platform::watched w[2];
    w[0].fd = child.from_child;
    w[1].fd = failures_fd;
    char buffer[4096];
    auto const read_into = [&](platform::watched& from, std::string& into) {
        long const n = platform::read_some(from.fd, buffer, sizeof buffer);
        if (n > 0)
            into.append(buffer, static_cast<std::size_t>(n));
        else
            from.fd = -1; // closed, or broken: no more from it
    };
    while (w[0].fd >= 0 || w[1].fd >= 0) {
        int const ready = platform::wait_for_any(w, 2, 100);
        if (ready < 0)
            break;
        if (w[0].woke)
            read_into(w[0], err);
        if (w[1].woke) {
            read_into(w[1], failures.bytes);
            failures.take_whole();
        }
        if (ready == 0 && child.wait(false))
            break;
    }
    if (!child.reaped)
        child.wait(true);
    if (w[0].fd >= 0)
        err += drain(w[0].fd);
    if (w[1].fd >= 0)
        failures.bytes += drain(w[1].fd);
    failures.take_whole();
    failures.finish();
}

// The child's side: the statement, its standard output nowhere and its standard error to `err`,
// the checks that fail in it sent through `failures`, how it ended written to `note` if it did not
// end the process; then out.
template <class Statement>
[[noreturn]] void run_statement_here(Statement& statement, int err, int note, int failures)
{
    for (int i = 0; i < crash_signal_count; ++i)
        platform::default_action(known_signals[i].number);
    int const nowhere = platform::open_null_output();
    platform::duplicate_onto(nowhere, 1);
    platform::duplicate_onto(err, 2);
    failures_to_parent::start(failures);
    std::string said = "r";
    try {
        statement();
    } catch (test_failure const& e) {
        failures_to_parent::thrown(e);
        said = "t" + std::string("a failed check: ") + e.reason;
    } catch (...) {
        said = "t" + current_exception_text();
    }
    flush_standard_streams();
    write_all(note, said.data(), said.size());
    platform::end_process_now(0);
}

// In the child the statement's standard output goes nowhere, so no report is written into; its
// standard error comes back to be shown, and a crash is the system's, not the crash guard's. The
// checks that fail in it come back to fail the test here. `number` is the check's among the test's
// death checks.
template <class Statement>
child_ending end_in_child(Statement&& statement, std::size_t number)
{
    child_ending got;
    flush_standard_streams();
    int pipes[3][2] = {{-1, -1}, {-1, -1}, {-1, -1}};
    auto const close_all = [&pipes] {
        for (auto& p : pipes)
            for (int& fd : p)
                if (fd >= 0) {
                    platform::close_descriptor(fd);
                    fd = -1;
                }
    };
    for (auto& p : pipes)
        if (!open_pipe(p)) {
            got.problem = errno;
            close_all();
            return got;
        }
    int(&err)[2] = pipes[0];
    int(&note)[2] = pipes[1];
    int(&failures)[2] = pipes[2];
    platform::process_id const pid = start_statement_process(number, err[1], note[1], failures[1]);
    got.problem = errno; // before the closes below change it
    if (pid == 0)
        run_statement_here(statement, err[1], note[1], failures[1]);
    for (int* fd : {&err[1], &note[1], &failures[1]}) {
        platform::close_descriptor(*fd);
        *fd = -1;
    }
    if (pid < 0) {
        close_all();
        return got;
    }
    child_process child;
    child.pid = pid;
    child.from_child = err[0];
    err[0] = -1;
    failures_from_child sent;
    watch_child(child, failures[0], got.err, sent);
    got.started = true;
    got.status = child.status;
    got.note = drain(note[0]);
    close_all();
    return got;
}

// "crashed: SIGSEGV", "exited with status 3", "returned", "threw std::runtime_error(\"x\")".
inline std::string what_happened(child_ending const& e)
{
    if (!e.note.empty())
        return e.note[0] == 'r'   ? "returned"
               : e.note[0] == 'n' ? "was not reached again in the process started for it"
                                  : "threw " + e.note.substr(1);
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

// What the statement must write to standard error: anything, or a part that an ECMAScript pattern
// matches. A template, so that the regex machinery is compiled only in a source whose death
// checks name a pattern.
struct any_error_output {
    bool found_in(std::string const&) const { return true; }
    std::string described() const { return {}; }
};

template <class Text>
struct error_pattern {
    Text text;
    bool found_in(std::string const& err) const
    {
        return std::regex_search(err, std::basic_regex<char>(text.data(), text.size()));
    }
    std::string described() const { return quoted(text.data(), text.size()); }
};

template <class Pattern>
error_pattern<std::string> pattern_of(Pattern const& p)
{
    text_operand const t = as_text(p);
    return {std::string(t.text.data(), t.text.size())};
}

inline any_error_output pattern_or_any(any_error_output const& none) { return none; }
template <class Pattern>
error_pattern<std::string> pattern_or_any(Pattern const& p)
{
    return pattern_of(p);
}

// Every death check: the statement passes when it ends the process as `as_wanted` says of its
// wait status, which `wanted` names for the failure, having written to standard error what
// `pattern` asks.
template <class Statement, class Wanted, class Pattern>
void check_ending(char const* text, char const* file, int line, bool fatal, Statement&& statement, Wanted as_wanted,
                  std::string const& wanted, Pattern const& pattern)
{
    count_check();
    death_call& call = death_call::here();
    std::size_t const number = ++call.met;
    if (call.wanted != 0) {
        // This process was started for one death check's statement, and runs the test up to it:
        // an earlier check of the test passed where it ran.
        if (number == call.wanted)
            run_statement_here(statement, call.err, call.note, call.failures);
        return;
    }
    child_ending const e = end_in_child(statement, number);
    bool const ended_so = e.started && e.note.empty() && as_wanted(e.status);
    if (ended_so && pattern.found_in(e.err))
        return;
    std::string const why = !e.started ? "could not start a process for it: " + std::string(std::strerror(e.problem))
                            : ended_so
                                ? what_happened(e) + ", but standard error holds no match of " + pattern.described()
                                : what_happened(e) + ", not " + wanted;
    report(fatal, text, shown(why, last_error_lines(e.err)), file, line);
}

template <class Statement, class Pattern = any_error_output>
void check_exits(char const* text, char const* file, int line, bool fatal, Statement&& statement, int status,
                 Pattern const& pattern = {})
{
    check_ending(
        text, file, line, fatal, statement,
        [status](int s) { return status >= 0 && platform::exit_status(s) == status; },
        "exited with status " + std::to_string(status), pattern_or_any(pattern));
}

template <class Statement, class Pattern = any_error_output>
void check_crashes(char const* text, char const* file, int line, bool fatal, Statement&& statement, int signal,
                   Pattern const& pattern = {})
{
    named_signal const* const known = find_signal(signal);
    check_ending(
        text, file, line, fatal, statement,
        [signal](int s) { return signal != 0 && platform::signal_like(platform::ending_signal(s)) == signal; },
        known != nullptr ? std::string(known->crashed) : "crashed: signal " + std::to_string(signal),
        pattern_or_any(pattern));
}

// A death as GoogleTest's death tests take it: a crash, or an exit with a status other than 0.
template <class Statement, class Pattern>
void check_death(char const* text, char const* file, int line, bool fatal, Statement&& statement,
                 Pattern const& pattern)
{
    check_ending(
        text, file, line, fatal, statement,
        [](int s) { return platform::ending_signal(s) != 0 || platform::exit_status(s) > 0; },
        "a crash or an exit with a status other than 0", pattern_of(pattern));
}

} // namespace tavo::detail

// TAVO_CHECK_EXITS(std::exit(2), 2): the statement ends the process with that exit status.
// TAVO_CHECK_CRASHES(std::abort(), SIGABRT): it ends the process by that signal.
// TAVO_CHECK_DEATH(std::abort(), "contract"): it crashes or exits with a status other than 0.
// A pattern (ECMAScript, as a text), optional after the status or the signal and required for
// TAVO_CHECK_DEATH, must match a part of what the statement wrote to standard error. Each runs
// the statement in a child process; returning or throwing there is a failure too. The statement
// is the first argument, so it may not hold a comma outside parentheses.
#define TAVO_CHECK_EXITS(statement, ...)                                                                               \
    ::tavo::detail::check_exits(                                                                                       \
        TAVO_DETAIL_AT("TAVO_CHECK_EXITS(" #statement ", " #__VA_ARGS__ ")", true), [&] { statement; }, __VA_ARGS__)
#define TAVO_EXPECT_EXITS(statement, ...)                                                                              \
    ::tavo::detail::check_exits(                                                                                       \
        TAVO_DETAIL_AT("TAVO_EXPECT_EXITS(" #statement ", " #__VA_ARGS__ ")", false), [&] { statement; }, __VA_ARGS__)
#define TAVO_CHECK_CRASHES(statement, ...)                                                                             \
    ::tavo::detail::check_crashes(                                                                                     \
        TAVO_DETAIL_AT("TAVO_CHECK_CRASHES(" #statement ", " #__VA_ARGS__ ")", true), [&] { statement; }, __VA_ARGS__)
#define TAVO_EXPECT_CRASHES(statement, ...)                                                                            \
    ::tavo::detail::check_crashes(                                                                                     \
        TAVO_DETAIL_AT("TAVO_EXPECT_CRASHES(" #statement ", " #__VA_ARGS__ ")", false), [&] { statement; },            \
        __VA_ARGS__)
#define TAVO_CHECK_DEATH(statement, pattern)                                                                           \
    ::tavo::detail::check_death(                                                                                       \
        TAVO_DETAIL_AT("TAVO_CHECK_DEATH(" #statement ", " #pattern ")", true), [&] { statement; }, (pattern))
#define TAVO_EXPECT_DEATH(statement, pattern)                                                                          \
    ::tavo::detail::check_death(                                                                                       \
        TAVO_DETAIL_AT("TAVO_EXPECT_DEATH(" #statement ", " #pattern ")", false), [&] { statement; }, (pattern))

#endif
