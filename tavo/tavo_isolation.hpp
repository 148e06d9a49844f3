// isolation: one test run in a child process, so a crash, an exit or a hang ends that test alone.
#ifndef TAVO_TAVO_ISOLATION_HPP
#define TAVO_TAVO_ISOLATION_HPP

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>

#include "fd_buffer.hpp"
#include "tavo_base.hpp"
#include "tavo_format.hpp"
#include "tavo_listener.hpp"
#include "tavo_runner.hpp"
#include "tavo_suite.hpp"

#if defined(__unix__) || defined(__APPLE__)
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#define TAVO_ISOLATION_FORK 1
#else
#define TAVO_ISOLATION_FORK 0
#endif

namespace tavo {

struct isolation {
    double timeout_seconds = 0; // above 0: a test still running after this long is killed
};

// Without fork, run_isolated reports every test as an error; the command line refuses --isolate.
constexpr bool isolation_supported = TAVO_ISOLATION_FORK != 0;

namespace detail {

// "2", "0.5": the timeout as given, in the fewest digits that read back as it.
inline std::string timeout_text(double s) { return floating(s) + " s"; }

// The one outcome a child sends its parent. A null text stays null: the listener gets from the
// parent exactly what it would have got in process.
struct sent_outcome {
    char kind = 0; // 's'uccess, 'f'ailure, 'e'rror; 0 while nothing was recorded
    bool null_text = false;
    std::string text; // the message, the failure's reason or the error
    std::string file;
    int line = 0;
};

// The child's listener: keeps the test's outcome; start, begin and end belong to the parent.
class outcome_recorder : public null_listener {
public:
    sent_outcome got;

    void success(test const&, char const* msg) { keep('s', msg, "", 0); }
    void failure(test const&, test_failure const& e) { keep('f', e.reason.c_str(), e.filename, e.lineno); }
    void error(test const&, char const* what) { keep('e', what, "", 0); }

private:
    void keep(char kind, char const* text, std::string const& file, int line)
    {
        got.kind = kind;
        got.null_text = text == nullptr;
        got.text = text != nullptr ? text : "";
        got.file = file;
        got.line = line;
    }
};

// A length in four bytes, least significant first; all ones for a null text.
constexpr std::uint32_t null_length = 0xffffffffU;

inline void put_number(std::string& out, std::uint32_t n)
{
    for (int shift = 0; shift < 32; shift += 8)
        out += static_cast<char>((n >> shift) & 0xffU);
}

inline bool get_number(std::string const& in, std::size_t& at, std::uint32_t& n)
{
    if (in.size() - at < 4)
        return false;
    n = 0;
    for (int shift = 0; shift < 32; shift += 8)
        n |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[at++])) << shift;
    return true;
}

inline void put_text(std::string& out, std::string const& text, bool null)
{
    std::size_t const n = null ? 0 : std::min<std::size_t>(text.size(), null_length - 1);
    put_number(out, null ? null_length : static_cast<std::uint32_t>(n));
    out.append(text, 0, n);
}

inline bool get_text(std::string const& in, std::size_t& at, std::string& text, bool& null)
{
    std::uint32_t n = 0;
    if (!get_number(in, at, n))
        return false;
    null = n == null_length;
    if (null)
        return true;
    if (in.size() - at < n)
        return false;
    text.assign(in, at, n);
    at += n;
    return true;
}

// Kind, text, file, line.
inline std::string encoded(sent_outcome const& o)
{
    std::string out(1, o.kind);
    put_text(out, o.text, o.null_text);
    put_text(out, o.file, false);
    put_number(out, static_cast<std::uint32_t>(o.line));
    return out;
}

// True when `in` is exactly one whole outcome: a child that died while writing sent none.
inline bool decoded(std::string const& in, sent_outcome& o)
{
    if (in.empty() || (in[0] != 's' && in[0] != 'f' && in[0] != 'e'))
        return false;
    o.kind = in[0];
    std::size_t at = 1;
    bool null_file = false;
    std::uint32_t line = 0;
    if (!get_text(in, at, o.text, o.null_text) || !get_text(in, at, o.file, null_file) || null_file ||
        !get_number(in, at, line) || at != in.size())
        return false;
    o.line = static_cast<int>(line);
    return true;
}

// Whatever the process has buffered goes out now, so that a child, which inherits the buffers,
// writes only what it adds to them, and the two processes' output keeps its order.
inline void flush_output()
{
    std::cout.flush();
    std::cerr.flush();
    std::clog.flush();
    std::fflush(nullptr);
}

template <class Runner>
bool report(Runner& r, test const& t, sent_outcome const& o);

// In a handler: what the listener's start or success threw, reported as the runner reports it in
// process, which is by running it through a runner.
template <class Runner>
bool report_thrown(Runner& r, test const& t)
{
    std::exception_ptr const thrown = std::current_exception();
    runner<outcome_recorder> as_in_process;
    as_in_process(test([thrown] { std::rethrow_exception(thrown); }, t.name()));
    return report(r, t, as_in_process.got);
}

// Calls the listener operation the outcome names. True for a success.
template <class Runner>
bool report(Runner& r, test const& t, sent_outcome const& o)
{
    char const* const text = o.null_text ? nullptr : o.text.c_str();
    if (o.kind == 's') {
        try {
            r.success(t, text);
        } catch (...) {
            return report_thrown(r, t);
        }
        return true;
    }
    if (o.kind == 'f')
        r.failure(t, test_failure(o.text, o.file.c_str(), o.line));
    else
        r.error(t, text);
    return false;
}

#if TAVO_ISOLATION_FORK

inline std::string signal_name(int sig)
{
    switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    case SIGKILL: return "SIGKILL";
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    case SIGPIPE: return "SIGPIPE";
    default: return "signal " + std::to_string(sig);
    }
}

// What ended a child that sent no outcome, from its wait status.
inline std::string ending(int status)
{
    if (WIFSIGNALED(status))
        return "crashed: " + signal_name(WTERMSIG(status));
    if (WIFEXITED(status))
        return "exited with status " + std::to_string(WEXITSTATUS(status));
    return "ended without an outcome";
}

// The child: the test through the ordinary runner, its outcome to the parent, and out, past every
// destructor and exit handler, which belong to the parent's copy of the program. A test that
// crashes or exits never gets to send; the parent tells that from the wait status.
[[noreturn]] inline void be_the_child(test const& t, int to_parent)
{
    // The program's own handlers, or a sanitizer's, would turn a crash into something else.
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        std::signal(sig, SIG_DFL);
    std::string message;
    try {
        runner<outcome_recorder> run;
        run(t);
        message = encoded(run.got);
    } catch (...) { // NOLINT(bugprone-empty-catch): out of memory; the exit status tells it
    }
    flush_output();
    ::_exit(!message.empty() && fd_buffer::write_all(to_parent, message.data(), message.size()) ? 0 : 1);
}

// The child's process and the parent's end of its pipe; whatever happens, the child does not
// outlive this, nor stays a zombie.
class child_process {
public:
    pid_t pid = -1;
    int from_child = -1;
    bool reaped = false;
    int status = 0;

    child_process() = default;
    child_process(child_process const&) = delete;
    child_process& operator=(child_process const&) = delete;
    ~child_process()
    {
        if (pid > 0 && !reaped) {
            ::kill(pid, SIGKILL);
            wait(0);
        }
        if (from_child >= 0)
            ::close(from_child);
    }

    // Reaps the child; with WNOHANG, false while it still runs. A child that cannot be waited for
    // (SIGCHLD ignored, so the system reaped it) counts as gone without a status.
    bool wait(int options)
    {
        for (;;) {
            pid_t const got = ::waitpid(pid, &status, options);
            if (got == 0)
                return false;
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                status = -1;
            reaped = true;
            return true;
        }
    }
};

// A pipe that a program the test runs does not inherit.
inline bool open_pipe(int (&ends)[2])
{
#if defined(__linux__)
    return ::pipe2(ends, O_CLOEXEC) == 0;
#else
    if (::pipe(ends) != 0)
        return false;
    for (int fd : ends)
        ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC);
    return true;
#endif
}

// What the child sent, until it closed the pipe and ended, or the time ran out (then it is killed).
// False on a timeout. The pipe is polled in slices, so that a child that ended while a process it
// started still holds the pipe open is noticed too.
inline bool collect(child_process& child, double timeout, std::string& got)
{
    using clock = std::chrono::steady_clock;
    bool const limited = timeout > 0 && timeout < 1e9; // longer than that is no limit at all
    clock::time_point const deadline =
        limited ? clock::now() + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(timeout))
                : clock::time_point::max();
    int const slice_ms = 100;
    bool open = true;
    std::chrono::microseconds pause(20); // between looks for the end of a child that closed the pipe
    char buffer[4096];
    // Waits up to `wait_ms` for the pipe and reads what it holds; false when nothing came in time
    // (or, with `until_ready` false, when nothing was there at once).
    auto const take = [&](long wait_ms, bool until_ready) {
        for (;;) {
            pollfd p{child.from_child, POLLIN, 0};
            int const ready = ::poll(&p, 1, static_cast<int>(wait_ms));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready == 0 && until_ready)
                return false;
            ssize_t const n = ready < 0 ? -1 : ready == 0 ? 0 : ::read(child.from_child, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n > 0)
                got.append(buffer, static_cast<std::size_t>(n));
            else
                open = false;
            return true;
        }
    };
    while (!child.reaped) {
        long wait_ms = slice_ms;
        if (limited) {
            auto const left = std::chrono::ceil<std::chrono::milliseconds>(deadline - clock::now()).count();
            if (left <= 0) {
                ::kill(child.pid, SIGKILL);
                child.wait(0);
                return false;
            }
            wait_ms = std::min<long>(wait_ms, static_cast<long>(left));
        }
        if (!open) {
            // The pipe closed as the child ended; its status follows in a moment.
            if (!limited) {
                child.wait(0);
                break;
            }
            if (!child.wait(WNOHANG)) {
                timespec const nap{0, static_cast<long>(pause.count()) * 1000};
                ::nanosleep(&nap, nullptr);
                pause = std::min(pause * 2, std::chrono::microseconds(10000));
            }
            continue;
        }
        if (!take(wait_ms, true))
            child.wait(WNOHANG);
    }
    // Ended with the pipe still held by another process: take what is already in it.
    while (open)
        take(0, false);
    return true;
}

#endif

} // namespace detail

// Runs one test in a child process and reports its outcome through r's own operations, start first,
// so every listener reads it as if the test had run in process. A child that crashes, exits or runs
// past the timeout ends as an error ("crashed: SIGSEGV", "exited with status 3", "timed out after
// 2 s"); the process running the suite goes on. True when the test passed.
template <class Runner>
bool run_isolated(Runner& r, test const& t, isolation const& opts)
{
    try {
        r.start(t);
    } catch (...) {
        return detail::report_thrown(r, t);
    }
#if TAVO_ISOLATION_FORK
    failed_checks::clear(); // its record is set up here once, not in every child
    detail::flush_output();
    int ends[2] = {-1, -1};
    detail::child_process child;
    pid_t pid = -1;
    if (detail::open_pipe(ends)) {
        child.from_child = ends[0];
        pid = ::fork();
    }
    if (pid < 0) {
        int const problem = errno;
        if (ends[1] >= 0)
            ::close(ends[1]);
        r.error(t, ("could not start a process for the test: " + std::string(std::strerror(problem))).c_str());
        return false;
    }
    if (pid == 0) {
        ::close(ends[0]);
        detail::be_the_child(t, ends[1]);
    }
    child.pid = pid;
    ::close(ends[1]);

    std::string got;
    bool const in_time = detail::collect(child, opts.timeout_seconds, got);
    detail::sent_outcome o;
    if (detail::decoded(got, o))
        return detail::report(r, t, o);
    if (!in_time)
        r.error(t, ("timed out after " + detail::timeout_text(opts.timeout_seconds)).c_str());
    else if (child.status == -1)
        r.error(t, "ended without an outcome");
    else
        r.error(t, detail::ending(child.status).c_str());
    return false;
#else
    (void)opts;
    r.error(t, "could not start a process for the test: this platform has no fork");
    return false;
#endif
}

} // namespace tavo

#endif
