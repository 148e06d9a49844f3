// One test in a child process: the child's side, its pipe, the wire format of its outcome, and
// how the parent reads what ended it.
#ifndef TAVO_DETAIL_CHILD_HPP
#define TAVO_DETAIL_CHILD_HPP

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../tavo_runner.hpp"
#include "../tavo_test.hpp"
#include "converted.hpp"
#include "outcome.hpp"
#include "output.hpp"
#include "signals.hpp"
#include "text.hpp"

namespace tavo::detail {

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
    if (null) {
        text.clear();
        return true;
    }
    if (in.size() - at < n)
        return false;
    text.assign(in, at, n);
    at += n;
    return true;
}

// Kind, text, file, line, and the number of checks the test ran, in two halves.
inline std::string encoded(test_outcome const& o, unsigned long long checks)
{
    std::string out(1, static_cast<char>(o.kind));
    put_text(out, o.text, o.null_text);
    put_text(out, o.file, false);
    put_number(out, static_cast<std::uint32_t>(o.line));
    put_number(out, static_cast<std::uint32_t>(checks & 0xffffffffU));
    put_number(out, static_cast<std::uint32_t>(checks >> 32));
    return out;
}

// True when `in` is exactly one whole outcome: a child that died while writing sent none.
inline bool decoded(std::string const& in, test_outcome& o, unsigned long long& checks)
{
    if (in.empty() || (in[0] != 's' && in[0] != 'f' && in[0] != 'e' && in[0] != 'k'))
        return false;
    o.kind = static_cast<outcome_kind>(in[0]);
    std::size_t at = 1;
    bool null_file = false;
    std::uint32_t line = 0;
    std::uint32_t low = 0, high = 0;
    if (!get_text(in, at, o.text, o.null_text) || !get_text(in, at, o.file, null_file) || null_file ||
        !get_number(in, at, line) || !get_number(in, at, low) || !get_number(in, at, high) || at != in.size())
        return false;
    o.line = static_cast<int>(line);
    checks = low | static_cast<unsigned long long>(high) << 32;
    return true;
}

// What ended a child that sent no outcome, from its wait status.
inline std::string ending(int status)
{
    if (WIFSIGNALED(status)) {
        named_signal const* const known = find_signal(WTERMSIG(status));
        return known != nullptr ? known->crashed : "crashed: signal " + std::to_string(WTERMSIG(status));
    }
    if (WIFEXITED(status))
        return "exited with status " + std::to_string(WEXITSTATUS(status));
    return "ended without an outcome";
}

// The child: the test, sorted as the runner sorts it, its outcome to the parent, and out, past
// every destructor and exit handler, which belong to the parent's copy of the program. A test that
// crashes or exits never gets to send; the parent tells that from the wait status.
[[noreturn]] inline void be_the_child(test const& t, int to_parent)
{
    // The program's own handlers, or a sanitizer's, would turn a crash into something else.
    for (int i = 0; i < crash_signal_count; ++i)
        std::signal(known_signals[i].number, SIG_DFL);
    checks_installed();
    std::string message;
    try {
        unsigned long long const before = checks_so_far();
        test_outcome const o = outcome_of_test(t, started_elsewhere());
        message = encoded(o, checks_so_far() - before);
    } catch (...) { // NOLINT(bugprone-empty-catch): out of memory; the exit status tells it
    }
    flush_standard_streams();
    ::_exit(!message.empty() && write_all(to_parent, message.data(), message.size()) ? 0 : 1);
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
    bool const limited = limits_time(timeout);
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
                timespec const nap{0, converted<long>(pause.count()) * 1000};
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

} // namespace tavo::detail

#endif
