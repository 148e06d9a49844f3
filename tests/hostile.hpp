// What the hostile programs under tests/ share: they run under the supervisor, so they pause with
// the system's own call rather than anything tavo could be suspected of.
#ifndef TAVO_TESTS_HOSTILE_HPP
#define TAVO_TESTS_HOSTILE_HPP

#include <ctime>

inline void sleep_for_ms(long ms)
{
    timespec const t{ms / 1000, (ms % 1000) * 1000000};
    nanosleep(&t, nullptr);
}

#endif
