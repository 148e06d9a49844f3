// crash_guard: the last records of a run that a test ends by crashing, exiting or hanging.
#ifndef TAVO_TAVO_CRASH_GUARD_HPP
#define TAVO_TAVO_CRASH_GUARD_HPP

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/time.h>
#include <unistd.h>

#include "fd_buffer.hpp"
#include "tavo_listener.hpp"

namespace tavo {

// What the reporters write if the process ends while the current test runs, prepared when it
// starts: pieces of text, each for a file descriptor, with the reason (e.g. "crashed: SIGSEGV")
// wherever a piece stands for it. The text belongs to the reporters and stays put until the test's
// outcome, so a signal handler can write it without allocating.
class last_words {
public:
    struct piece {
        int fd;
        char const* data; // null: the reason
        std::size_t size;
    };
    static constexpr int max_pieces = 64;

    void clear() { count = 0; }
    // The text must stay where it is until the test's outcome.
    void add(int fd, std::string const& text) { push({fd, text.data(), text.size()}); }
    void add(int fd, char const* text, std::size_t size) { push({fd, text, size}); }
    void add_reason(int fd) { push({fd, nullptr, 0}); }

    piece const* begin() const { return pieces; }
    piece const* end() const { return pieces + count; }

private:
    piece pieces[max_pieces] = {};
    int count = 0;

    void push(piece p)
    {
        if (p.fd >= 0 && count < max_pieces)
            pieces[count++] = p;
    }
};

// Process-wide, as signal handlers are. While a test runs: a fatal signal writes the last words
// with "crashed: SIGSEGV" and the like, then lets the signal end the process as it would have; exit
// or quick_exit writes them with "ended the process (exit)" and ends with status 1, since a test
// that ends the process did not pass whatever status it gave; a timeout writes them with "timed out
// after 2 s" and ends with status 1. The handlers run on a stack of their own, so a stack overflow
// is caught too.
class crash_guard {
    struct state {
        last_words words;
        volatile std::sig_atomic_t running = 0;
        pid_t pid = 0;
        bool installed = false;
        itimerval timeout{};
        std::string timeout_reason;
        int saved_out = -1, saved_err = -1; // where standard output and error go while captured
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

    // Async-signal-safe: only write(2), dup2(2) and reads of prepared memory.
    static bool say(char const* reason)
    {
        state& s = the();
        if (s.running == 0 || ::getpid() != s.pid)
            return false; // between tests, or in a child that runs a test on its own
        s.running = 0;
        if (s.saved_out >= 0)
            ::dup2(s.saved_out, 1);
        if (s.saved_err >= 0)
            ::dup2(s.saved_err, 2);
        for (last_words::piece const& p : s.words) {
            if (p.data == nullptr)
                fd_buffer::write_all(p.fd, reason, length(reason));
            else
                fd_buffer::write_all(p.fd, p.data, p.size);
        }
        return true;
    }

    static char const* crash_reason(int sig)
    {
        switch (sig) {
        case SIGSEGV: return "crashed: SIGSEGV";
        case SIGBUS: return "crashed: SIGBUS";
        case SIGFPE: return "crashed: SIGFPE";
        case SIGILL: return "crashed: SIGILL";
        case SIGABRT: return "crashed: SIGABRT";
        default: return "crashed";
        }
    }

    static void on_crash(int sig)
    {
        say(crash_reason(sig));
        // The handler was reset on entry: the signal, raised again, ends the process as it would
        // have without us, with the status a caller expects of it.
        std::raise(sig);
    }

    static void on_timeout(int)
    {
        if (say(the().timeout_reason.c_str()))
            ::_exit(1);
    }

    static void on_exit(char const* reason)
    {
        std::fflush(nullptr); // what the test wrote comes first
        if (say(reason))
            ::_exit(1);
    }
    static void on_exit() { on_exit("ended the process (exit)"); }
    static void on_quick_exit() { on_exit("ended the process (quick_exit)"); }

public:
    static constexpr int signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

    // Installs the handlers, once per process. A timeout of 0 means none; `shown` is how the
    // timeout reads in the record, e.g. "2 s" or "0.5 s".
    static void install(double timeout_seconds = 0, std::string const& shown = std::string())
    {
        state& s = the();
        s.pid = ::getpid();
        if (timeout_seconds > 0) {
            long long const us = std::llround(timeout_seconds * 1e6);
            s.timeout.it_value.tv_sec = static_cast<time_t>(us / 1000000);
            s.timeout.it_value.tv_usec = static_cast<suseconds_t>(us % 1000000);
            s.timeout_reason = "timed out after " + shown;
        }
        if (s.installed)
            return;
        s.installed = true;
        static char alternate_stack[1 << 16];
        stack_t st{};
        st.ss_sp = alternate_stack;
        st.ss_size = sizeof alternate_stack;
        ::sigaltstack(&st, nullptr);
        struct sigaction crash {};
        crash.sa_handler = &on_crash;
        crash.sa_flags = SA_ONSTACK | SA_RESETHAND | SA_NODEFER;
        sigemptyset(&crash.sa_mask);
        for (int sig : signals)
            ::sigaction(sig, &crash, nullptr);
        struct sigaction alarm {};
        alarm.sa_handler = &on_timeout;
        alarm.sa_flags = SA_ONSTACK | SA_RESTART;
        sigemptyset(&alarm.sa_mask);
        ::sigaction(SIGALRM, &alarm, nullptr);
        std::atexit(&on_exit);
        std::at_quick_exit(&on_quick_exit);
    }

    // The words to leave for the test that starts now, filled by the reporters.
    static last_words& words() { return the().words; }

    static void test_started()
    {
        state& s = the();
        s.running = 1;
        if (s.timeout.it_value.tv_sec != 0 || s.timeout.it_value.tv_usec != 0)
            ::setitimer(ITIMER_REAL, &s.timeout, nullptr);
    }

    static void test_ended()
    {
        state& s = the();
        if (s.timeout.it_value.tv_sec != 0 || s.timeout.it_value.tv_usec != 0) {
            itimerval const off{};
            ::setitimer(ITIMER_REAL, &off, nullptr);
        }
        s.running = 0;
    }

    // While a test's output is captured, where standard output and error really go (or -1).
    static void capturing(int saved_out, int saved_err)
    {
        the().saved_out = saved_out;
        the().saved_err = saved_err;
    }
};

// A listener whose reporters leave their last words with the crash guard for each test. Listeners
// that can offer them have `void prepare_last_words(last_words&)`, called after `start`.
template <class Listener>
class guarded_listener : public Listener {
public:
    using Listener::Listener;
    guarded_listener() = default;
    explicit guarded_listener(Listener const& l) : Listener(l) {}

    void start(test const& t)
    {
        Listener::start(t);
        last_words& w = crash_guard::words();
        w.clear();
        Listener::prepare_last_words(t, w);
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
};

} // namespace tavo

#endif
