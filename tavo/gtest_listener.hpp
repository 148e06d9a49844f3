// gtest_listener: the console report as GoogleTest writes it, for the tools and people that read
// GoogleTest's: [ RUN      ], [       OK ], [  FAILED  ], [  SKIPPED ] with times, and the
// closing summary.
#ifndef TAVO_GTEST_LISTENER_HPP
#define TAVO_GTEST_LISTENER_HPP

#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <ostream>
#include <string>
#include <utility>

#include "detail/cold.hpp"
#include "detail/gtest_names.hpp"
#include "detail/lean_vector.hpp"
#include "detail/output.hpp"
#include "detail/platform/basic.hpp"
#include "detail/text.hpp"
#include "tavo_listener.hpp"
#include "tavo_suite.hpp"

namespace tavo {

namespace detail {

// GoogleTest's "auto": colour on a terminal whose TERM is known to take it.
inline bool gtest_colour_wanted(int fd)
{
    char const* term = std::getenv("TERM");
    if (!platform::is_terminal(fd) || term == nullptr)
        return false;
    std::string const t = term;
    for (char const* known : {"xterm", "xterm-color", "xterm-256color", "screen", "screen-256color", "tmux",
                              "tmux-256color", "rxvt-unicode", "rxvt-unicode-256color", "linux", "cygwin"})
        if (t == known)
            return true;
    return false;
}

// "1 test", "3 tests"; "1 test suite", "2 test suites".
inline std::string gtest_count(std::size_t n, char const* what)
{
    return std::to_string(n) + ' ' + what + (n == 1 ? "" : "s");
}

} // namespace detail

template <class Clock>
class basic_gtest_listener {
public:
    struct options {
        int colour = -1;        // 1 always, 0 never, -1 when standard output is a terminal
        bool brief = false;     // failed tests and the summary only
        bool print_time = true; // each test's time, each suite's and the run's
        std::string filter;     // told at the start when given
        bool shuffled = false;  // the seed told at the start
        unsigned long long seed = 0;
        std::size_t disabled = 0; // tests not run for being disabled, told at the end
        // The selection in GoogleTest's order, disabled tests too, each told where it stands.
        detail::lean_vector<detail::gtest_planned> plan;
    };

private:
    detail::record_output out;
    options opts;
    bool colour;
    std::string fallback_suite;
    detail::lean_vector<detail::gtest_name> names; // of the run's tests, in run order
    std::size_t at = 0;                            // the next test to start
    std::size_t group_end = 0;                     // one past the current suite's last test in `names`
    std::size_t suites = 0, passed = 0;
    detail::lean_vector<std::string> failed, skips;
    std::string current;
    std::size_t planned_at = 0; // where the run is in opts.plan
    std::string words_head, words_tail;
    typename Clock::time_point run_start{}, group_start{}, test_start{};

    static long long ms(typename Clock::duration d)
    {
        return static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
    }

    std::string painted(char const* tag, char const* ansi) const
    {
        return colour ? std::string("\033[0;") + ansi + 'm' + tag + "\033[m" : std::string(tag);
    }
    std::string green(char const* tag) const { return painted(tag, "32"); }
    std::string red(char const* tag) const { return painted(tag, "31"); }

    std::string time_of(typename Clock::time_point from, char const* after = "") const
    {
        return opts.print_time ? " (" + std::to_string(ms(Clock::now() - from)) + " ms" + after + ")" : "";
    }

    TAVO_DETAIL_COLD std::string group_closed() const
    {
        if (opts.brief || current.empty())
            return {};
        std::string text = green("[----------] ");
        text.append(detail::gtest_count(group_size(), "test"))
            .append(" from ")
            .append(current)
            .append(time_of(group_start, " total"))
            .append("\n\n");
        return text;
    }
    std::size_t group_size() const
    {
        std::size_t from = group_end;
        while (from > 0 && names[from - 1].suite == current)
            --from;
        return group_end - from;
    }

    // The [ DISABLED ] lines of the current suite's disabled tests that the plan has before the test
    // named `full`, or with an empty `full` before the suite's end; the plan's place moves past
    // them. A test the plan does not have ahead (a shuffle, a repeat) tells none.
    std::string disabled_before(std::string const& full)
    {
        std::size_t to = planned_at;
        if (full.empty()) {
            while (to < opts.plan.size() && opts.plan[to].name.suite == current)
                ++to;
        } else {
            while (to < opts.plan.size() && opts.plan[to].name.full() != full)
                ++to;
            if (to == opts.plan.size())
                return {};
        }
        std::string text;
        for (; planned_at < to; ++planned_at) {
            detail::gtest_name const& n = opts.plan[planned_at].name;
            if (!opts.brief && n.suite == current && detail::gtest_disabled(n))
                text.append(painted("[ DISABLED ] ", "33")).append(n.full()).append("\n");
        }
        if (!full.empty())
            ++planned_at;
        return text;
    }

    // The record of a test's end, in one write.
    void ended(std::string const& text) { out.write(text); }

    std::string name_now() const { return at > 0 ? names[at - 1].full() : std::string(); }

public:
    basic_gtest_listener(std::ostream& o, options op)
        : out(o), opts(std::move(op)),
          colour(opts.colour == 1 || (opts.colour == -1 && detail::gtest_colour_wanted(out.fd())))
    {
    }

    TAVO_DETAIL_COLD void begin(suite const& s, char const* info)
    {
        fallback_suite = detail::printable(info);
        names.clear();
        for (test const& t : s)
            names.push_back(detail::gtest_name_of(t, fallback_suite.c_str()));
        suites = 0;
        for (std::size_t i = 0; i < names.size(); ++i)
            if (i == 0 || names[i].suite != names[i - 1].suite)
                ++suites;
        at = group_end = passed = planned_at = 0;
        failed.clear();
        skips.clear();
        current.clear();
        run_start = Clock::now();
        std::string text;
        if (!opts.filter.empty())
            text.append("Note: Google Test filter = ").append(opts.filter).append("\n");
        if (opts.shuffled)
            text.append("Note: Randomizing tests' orders with a seed of ")
                .append(std::to_string(opts.seed))
                .append(" .\n");
        if (!opts.brief)
            text.append(green("[==========] "))
                .append("Running ")
                .append(detail::gtest_count(names.size(), "test"))
                .append(" from ")
                .append(detail::gtest_count(suites, "test suite"))
                .append(".\n");
        if (!opts.brief && !names.empty()) // GoogleTest sets up no environment for no test
            text.append(green("[----------] ")).append("Global test environment set-up.\n");
        out.write(text);
    }

    void start(test const&)
    {
        std::string text;
        if (at >= group_end || names[at].suite != current) {
            if (!current.empty())
                text += disabled_before({});
            text += group_closed();
            current = names[at].suite;
            group_end = at;
            while (group_end < names.size() && names[group_end].suite == current)
                ++group_end;
            group_start = Clock::now();
            if (!opts.brief)
                text.append(green("[----------] "))
                    .append(detail::gtest_count(group_size(), "test"))
                    .append(" from ")
                    .append(current)
                    .append("\n");
        }
        text += disabled_before(names[at].full());
        ++at;
        if (!opts.brief)
            text.append(green("[ RUN      ] ")).append(name_now()).append("\n");
        out.write(text);
        test_start = Clock::now();
    }

    void success(test const&, char const*)
    {
        ++passed;
        if (!opts.brief) {
            std::string text = green("[       OK ] ");
            ended(text.append(name_now()).append(time_of(test_start)).append("\n"));
        }
    }

    TAVO_DETAIL_COLD void skipped(test const&, char const* text)
    {
        std::string const why = detail::printable(text);
        skips.push_back(name_now());
        if (!opts.brief) {
            std::string lines = "Skipped\n";
            if (!why.empty())
                lines.append(why).append("\n");
            ended(lines.append(green("[  SKIPPED ] ")).append(name_now()).append(time_of(test_start)).append("\n"));
        }
    }

    TAVO_DETAIL_COLD void failure(test const&, test_failure const& e)
    {
        failed.push_back(name_now());
        std::string text = e.filename;
        ended(text.append(":")
                  .append(std::to_string(e.lineno))
                  .append(": Failure\n")
                  .append(e.reason)
                  .append("\n")
                  .append(red("[  FAILED  ] "))
                  .append(name_now())
                  .append(time_of(test_start))
                  .append("\n"));
    }

    TAVO_DETAIL_COLD void error(test const&, char const* what)
    {
        failed.push_back(name_now());
        std::string text = "unknown file: Failure\n";
        ended(text.append(detail::printable(what))
                  .append("\n")
                  .append(red("[  FAILED  ] "))
                  .append(name_now())
                  .append(time_of(test_start))
                  .append("\n"));
    }

    TAVO_DETAIL_COLD void end(suite const&, char const*)
    {
        std::string text = current.empty() ? std::string() : disabled_before({});
        text += group_closed();
        if (!opts.brief && !names.empty())
            text.append(green("[----------] ")).append("Global test environment tear-down\n");
        std::size_t const ran = at;
        std::size_t ran_suites = 0;
        for (std::size_t i = 0; i < ran; ++i)
            if (i == 0 || names[i].suite != names[i - 1].suite)
                ++ran_suites;
        text.append(green("[==========] "))
            .append(detail::gtest_count(ran, "test"))
            .append(" from ")
            .append(detail::gtest_count(ran_suites, "test suite"))
            .append(" ran.")
            .append(time_of(run_start, " total"))
            .append("\n");
        text.append(green("[  PASSED  ] ")).append(detail::gtest_count(passed, "test")).append(".\n");
        if (!skips.empty()) {
            text.append(green("[  SKIPPED ] "))
                .append(detail::gtest_count(skips.size(), "test"))
                .append(", listed below:\n");
            for (std::string const& n : skips)
                text.append(green("[  SKIPPED ] ")).append(n).append("\n");
        }
        if (!failed.empty()) {
            text.append(red("[  FAILED  ] "))
                .append(detail::gtest_count(failed.size(), "test"))
                .append(", listed below:\n");
            for (std::string const& n : failed)
                text.append(red("[  FAILED  ] ")).append(n).append("\n");
            std::string count = std::to_string(failed.size());
            if (count.size() < 2)
                count.insert(0, 1, ' ');
            text.append("\n")
                .append(count)
                .append(" FAILED ")
                .append(failed.size() == 1 ? "TEST" : "TESTS")
                .append("\n");
        }
        if (opts.disabled != 0 && !opts.brief) {
            if (failed.empty())
                text += '\n';
            text.append(painted("  YOU HAVE ", "33"))
                .append(std::to_string(opts.disabled))
                .append(" DISABLED ")
                .append(opts.disabled == 1 ? "TEST" : "TESTS")
                .append("\n\n");
        }
        out.write(text);
    }

    // For the crash guard: the error and the test's FAILED line; the run ends there.
    template <class Words>
    void prepare_last_words(test const&, Words& w)
    {
        words_head = "unknown file: Failure\n";
        words_tail = '\n' + red("[  FAILED  ] ") + name_now() + '\n';
        w.add(out.fd(), words_head);
        w.add_reason(out.fd());
        w.add(out.fd(), words_tail);
    }
};

using gtest_listener = basic_gtest_listener<std::chrono::steady_clock>;

} // namespace tavo

#endif
