// One test in a child process: the child's side, its pipe, the wire format of its outcome, and
// how the parent reads what ended it.
#ifndef TAVO_DETAIL_CHILD_HPP
#define TAVO_DETAIL_CHILD_HPP

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "../tavo_runner.hpp"
#include "../tavo_test.hpp"
#include "converted.hpp"
#include "failure.hpp"
#include "lean_vector.hpp"
#include "outcome.hpp"
#include "output.hpp"
#include "platform.hpp"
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

inline void put_texts(std::string& out, lean_vector<std::string> const& texts)
{
    put_number(out, static_cast<std::uint32_t>(texts.size()));
    for (std::string const& t : texts)
        put_text(out, t, false);
}

inline bool get_texts(std::string const& in, std::size_t& at, lean_vector<std::string>& texts)
{
    std::uint32_t n = 0;
    if (!get_number(in, at, n) || n > in.size() - at) // each takes four bytes at least
        return false;
    texts.clear();
    for (std::uint32_t i = 0; i < n; ++i) {
        std::string t;
        bool null = false;
        if (!get_text(in, at, t, null) || null)
            return false;
        texts.push_back(std::move(t));
    }
    return true;
}

// A failure part by part, so the side that reports it renders exactly what the check recorded.
inline void put_failure(std::string& out, failure const& f)
{
    out += static_cast<char>(f.shape);
    for (std::string const* t : {&f.macro, &f.expression, &f.expanded, &f.difference, &f.message, &f.file})
        put_text(out, *t, false);
    put_number(out, static_cast<std::uint32_t>(f.line));
    put_texts(out, f.sections);
    put_texts(out, f.context);
}

inline bool get_failure(std::string const& in, std::size_t& at, failure& f)
{
    if (at >= in.size())
        return false;
    char const shape = in[at++];
    if (shape != 'c' && shape != 'v' && shape != 'm')
        return false;
    f.shape = static_cast<failure::form>(shape);
    bool null = false;
    for (std::string* t : {&f.macro, &f.expression, &f.expanded, &f.difference, &f.message, &f.file})
        if (!get_text(in, at, *t, null) || null)
            return false;
    std::uint32_t line = 0;
    if (!get_number(in, at, line) || !get_texts(in, at, f.sections) || !get_texts(in, at, f.context))
        return false;
    f.line = static_cast<int>(line);
    return true;
}

// Kind, text, the failures kept and how many failed in all, and the number of checks the test
// ran, in two halves.
inline std::string encoded(test_outcome const& o, unsigned long long checks)
{
    std::string out(1, static_cast<char>(o.kind));
    put_text(out, o.text, o.null_text);
    put_number(out, static_cast<std::uint32_t>(o.failures.size()));
    for (failure const& f : o.failures)
        put_failure(out, f);
    put_number(out, static_cast<std::uint32_t>(o.failures_total));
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
    std::uint32_t kept = 0, total = 0, low = 0, high = 0;
    if (!get_text(in, at, o.text, o.null_text) || !get_number(in, at, kept) || kept > in.size() - at)
        return false;
    o.failures.clear();
    for (std::uint32_t i = 0; i < kept; ++i) {
        failure f;
        if (!get_failure(in, at, f))
            return false;
        o.failures.push_back(std::move(f));
    }
    if (!get_number(in, at, total) || total < kept || !get_number(in, at, low) || !get_number(in, at, high) ||
        at != in.size())
        return false;
    o.failures_total = total;
    checks = low | static_cast<unsigned long long>(high) << 32;
    return true;
}

// What ended a child that sent no outcome, from its wait status.
inline std::string ending(int status)
{
    if (int const sig = platform::ending_signal(status); sig != 0) {
        char const* const words = crash_words(sig);
        return words != nullptr ? words : "crashed: signal " + std::to_string(sig);
    }
    if (int const code = platform::exit_status(status); code >= 0)
        return "exited with status " + std::to_string(code);
    return "ended without an outcome";
}

// The child: the test, sorted as the runner sorts it, its outcome to the parent, and out, past
// every destructor and exit handler, which belong to the parent's copy of the program. A test that
// crashes or exits never gets to send; the parent tells that from the wait status.
[[noreturn]] inline void be_the_child(test const& t, int to_parent)
{
    // The program's own handlers, or a sanitizer's, would turn a crash into something else.
    for (int i = 0; i < crash_signal_count; ++i)
        platform::default_action(known_signals[i].number);
    checks_installed();
    std::string message;
    try {
        unsigned long long const before = checks_so_far();
        test_outcome const o = outcome_of_test(t, started_elsewhere());
        message = encoded(o, checks_so_far() - before);
    } catch (...) { // NOLINT(bugprone-empty-catch): out of memory; the exit status tells it
    }
    flush_standard_streams();
    platform::end_process_now(!message.empty() && write_all(to_parent, message.data(), message.size()) ? 0 : 1);
}

// The child's process and the parent's end of its pipe; whatever happens, the child does not
// outlive this, nor stays a zombie.
class child_process {
public:
    platform::process_id pid = -1;
    int from_child = -1;
    bool reaped = false;
    int status = 0;

    child_process() = default;
    child_process(child_process const&) = delete;
    child_process& operator=(child_process const&) = delete;
    ~child_process()
    {
        if (pid > 0 && !reaped) {
            platform::kill_process(pid);
            wait(true);
        }
        if (from_child >= 0)
            platform::close_descriptor(from_child);
    }

    // Reaps the child; unless blocking, false while it still runs. A child that cannot be waited
    // for (SIGCHLD ignored, so the system reaped it) counts as gone without a status.
    bool wait(bool block)
    {
        platform::process_id const got = platform::wait_for_process(pid, status, block);
        if (got == 0)
            return false;
        if (got < 0)
            status = -1;
        reaped = true;
        return true;
    }
};

// A pipe that a program the test runs does not inherit.
using platform::open_pipe;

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
        int const ready = platform::wait_readable(child.from_child, static_cast<int>(wait_ms));
        if (ready == 0 && until_ready)
            return false;
        long const n = ready < 0 ? -1 : ready == 0 ? 0 : platform::read_some(child.from_child, buffer, sizeof buffer);
        if (n > 0)
            got.append(buffer, static_cast<std::size_t>(n));
        else
            open = false;
        return true;
    };
    while (!child.reaped) {
        long wait_ms = slice_ms;
        if (limited) {
            auto const left = std::chrono::ceil<std::chrono::milliseconds>(deadline - clock::now()).count();
            if (left <= 0) {
                platform::kill_process(child.pid);
                child.wait(true);
                return false;
            }
            wait_ms = std::min<long>(wait_ms, static_cast<long>(left));
        }
        if (!open) {
            // The pipe closed as the child ended; its status follows in a moment.
            if (!limited) {
                child.wait(true);
                break;
            }
            if (!child.wait(false)) {
                platform::pause_for(pause);
                pause = std::min(pause * 2, std::chrono::microseconds(10000));
            }
            continue;
        }
        if (!take(wait_ms, true))
            child.wait(false);
    }
    // Ended with the pipe still held by another process: take what is already in it.
    while (open)
        take(0, false);
    return true;
}

} // namespace tavo::detail

#endif
