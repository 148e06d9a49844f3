// crash_guard: the last records of a run that a test ends by crashing, exiting or hanging.
#ifndef TAVO_TAVO_CRASH_GUARD_HPP
#define TAVO_TAVO_CRASH_GUARD_HPP

#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "detail/crash_site.hpp"
#include "detail/failed_checks.hpp"
#include "detail/last_words.hpp"
#include "detail/output.hpp"
#include "detail/platform.hpp"
#include "detail/signals.hpp"
#include "detail/text.hpp"
#include "tavo_listener.hpp"

namespace tavo {

// Process-wide, as signal handlers are. While a test runs: a fatal signal writes the last words
// with "crashed: SIGSEGV" and the like, then lets the signal end the process as it would have; exit
// or quick_exit writes them with "ended the process (exit)" and ends with status 1, since a test
// that ends the process did not pass whatever status it gave; a timeout writes them with "timed out
// after 2 s" and ends with status 1. The handlers run on a stack of their own, so a stack overflow
// is caught too.
class crash_guard {
    struct state {
        detail::last_words words;
        volatile std::sig_atomic_t running = 0;
        detail::platform::process_id pid = 0;
        bool installed = false;
        long long timeout_us = 0; // 0: no timeout
        int watch_pipe[2] = {-1, -1};
        detail::platform::thread_handle watchdog{};
        std::string timeout_reason;
        int saved_out = -1, saved_err = -1; // where standard output and error go while captured
        // The checks the running test failed so far, and what its last words add for them: each
        // text composed aside, then shown by its index, so a crash while one is composed writes
        // the other. -1: none failed.
        detail::lean_vector<detail::failure> failed;
        std::string after[2];
        volatile std::sig_atomic_t after_shown = -1;
        void (*chained)() = nullptr;
    };
    static state& the()
    {
        static state s;
        return s;
    }

    static std::size_t length(char const* text)
    {
        std::size_t n = 0;
        while (text[n] != '\0')
            ++n;
        return n;
    }

    // Async-signal-safe: only writes, duplicated descriptors and reads of prepared memory.
    static bool say(char const* reason)
    {
        state& s = the();
        if (s.running == 0 || detail::platform::current_process() != s.pid)
            return false; // between tests, or in a child that runs a test on its own
        s.running = 0;
        if (s.saved_out >= 0)
            detail::platform::duplicate_onto(s.saved_out, 1);
        if (s.saved_err >= 0)
            detail::platform::duplicate_onto(s.saved_err, 2);
        for (detail::last_words::piece const& p : s.words) {
            if (p.compose != nullptr)
                p.compose(p.fd, p.context);
            else if (p.data == nullptr) {
                detail::write_all(p.fd, reason, length(reason));
                std::size_t n = 0;
                char const* const where = detail::crash_site::text(n);
                detail::write_all(p.fd, where, n);
                if (int const k = s.after_shown; k >= 0)
                    detail::write_all(p.fd, s.after[k].data(), s.after[k].size());
            } else
                detail::write_all(p.fd, p.data, p.size);
        }
        return true;
    }

    // A check the running test failed: its last words name it after the cause, as the record of an
    // error the test threw would. Bytes a report would escape show as '?', since the words are
    // written as they are to every report.
    static void on_failed() noexcept
    {
        state& s = the();
        if (s.running != 0 && detail::platform::current_process() == s.pid) {
            try {
                detail::failure f;
                std::size_t total = 0;
                if (detail::failed_checks::newest(f, total))
                    s.failed.push_back(std::move(f));
                int const next = s.after_shown == 0 ? 1 : 0;
                s.after[next] = detail::after_failed_checks(s.failed, total);
                for (char& c : s.after[next])
                    c = detail::crash_site::shown(c);
                s.after_shown = next;
            } catch (...) { // NOLINT(bugprone-empty-catch): out of memory; the words name what they had
            }
        }
        if (s.chained != nullptr)
            s.chained();
    }

    static void on_crash(int sig)
    {
        char const* const words = detail::crash_words(sig);
        say(words != nullptr ? words : "crashed");
        // The handler was reset on entry: the signal, raised again, ends the process as it would
        // have without us, with the status a caller expects of it.
        detail::platform::raise_signal(sig);
    }

    static void on_exit(char const* reason)
    {
        std::fflush(nullptr); // what the test wrote comes first
        if (say(reason))
            detail::platform::end_process_now(1);
    }
    static void on_exit() { on_exit("ended the process (exit)"); }
    static void on_quick_exit() { on_exit("ended the process (quick_exit)"); }

    // The handlers and the stack they run on, put back before every test: a test that passed may
    // have reset a signal to its default, blocked it, or replaced the stack, and the next test's
    // crash must still leave its records.
    //
    // Seven system calls a test, most of what an empty test costs in process, and still done
    // every time: nothing cheaper tells soundly whether a test changed them. The kernel tells a
    // handler only one signal at a time, so asking costs what setting does; the mask and the
    // stack could be asked in one call each, but the handlers could not; the process's status
    // file tells caught from not, not whose handler catches, and costs more than the calls it
    // would save; wrapping sigaction and signal in the program misses libraries and raw system
    // calls and fights the sanitizers' own wrappers; asking only every so many tests misses the
    // test in between.
    static void arm()
    {
        static char alternate_stack[1 << 16];
        detail::platform::use_signal_stack(alternate_stack, sizeof alternate_stack);
        for (int i = 0; i < detail::crash_signal_count; ++i)
            detail::platform::handle_crash(detail::known_signals[i].number, &on_crash);
        detail::unblock_crash_signals();
    }

    // The timeout is kept by a thread of its own that waits on a pipe, not by a signal, which a
    // test could block or ignore: each start and end of a test is one byte to it.
    static void* watch(void*)
    {
        state& s = the();
        bool armed = false;
        long long deadline_ns = 0;
        for (;;) {
            int wait_ms = -1;
            if (armed) {
                long long const left = (deadline_ns - detail::platform::monotonic_nanoseconds()) / 1000000 + 1;
                wait_ms = left > 0 ? static_cast<int>(left < (1 << 30) ? left : (1 << 30)) : 0;
            }
            int const ready = detail::platform::wait_readable(s.watch_pipe[0], wait_ms);
            if (ready == 0 && armed) {
                if (say(s.timeout_reason.c_str()))
                    detail::platform::end_process_now(1);
                armed = false;
                continue;
            }
            char byte = 0;
            if (ready <= 0 || detail::platform::read_some(s.watch_pipe[0], &byte, 1) != 1)
                continue;
            if (byte == 'q')
                return nullptr;
            armed = byte == 'a';
            if (armed)
                deadline_ns = detail::platform::monotonic_nanoseconds() + s.timeout_us * 1000;
        }
        return nullptr;
    }

    static void close_watch()
    {
        state& s = the();
        for (int& fd : s.watch_pipe) {
            detail::platform::close_descriptor(fd);
            fd = -1;
        }
        s.timeout_us = 0;
    }

    static void tell_watchdog(char byte)
    {
        state& s = the();
        if (s.watch_pipe[1] >= 0)
            detail::platform::write_byte(s.watch_pipe[1], byte);
    }

public:
    // Installs the handlers, once per process. A timeout of 0 means none; `shown` is how the
    // timeout reads in the record, e.g. "2 s" or "0.5 s".
    static void install(double timeout_seconds = 0, std::string const& shown = std::string())
    {
        state& s = the();
        s.pid = detail::platform::current_process();
        s.timeout_us = 0;
        if (detail::limits_time(timeout_seconds)) {
            // To the nearest microsecond, without <cmath> for it.
            double const exact = timeout_seconds * 1e6;
            auto us = static_cast<long long>(exact);
            if (exact - static_cast<double>(us) >= 0.5 || us == 0)
                ++us; // a timeout too short to arm is the shortest there is, not none
            s.timeout_us = us;
            s.timeout_reason = detail::timed_out_after(shown);
            // Every signal blocked in the thread, so that none meant for the test lands there.
            // Without its thread there is nothing to join: the run goes on without a timeout.
            if (s.watch_pipe[0] < 0 && detail::platform::open_pipe(s.watch_pipe) &&
                !detail::platform::start_quiet_thread(s.watchdog, &watch))
                close_watch();
        }
        if (detail::failed_checks::on_recorded != &on_failed) {
            s.chained = detail::failed_checks::on_recorded;
            detail::failed_checks::on_recorded = &on_failed;
        }
        if (s.installed)
            return;
        s.installed = true;
        arm();
        std::atexit(&on_exit);
#if !defined(__GLIBCXX__) || defined(_GLIBCXX_HAVE_AT_QUICK_EXIT)
        // MinGW's C runtime has no quick_exit, and so no std::at_quick_exit either.
        std::at_quick_exit(&on_quick_exit);
#endif
    }

    // Ends the timeout's thread, at the end of a run: a later run in this program finds the process
    // as it was, with no thread of ours.
    static void stop_timing()
    {
        state& s = the();
        if (s.watch_pipe[0] < 0)
            return;
        tell_watchdog('q');
        detail::platform::join_thread(s.watchdog);
        close_watch();
    }

    // The words to leave for the test that starts now, filled by the reporters.
    static detail::last_words& words() { return the().words; }

    static void test_started()
    {
        state& s = the();
        if (!s.installed)
            return;
        arm();
        s.after_shown = -1;
        s.failed.clear();
        s.running = 1;
        if (s.timeout_us != 0)
            tell_watchdog('a');
    }

    static void test_ended()
    {
        state& s = the();
        if (s.timeout_us != 0)
            tell_watchdog('d');
        s.running = 0;
    }

    // While a test's output is captured, where standard output and error really go (or -1).
    static void capturing(int saved_out, int saved_err)
    {
        the().saved_out = saved_out;
        the().saved_err = saved_err;
    }
};

// A listener whose reporters leave their last words with the crash guard for each test, through the
// optional operation of the listener contract (tavo_listener.hpp). The guard is armed after the
// listener's `start`, so its records are out before the last words can be needed, and disarmed
// before the outcome is reported, so a timer never fires inside a reporter.
template <class Listener>
class guarded_listener : public Listener {
    bool on = true;

public:
    using Listener::Listener;
    guarded_listener() = default;
    explicit guarded_listener(Listener const& l) : Listener(l) {}
    // Off: the tests run where no crash can reach this process, and need no last words.
    guarded_listener(Listener const& l, bool guarded) : Listener(l), on(guarded) {}

    void start(test const& t)
    {
        Listener::start(t);
        if (!on)
            return;
        detail::last_words& w = crash_guard::words();
        w.clear();
        detail::prepare_last_words(static_cast<Listener&>(*this), t, w);
        crash_guard::test_started();
    }
    void success(test const& t, char const* msg)
    {
        crash_guard::test_ended();
        Listener::success(t, msg);
    }
    void failure(test const& t, test_failure const& e)
    {
        crash_guard::test_ended();
        Listener::failure(t, e);
    }
    void error(test const& t, char const* what)
    {
        crash_guard::test_ended();
        Listener::error(t, what);
    }
    void skipped(test const& t, char const* why)
    {
        crash_guard::test_ended();
        detail::report_skipped(static_cast<Listener&>(*this), t, why);
    }
};

} // namespace tavo

#endif
