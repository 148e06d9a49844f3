// plain_listener: the console report, quiet while tests pass, with a closing count.
#ifndef TAVO_PLAIN_LISTENER_HPP
#define TAVO_PLAIN_LISTENER_HPP

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <ostream>
#include <string>

#include "tavo_listener.hpp"

namespace tavo {

// Failures read as compiler diagnostics, "file:line: failure: name: reason", so terminals and
// editors jump to the check; an error has no source location and reads like a diagnostic without
// one. Passing tests are shown only when asked for, and each line is flushed as it is known.
template <class Clock>
class basic_plain_listener {
public:
    struct options {
        bool verbose = false;   // a line for each passing test too
        bool durations = false; // each test's time, and the run's in the closing line
    };

private:
    std::ostream* out;
    options opts;
    std::size_t passed = 0, failed = 0, errors = 0;
    typename Clock::time_point suite_start{}, test_start{};

    static std::string seconds(typename Clock::duration d)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%.3f s", std::chrono::duration<double>(d).count());
        return text;
    }

    void took(test const& t)
    {
        if (opts.durations)
            *out << seconds(Clock::now() - test_start) << ' ' << t.name() << '\n';
        *out << std::flush;
    }

public:
    explicit basic_plain_listener(std::ostream& o, options op = options()) : out(&o), opts(op) {}

    void begin(suite const&, char const*)
    {
        passed = failed = errors = 0;
        suite_start = Clock::now();
    }

    void start(test const&) { test_start = Clock::now(); }

    void success(test const& t, char const*)
    {
        ++passed;
        if (opts.verbose)
            *out << "ok " << t.name() << '\n';
        took(t);
    }

    void failure(test const& t, test_failure const& e)
    {
        ++failed;
        *out << e.filename << ':' << e.lineno << ": failure: " << t.name() << ": " << e.reason << '\n';
        took(t);
    }

    void error(test const& t, char const* what)
    {
        ++errors;
        *out << "error: " << t.name() << ": " << detail::printable(what) << '\n';
        took(t);
    }

    void end(suite const&, char const*)
    {
        *out << passed << " passed, " << failed << " failed, " << errors << " errors";
        if (opts.durations)
            *out << " in " << seconds(Clock::now() - suite_start);
        *out << std::endl;
    }
};

using plain_listener = basic_plain_listener<std::chrono::steady_clock>;

} // namespace tavo

#endif
