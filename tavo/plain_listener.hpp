// plain_listener: the console report, quiet while tests pass, with a closing count.
#ifndef TAVO_PLAIN_LISTENER_HPP
#define TAVO_PLAIN_LISTENER_HPP

#include <chrono>
#include <cstddef>
#include <ostream>
#include <string>
#include <utility>

#include "detail/cold.hpp"
#include "detail/failure.hpp"
#include "detail/last_words.hpp"
#include "detail/lean_vector.hpp"
#include "detail/outcome.hpp"
#include "detail/output.hpp"
#include "detail/stable_sort.hpp"
#include "detail/text.hpp"
#include "tavo_listener.hpp"
#include "tavo_suite.hpp"

namespace tavo {

// Failures read as compiler diagnostics, "file:line: failure: name: reason", so terminals and
// editors jump to the check; an error reads the same at its test's site, where the test was
// registered, and without a site for a test built by hand. Passing tests are shown only when asked
// for, and each line is flushed as it is known. Line ends inside a field are escaped, so every
// event is one line; failures, errors and the closing count start with a line end, so a test's
// unfinished line never swallows one, and they stand apart from each other. In colour (ANSI, for
// a terminal) failures are red, errors bold red, skips yellow and the closing count green when
// every test passed, red otherwise; the colour never splits a file:line an editor reads.
template <class Clock>
class basic_plain_listener {
public:
    struct options {
        bool verbose = false;    // a line for each passing test too
        bool durations = false;  // each test's time, and the run's in the closing line
        bool colour = false;     // ANSI colours, for a terminal
        std::size_t slowest = 0; // the N slowest tests, listed at the end
    };

private:
    detail::record_output out;
    options opts;
    std::size_t passed = 0, failed = 0, errors = 0, skips = 0;
    unsigned long long checks_before = 0; // the program's count of checks run, at `begin`
    test const* words_test = nullptr;     // the test the last words are for
    registration const* words_site = nullptr;
    unsigned long long words_checks = 0; // the checks run before it
    typename Clock::time_point suite_start{}, test_start{};
    detail::lean_vector<std::pair<long long, std::string>> times; // for --slowest: milliseconds, name

    static long long milliseconds(typename Clock::duration d)
    {
        return static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
    }
    static std::string shown_ms(long long ms) { return std::to_string(ms) + " ms"; }

    // The text in the colour of `code` ("31" red), when colour is asked for.
    std::string paint(char const* code, std::string const& text) const
    {
        if (!opts.colour)
            return text;
        std::string painted = "\x1b[";
        painted.append(code).append("m").append(text).append("\x1b[0m");
        return painted;
    }

    // "file:line: " of the test's registration, or nothing for a test built by hand.
    static std::string site(test const& t)
    {
        registration const* const r = detail::registration_of(t);
        if (r == nullptr || r->file == nullptr)
            return {};
        std::string text = detail::one_line(r->file);
        text.append(":").append(std::to_string(r->line)).append(": ");
        return text;
    }

    static std::string name(test const& t) { return detail::one_line(t.name()); }

    std::string counts(std::size_t errors_counted) const
    {
        std::string text = std::to_string(passed);
        text.append(" passed, ")
            .append(std::to_string(failed))
            .append(" failed, ")
            .append(std::to_string(errors_counted))
            .append(" errors, ")
            .append(std::to_string(skips))
            .append(" skipped, ")
            .append(std::to_string(detail::checks_so_far() - checks_before))
            .append(" checks");
        return text;
    }

    // The outcome's line, if any, and the test's time when asked for, in one write.
    void outcome(test const& t, std::string text)
    {
        long long const ms = milliseconds(Clock::now() - test_start);
        if (opts.durations)
            text.append(shown_ms(ms)).append(" ").append(name(t)).append("\n");
        if (opts.slowest != 0)
            times.emplace_back(ms, name(t));
        if (!text.empty())
            out.write(text);
    }

    // The slowest tests, slowest first, those of equal time in run order.
    TAVO_DETAIL_COLD std::string slowest_list()
    {
        if (opts.slowest == 0 || times.empty())
            return {};
        detail::stable_sort(times, [](auto const& a, auto const& b) { return a.first > b.first; });
        std::size_t const n = opts.slowest < times.size() ? opts.slowest : times.size();
        std::string text = "\nslowest ";
        text.append(std::to_string(n)).append(n == 1 ? " test:\n" : " tests:\n");
        for (std::size_t i = 0; i < n; ++i)
            text.append("  ").append(shown_ms(times[i].first)).append(" ").append(times[i].second).append("\n");
        return text;
    }

    // The diffs of the failures being reported, below the failure's line, removed lines red and
    // added ones green in colour.
    TAVO_DETAIL_COLD std::string diffs() const
    {
        detail::test_outcome const* const o = detail::outcome_in_report;
        if (o == nullptr)
            return {};
        std::string text = detail::differences(o->failures, "    ");
        if (!opts.colour || text.empty())
            return text;
        std::string painted;
        for (std::size_t from = 0; from < text.size();) {
            std::size_t const end = text.find('\n', from);
            std::string const line = text.substr(from, end - from);
            char const mark = line.size() > 4 ? line[4] : ' ';
            bool const head = line.compare(4, 3, "---") == 0 || line.compare(4, 3, "+++") == 0;
            painted += (mark == '-' && !head)   ? paint("31", line)
                       : (mark == '+' && !head) ? paint("32", line)
                       : mark == '@'            ? paint("36", line)
                                                : line;
            painted += '\n';
            from = end + 1;
        }
        return painted;
    }

    // The last words, composed when they are needed: async-signal-safe.
    static void write_words_head(int fd, void const* context)
    {
        auto const& l = *static_cast<basic_plain_listener const*>(context);
        detail::words_writer w(fd);
        w.put('\n');
        registration const* const r = l.words_site;
        if (r != nullptr && r->file != nullptr)
            w.one_line(r->file, std::char_traits<char>::length(r->file))
                .put(':')
                .number(static_cast<long long>(r->line))
                .put(": ");
        w.put(l.opts.colour ? "\x1b[1;31merror:\x1b[0m " : "error: ");
        std::string const& name = detail::name_of(*l.words_test);
        w.one_line(name.data(), name.size()).put(": ");
    }
    static void write_words_tail(int fd, void const* context)
    {
        auto const& l = *static_cast<basic_plain_listener const*>(context);
        detail::words_writer w(fd);
        w.put("\n\n").put(l.opts.colour ? "\x1b[31m" : "");
        w.number(static_cast<unsigned long long>(l.passed)).put(" passed, ");
        w.number(static_cast<unsigned long long>(l.failed)).put(" failed, ");
        w.number(static_cast<unsigned long long>(l.errors) + 1).put(" errors, ");
        w.number(static_cast<unsigned long long>(l.skips)).put(" skipped, ");
        w.number(l.words_checks).put(" checks").put(l.opts.colour ? "\x1b[0m\n" : "\n");
    }

    TAVO_DETAIL_COLD std::string error_head(test const& t) const
    {
        std::string text = "\n";
        text.append(site(t)).append(paint("1;31", "error:")).append(" ").append(name(t)).append(": ");
        return text;
    }

public:
    explicit basic_plain_listener(std::ostream& o, options op = options()) : out(o), opts(op) {}

    void begin(suite const&, char const*)
    {
        passed = failed = errors = skips = 0;
        times.clear();
        checks_before = detail::checks_so_far();
        suite_start = Clock::now();
    }

    void start(test const&) { test_start = Clock::now(); }

    void success(test const& t, char const*)
    {
        ++passed;
        std::string text;
        if (opts.verbose)
            text.append(paint("32", "ok")).append(" ").append(name(t)).append("\n");
        outcome(t, std::move(text));
    }

    TAVO_DETAIL_COLD void skipped(test const& t, char const* why)
    {
        ++skips;
        std::string text;
        if (opts.verbose)
            text.append(paint("33", "skip"))
                .append(" ")
                .append(name(t))
                .append(": ")
                .append(detail::one_line(detail::printable(why)))
                .append("\n");
        outcome(t, std::move(text));
    }

    TAVO_DETAIL_COLD void failure(test const& t, test_failure const& e)
    {
        ++failed;
        std::string text = "\n";
        text.append(detail::one_line(e.filename))
            .append(":")
            .append(std::to_string(e.lineno))
            .append(": ")
            .append(paint("31", "failure:"))
            .append(" ")
            .append(name(t))
            .append(": ")
            .append(detail::one_line(e.reason))
            .append("\n")
            .append(diffs());
        outcome(t, std::move(text));
    }

    TAVO_DETAIL_COLD void error(test const& t, char const* what)
    {
        ++errors;
        std::string text = error_head(t);
        text.append(detail::one_line(detail::printable(what))).append("\n");
        outcome(t, std::move(text));
    }

    TAVO_DETAIL_COLD void end(suite const&, char const*)
    {
        std::string text = counts(errors);
        if (opts.durations)
            text.append(" in ").append(shown_ms(milliseconds(Clock::now() - suite_start)));
        std::string report = slowest_list();
        report.append("\n").append(paint(failed + errors == 0 ? "32" : "31", text)).append("\n");
        out.write(report);
    }

    // For the crash guard: the error line and the closing count, with the test that ended the run
    // counted as an error.
    //
    // Needed almost never, and so composed only when they are: what error_head and end would
    // write, from the test, the counts, which hold still while it runs, and the checks counted
    // before it, kept here.
    template <class Words>
    void prepare_last_words(test const& t, Words& w)
    {
        words_test = &t;
        words_site = detail::registration_of(t);
        words_checks = detail::checks_so_far() - checks_before;
        w.add_composed(out.fd(), &write_words_head, this);
        w.add_reason(out.fd());
        w.add_composed(out.fd(), &write_words_tail, this);
    }
};

using plain_listener = basic_plain_listener<std::chrono::steady_clock>;

} // namespace tavo

#endif
