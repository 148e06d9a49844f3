// The signals a test can end with, and how the reports name them.
#ifndef TAVO_DETAIL_SIGNALS_HPP
#define TAVO_DETAIL_SIGNALS_HPP

#include "platform.hpp"

namespace tavo::detail {

struct named_signal {
    int number;
    char const* crashed; // "crashed: SIGSEGV": static text, so a signal handler may write it
    char const* name() const { return crashed + sizeof "crashed: " - 1; }
};

// The first `crash_signal_count` are the crashes of the test's own code, which the crash guard
// catches and a child process puts back to their default; the rest end a process from outside.
inline constexpr named_signal known_signals[] = {
    {platform::signals::segmentation_fault, "crashed: SIGSEGV"},
    {platform::signals::bus_error, "crashed: SIGBUS"},
    {platform::signals::arithmetic, "crashed: SIGFPE"},
    {platform::signals::illegal, "crashed: SIGILL"},
    {platform::signals::abort, "crashed: SIGABRT"},
    {platform::signals::kill, "crashed: SIGKILL"},
    {platform::signals::terminate, "crashed: SIGTERM"},
    {platform::signals::interrupt, "crashed: SIGINT"},
    {platform::signals::broken_pipe, "crashed: SIGPIPE"},
    {platform::signals::hang_up, "crashed: SIGHUP"},
};
inline constexpr int crash_signal_count = 5;

// The crash signals unblocked in the calling thread.
inline void unblock_crash_signals()
{
    int numbers[crash_signal_count];
    for (int i = 0; i < crash_signal_count; ++i)
        numbers[i] = known_signals[i].number;
    platform::unblock_signals(numbers, crash_signal_count);
}

// Null for a signal without a name here.
inline named_signal const* find_signal(int number)
{
    for (named_signal const& s : known_signals)
        if (s.number == number)
            return &s;
    return nullptr;
}

// What a crash by `number` is called in the records: "crashed: SIGSEGV" for a signal above, else
// the system's own words for its crash codes ("crashed: access violation (0xC0000005)" on
// Windows); null for neither.
inline char const* crash_words(int number)
{
    named_signal const* const known = find_signal(number);
    return known != nullptr ? known->crashed : platform::exception_words(number);
}

} // namespace tavo::detail

#endif
