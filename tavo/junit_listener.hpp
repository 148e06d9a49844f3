// junit_listener: a JUnit XML report, the format most CI servers import.
#ifndef TAVO_JUNIT_LISTENER_HPP
#define TAVO_JUNIT_LISTENER_HPP

#include <chrono>
#include <cstddef>
#include <iostream>
#include <ostream>
#include <string>

#include "detail/capture.hpp"
#include "detail/cold.hpp"
#include "detail/failure.hpp"
#include "detail/lean_vector.hpp"
#include "detail/outcome.hpp"
#include "detail/output.hpp"
#include "detail/platform/basic.hpp"
#include "detail/text.hpp"
#include "tavo_listener.hpp"
#include "tavo_registry.hpp"
#include "tavo_suite.hpp"

namespace tavo {

// The document is written at `end`, when the counts are known; each test's element is composed as
// its outcome arrives. The runner works on its own copy of the listener, and that copy, which saw
// the events, writes. With an output capture, what each test wrote goes into its system-out and
// system-err. Should the process end during a test, the crash guard writes a complete document
// instead: the tests that ran, the running one as an error, the rest as skipped. Clock is a
// parameter so that tests can make times repeatable.
template <class Clock>
class basic_junit_listener {
    detail::record_output out;
    detail::output_capture const* capture;
    std::string name;                                         // the suite's, escaped
    std::string here = detail::platform::current_directory(); // where the run started
    std::string cases;                                        // the finished tests' elements
    std::size_t tests = 0, failures = 0, errors = 0, skips = 0;
    unsigned long long checks_before = 0;   // the program's count of checks run, at `begin`
    detail::lean_vector<std::size_t> unrun; // where each test's "not run" element starts in not_run
    std::string not_run;
    typename Clock::time_point suite_start{};
    typename Clock::time_point test_start{};
    std::string words_head, words_case, words_site; // the last words, composed at each start
    suite const* running_suite = nullptr;

    static std::string seconds(typename Clock::duration d)
    {
        return detail::seconds_text(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
    }

    // A test registered in place is classed by its source file, relative to the working directory
    // when it lies below it, so CI views group tests by source the same on every machine; any
    // other by the suite.
    std::string class_of(test const& t) const
    {
        registration const* const r = detail::registration_of(t);
        if (r == nullptr || r->file == nullptr)
            return name;
        std::string file = r->file;
        if (!here.empty() && here != "/" && file.size() > here.size() + 1 && file.compare(0, here.size(), here) == 0 &&
            file[here.size()] == '/')
            file.erase(0, here.size() + 1);
        return detail::xml_escaped(file);
    }

    // "file:line: " where the test was registered, which an error's text starts with, as it has no
    // check of its own; nothing for a test built by hand.
    static std::string site_of(test const& t)
    {
        registration const* const r = detail::registration_of(t);
        return r == nullptr || r->file == nullptr ? std::string()
                                                  : std::string(r->file) + ':' + std::to_string(r->line) + ": ";
    }

    std::string open_case(test const& t, typename Clock::duration time) const
    {
        std::string text = "    <testcase name=\"";
        text.append(detail::xml_escaped(t.name()))
            .append("\" classname=\"")
            .append(class_of(t))
            .append("\" time=\"")
            .append(seconds(time))
            .append("\"");
        return text;
    }

    TAVO_DETAIL_COLD std::string head(std::size_t n, std::size_t f, std::size_t e, std::size_t skipped) const
    {
        std::string counts = " tests=\"";
        counts.append(std::to_string(n))
            .append("\" failures=\"")
            .append(std::to_string(f))
            .append("\" errors=\"")
            .append(std::to_string(e))
            .append("\"");
        std::string time = " time=\"";
        time.append(seconds(Clock::now() - suite_start)).append("\"");
        // Only a testsuite may say how many were skipped, or hold the count of checks that ran.
        std::string not_run_count;
        if (skipped != 0)
            not_run_count.append(" skipped=\"").append(std::to_string(skipped)).append("\"");
        std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\"";
        text.append(name)
            .append("\"")
            .append(counts)
            .append(time)
            .append(">\n  <testsuite name=\"")
            .append(name)
            .append("\"")
            .append(counts)
            .append(not_run_count)
            .append(time)
            .append(">\n    <properties>\n      <property name=\"assertions\" value=\"")
            .append(std::to_string(detail::checks_so_far() - checks_before))
            .append("\"/>\n    </properties>\n");
        return text;
    }

    static std::string output_elements(std::string const& text, char const* tag)
    {
        if (text.empty())
            return {};
        std::string element = "      <";
        element.append(tag).append(">").append(detail::xml_escaped(text)).append("</").append(tag).append(">\n");
        return element;
    }

    void finish(test const& t, char const* kind, std::string const& message, std::string const& detail)
    {
        ++tests;
        std::string captured;
        if (capture != nullptr)
            captured.append(output_elements(capture->out, "system-out"))
                .append(output_elements(capture->err, "system-err"));
        std::string element = open_case(t, Clock::now() - test_start);
        if (kind == nullptr && captured.empty()) {
            cases.append(element).append("/>\n");
            return;
        }
        element += ">\n";
        if (kind != nullptr && std::string(kind) == "skipped")
            element.append("      <")
                .append(kind)
                .append(" message=\"")
                .append(detail::xml_escaped(message))
                .append("\"/>\n");
        else if (kind != nullptr)
            element.append("      <")
                .append(kind)
                .append(" message=\"")
                .append(detail::xml_escaped(message))
                .append("\" type=\"")
                .append(kind)
                .append("\">")
                .append(detail::xml_escaped(detail))
                .append("</")
                .append(kind)
                .append(">\n");
        cases.append(element).append(captured).append("    </testcase>\n");
    }

public:
    basic_junit_listener() : out(std::cout), capture(nullptr) {}
    explicit basic_junit_listener(std::ostream& o, detail::output_capture const* c = nullptr) : out(o), capture(c) {}

    TAVO_DETAIL_COLD void begin(suite const& s, char const* info)
    {
        name = detail::xml_escaped(detail::printable(info));
        cases.clear();
        tests = failures = errors = skips = 0;
        checks_before = detail::checks_so_far();
        suite_start = Clock::now();
        unrun.clear();
        not_run.clear();
        running_suite = &s;
    }

    void start(test const&) { test_start = Clock::now(); }

    void success(test const& t, char const*) { finish(t, nullptr, std::string(), std::string()); }

    TAVO_DETAIL_COLD void failure(test const& t, test_failure const& e)
    {
        ++failures;
        detail::test_outcome const* const o = detail::outcome_in_report;
        std::string const diffs = o != nullptr ? detail::differences(o->failures, "") : std::string();
        finish(t, "failure", e.reason,
               e.filename + ':' + std::to_string(e.lineno) + ": " + e.reason + (diffs.empty() ? "" : '\n' + diffs));
    }

    TAVO_DETAIL_COLD void error(test const& t, char const* what)
    {
        ++errors;
        std::string const text = detail::printable(what);
        finish(t, "error", text, site_of(t) + text);
    }

    TAVO_DETAIL_COLD void skipped(test const& t, char const* why)
    {
        ++skips;
        std::string const text = detail::printable(why);
        finish(t, "skipped", text, {});
    }

    TAVO_DETAIL_COLD void end(suite const&, char const*)
    {
        out.write(head(tests, failures, errors, skips) + cases + tail);
    }

    // For the crash guard: the whole document as it stands, the running test an error and the
    // tests after it skipped. The "not run" elements are composed once, at the first start of a
    // run, so each test pays only for its own.
    template <class Words>
    void prepare_last_words(test const& t, Words& w)
    {
        suite const& run = *running_suite;
        if (unrun.empty()) {
            for (test const& later : run) {
                unrun.push_back(not_run.size());
                not_run += open_case(later, {}) + ">\n      <skipped message=\"not run\"/>\n    </testcase>\n";
            }
            unrun.push_back(not_run.size());
        }
        std::size_t const running = tests; // the index of this test in the run
        std::size_t const after = running + 1 < unrun.size() ? unrun[running + 1] : not_run.size();
        std::size_t const skipped = run.size() > running + 1 ? run.size() - running - 1 : 0;
        // The finished elements are written from where they stand, not copied for each test: a run's
        // cost stays linear in its tests and their output.
        words_head = head(running + 1 + skipped, failures, errors + 1, skips + skipped);
        words_case = open_case(t, Clock::now() - test_start) + ">\n      <error message=\"";
        int const fd = out.fd();
        w.add(fd, words_head);
        w.add(fd, cases);
        w.add(fd, words_case);
        w.add_reason(fd);
        static char const type[] = R"(" type="error">)";
        w.add(fd, type, sizeof type - 1);
        words_site = detail::xml_escaped(site_of(t));
        w.add(fd, words_site);
        w.add_reason(fd);
        static char const close_case[] = "</error>\n    </testcase>\n";
        w.add(fd, close_case, sizeof close_case - 1);
        w.add(fd, not_run.data() + after, not_run.size() - after);
        w.add(fd, tail, sizeof tail - 1);
    }

private:
    static constexpr char tail[] = "  </testsuite>\n</testsuites>\n";
};

using junit_listener = basic_junit_listener<std::chrono::steady_clock>;

} // namespace tavo

#endif
