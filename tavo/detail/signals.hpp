// The signals a test can end with, and how the reports name them.
#ifndef TAVO_DETAIL_SIGNALS_HPP
#define TAVO_DETAIL_SIGNALS_HPP

#include <csignal>

namespace tavo::detail {

struct named_signal {
    int number;
    char const* crashed; // "crashed: SIGSEGV": static text, so a signal handler may write it
    char const* name() const { return crashed + sizeof "crashed: " - 1; }
};

// The first `crash_signal_count` are the crashes of the test's own code, which the crash guard
// catches and a child process puts back to their default; the rest end a process from outside.
inline constexpr named_signal known_signals[] = {
    {SIGSEGV, "crashed: SIGSEGV"}, {SIGBUS, "crashed: SIGBUS"},   {SIGFPE, "crashed: SIGFPE"},
    {SIGILL, "crashed: SIGILL"},   {SIGABRT, "crashed: SIGABRT"}, {SIGKILL, "crashed: SIGKILL"},
    {SIGTERM, "crashed: SIGTERM"}, {SIGINT, "crashed: SIGINT"},   {SIGPIPE, "crashed: SIGPIPE"},
    {SIGHUP, "crashed: SIGHUP"},
};
inline constexpr int crash_signal_count = 5;

// The crash signals as a set, to unblock them.
inline sigset_t crash_signal_set()
{
    sigset_t set;
    sigemptyset(&set);
    for (int i = 0; i < crash_signal_count; ++i)
        sigaddset(&set, known_signals[i].number);
    return set;
}

// Null for a signal without a name here.
inline named_signal const* find_signal(int number)
{
    for (named_signal const& s : known_signals)
        if (s.number == number)
            return &s;
    return nullptr;
}

} // namespace tavo::detail

#endif
