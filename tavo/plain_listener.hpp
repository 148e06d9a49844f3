// plain_listener: the console report, quiet while tests pass, with a closing count.
#ifndef TAVO_PLAIN_LISTENER_HPP
#define TAVO_PLAIN_LISTENER_HPP

#include <chrono>
#include <cstddef>
#include <ostream>
#include <string>

#include "detail/output.hpp"
#include "detail/text.hpp"
#include "tavo_listener.hpp"

namespace tavo {

// Failures read as compiler diagnostics, "file:line: failure: name: reason", so terminals and
// editors jump to the check; an error has no source location and reads like a diagnostic without
// one. Passing tests are shown only when asked for, and each line is flushed as it is known. Line
// ends inside a field are escaped, so every event is one line; failures, errors and the closing
// count start with a line end, so a test's unfinished line never swallows one, and they stand
// apart from each other.
template <class Clock>
class basic_plain_listener {
public:
    struct options {
        bool verbose = false;   // a line for each passing test too
        bool durations = false; // each test's time, and the run's in the closing line
    };

private:
    detail::record_output out;
    options opts;
    std::size_t passed = 0, failed = 0, errors = 0, skips = 0;
    unsigned long long checks_before = 0; // the program's count of checks run, at `begin`
    std::string words_head, words_tail;
    typename Clock::time_point suite_start{}, test_start{};

    static std::string seconds(typename Clock::duration d)
    {
        return detail::seconds_text(std::chrono::duration_cast<std::chrono::milliseconds>(d).count()) + " s";
    }

    static std::string name(test const& t) { return detail::one_line(t.name()); }

    std::string counts(std::size_t errors_counted) const
    {
        return std::to_string(passed) + " passed, " + std::to_string(failed) + " failed, " +
               std::to_string(errors_counted) + " errors, " + std::to_string(skips) + " skipped, " +
               std::to_string(detail::checks_so_far() - checks_before) + " checks";
    }

    // The outcome's line, if any, and the test's time when asked for, in one write.
    void outcome(test const& t, std::string text)
    {
        if (opts.durations)
            text += seconds(Clock::now() - test_start) + ' ' + name(t) + '\n';
        if (!text.empty())
            out.write(text);
    }

public:
    explicit basic_plain_listener(std::ostream& o, options op = options()) : out(o), opts(op) {}

    void begin(suite const&, char const*)
    {
        passed = failed = errors = skips = 0;
        checks_before = detail::checks_so_far();
        suite_start = Clock::now();
    }

    void start(test const&) { test_start = Clock::now(); }

    void success(test const& t, char const*)
    {
        ++passed;
        outcome(t, opts.verbose ? "ok " + name(t) + '\n' : std::string());
    }

    void skipped(test const& t, char const* why)
    {
        ++skips;
        outcome(t, opts.verbose ? "skip " + name(t) + ": " + detail::one_line(detail::printable(why)) + '\n'
                                : std::string());
    }

    void failure(test const& t, test_failure const& e)
    {
        ++failed;
        outcome(t, '\n' + detail::one_line(e.filename) + ':' + std::to_string(e.lineno) + ": failure: " + name(t) +
                       ": " + detail::one_line(e.reason) + '\n');
    }

    void error(test const& t, char const* what)
    {
        ++errors;
        outcome(t, "\nerror: " + name(t) + ": " + detail::one_line(detail::printable(what)) + '\n');
    }

    void end(suite const&, char const*)
    {
        std::string text = '\n' + counts(errors);
        if (opts.durations)
            text += " in " + seconds(Clock::now() - suite_start);
        out.write(text + '\n');
    }

    // For the crash guard: the error line and the closing count, with the test that ended the run
    // counted as an error.
    template <class Words>
    void prepare_last_words(test const& t, Words& w)
    {
        words_head = "\nerror: " + name(t) + ": ";
        words_tail = "\n\n" + counts(errors + 1) + '\n';
        w.add(out.fd(), words_head);
        w.add_reason(out.fd());
        w.add(out.fd(), words_tail);
    }
};

using plain_listener = basic_plain_listener<std::chrono::steady_clock>;

} // namespace tavo

#endif
