// A clock for the framework's own tests of timing reports: time stands still, so a report is the
// same on every run.
#ifndef TAVO_TESTS_FROZEN_CLOCK_HPP
#define TAVO_TESTS_FROZEN_CLOCK_HPP

#include <chrono>

struct frozen_clock {
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<frozen_clock>;
    static time_point now() { return {}; }
};

#endif
