// catch_xml_listener: the XML report in the shape Catch2 writes it, which the IDEs' Catch2 support
// reads as the run streams.
#ifndef TAVO_CATCH_XML_LISTENER_HPP
#define TAVO_CATCH_XML_LISTENER_HPP

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <iostream>
#include <ostream>
#include <string>

#include "detail/capture.hpp"
#include "detail/check_core.hpp"
#include "detail/lean_vector.hpp"
#include "detail/output.hpp"
#include "detail/registrations.hpp"
#include "detail/sections.hpp"
#include "detail/selection.hpp"
#include "detail/text.hpp"
#include "tavo_listener.hpp"
#include "tavo_registry.hpp"

namespace tavo {

// Each test case is written whole as its outcome arrives, and flushed, so a tool reading the
// stream sees every case as it ends; the totals close the document at `end`. A failed check is an
// Expression (its macro, the text as written and the values), checks failed in a section are
// inside Section elements of its path, an error is an Exception, a crash, exit or timeout a
// FatalErrorCondition. The test's file and line come from its registration. Should the process
// end during a test in process, the crash guard writes the running case and the document's end.
// Clock is a parameter so that tests can make times repeatable.
template <class Clock>
class basic_catch_xml_listener {
    detail::record_output out;
    detail::output_capture const* capture;
    bool durations;
    detail::registrations_by_name sources;
    // Failed checks count against the checks that ran; errors and crashes are failures beside them.
    std::size_t passed_cases = 0, failed_cases = 0, failed_checks = 0, errors = 0;
    unsigned long long checks_before = 0;
    typename Clock::time_point test_start{};
    std::string words_case, words_tail; // the last words, composed at each start

    static std::string attr(char const* name, std::string const& value)
    {
        return std::string(" ") + name + "=\"" + detail::xml_escaped(value) + "\"";
    }

    // ` filename="f" line="n"` of the test's registration, or nothing for a test built by hand.
    std::string site(std::string const& test_name) const
    {
        registration const* r = sources.find(test_name);
        return r == nullptr ? std::string() : attr("filename", r->file) + attr("line", std::to_string(r->line));
    }

    std::string open_case(test const& t) const
    {
        std::string out_ = "    <TestCase" + attr("name", t.name());
        if (registration const* r = sources.find(t.name()); r != nullptr && r->tags != nullptr && *r->tags != '\0') {
            detail::lean_vector<std::string> tags;
            detail::split_tags(r->tags, tags); // the run has refused malformed tags before it starts
            out_ += attr("tags", detail::sorted_tags(tags));
        }
        return out_ + site(t.name()) + ">\n";
    }

    std::string seconds() const
    {
        if (!durations)
            return {};
        double const s = std::chrono::duration<double>(Clock::now() - test_start).count();
        return attr("durationInSeconds", std::to_string(s));
    }

    static std::string text_element(char const* tag, std::string const& text, char const* indent)
    {
        return std::string(indent) + "<" + tag + ">\n" + detail::xml_escaped(text) + "\n" + indent + "</" + tag + ">\n";
    }

    std::string overall(bool success) const
    {
        std::string const head = "      <OverallResult" + attr("success", success ? "true" : "false") + seconds();
        std::string body;
        if (capture != nullptr) {
            if (!capture->out.empty())
                body += text_element("StdOut", capture->out, "        ");
            if (!capture->err.empty())
                body += text_element("StdErr", capture->err, "        ");
        }
        return body.empty() ? head + "/>\n" : head + ">\n" + body + "      </OverallResult>\n";
    }

    // One failed check: "TAVO_CHECK_EQUAL(a, b): 1 vs 2" is its macro, what it was given and
    // the values; a condition alone ("a == b") is a TAVO_CHECK's; a section's path before it
    // ("outer / inner: ") puts it inside those sections.
    // One failed check as an Expression: "TAVO_CHECK_EQUAL(a, b): 1 vs 2" is its macro, what it
    // was given and the values; a condition alone ("a == b") is a TAVO_CHECK's.
    static std::string element(std::string const& reason, std::string const& where, int depth)
    {
        bool const condition = reason.find_first_of("()[]{}<>=!&|\"'+-*/%^~?") != std::string::npos ||
                               reason == "false" || reason == "true";
        std::string type = condition ? "TAVO_CHECK" : "TAVO_FAIL", original = reason, expanded = reason;
        std::string::size_type const open = reason.find('(');
        if (reason.compare(0, 5, "TAVO_") == 0 && open != std::string::npos) {
            std::string::size_type const close = reason.find("): ");
            std::string::size_type const end = close != std::string::npos ? close : reason.rfind(')');
            if (end != std::string::npos && end > open) {
                type = reason.substr(0, open);
                original = reason.substr(open + 1, end - open - 1);
                expanded = close != std::string::npos ? reason.substr(close + 3) : original;
            }
        }
        std::string const indent(static_cast<std::size_t>(depth), ' ');
        return indent + "<Expression" + attr("success", "false") + attr("type", type) + where + ">\n" +
               text_element("Original", original, (indent + "  ").c_str()) +
               text_element("Expanded", expanded, (indent + "  ").c_str()) + indent + "</Expression>\n";
    }

    // Without the test's section events, a failed check's record names its sections as prose before
    // ": ": taken as a path when what precedes the first ": " reads as names, not code (no
    // operator, bracket or quote).
    static std::string expression(std::string reason, std::string const& where, int depth)
    {
        detail::lean_vector<std::string> path;
        std::string::size_type const colon = reason.find(": ");
        if (colon != std::string::npos && reason.compare(0, 5, "TAVO_") != 0 &&
            reason.find_first_of("()[]{}<>=!&|\"'+*%^~?", 0) >= colon) {
            std::string head = reason.substr(0, colon);
            std::string::size_type slash;
            while ((slash = head.find(" / ")) != std::string::npos) {
                path.push_back(head.substr(0, slash));
                head.erase(0, slash + 3);
            }
            path.push_back(head);
            reason.erase(0, colon + 2);
        }
        std::string opened, closed;
        std::string indent(static_cast<std::size_t>(depth), ' ');
        for (std::string const& section : path) {
            opened += indent + "<Section" + attr("name", section) + ">\n";
            indent += "  ";
        }
        std::string const inner = element(reason, where, static_cast<int>(indent.size()));
        for (std::size_t k = path.size(); k-- > 0;) {
            closed += indent + "<OverallResults successes=\"0\" failures=\"1\" expectedFailures=\"0\"/>\n";
            indent.resize(indent.size() - 2);
            closed += indent + "</Section>\n";
        }
        return opened + inner + closed;
    }

    struct failed {
        std::string reason, file;
        int line;
    };

    // "... | and 2 more failed checks": past the kept ones, the runner only counts them.
    static std::size_t more_of(std::string const& text)
    {
        std::string::size_type const more = text.rfind(" | and ");
        if (more == std::string::npos || text.size() < 19 ||
            text.compare(text.size() - 19, 19, " more failed checks") != 0)
            return 0;
        std::string const n = text.substr(more + 7, text.size() - 19 - more - 7);
        return !n.empty() && n.find_first_not_of("0123456789") == std::string::npos ? std::stoul(n) : 0;
    }

    // The failed checks of one record, as the runner joined them: the first at the record's site,
    // each later one after " | line N: " (or " | file:N: " in another file).
    static detail::lean_vector<failed> failures_of(test_failure const& e)
    {
        std::string text = e.reason;
        if (more_of(text) != 0)
            text.erase(text.rfind(" | and "));
        detail::lean_vector<failed> all;
        std::string file = e.filename;
        int line = e.lineno;
        std::size_t from = 0;
        for (;;) {
            std::size_t next = std::string::npos, reason_at = 0;
            std::string next_file = file;
            int next_line = 0;
            for (std::size_t at = text.find(" | ", from); at != std::string::npos; at = text.find(" | ", at + 1)) {
                std::size_t const colon = text.find(": ", at + 3);
                if (colon == std::string::npos)
                    break;
                std::string const site_text = text.substr(at + 3, colon - at - 3);
                std::string::size_type const last = site_text.rfind(':');
                bool const same_file = site_text.compare(0, 5, "line ") == 0;
                std::string const number = same_file                   ? site_text.substr(5)
                                           : last == std::string::npos ? ""
                                                                       : site_text.substr(last + 1);
                if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos)
                    continue;
                next = at;
                reason_at = colon + 2;
                next_file = same_file ? file : site_text.substr(0, last);
                next_line = std::stoi(number);
                break;
            }
            all.push_back({text.substr(from, next == std::string::npos ? std::string::npos : next - from), file, line});
            if (next == std::string::npos)
                return all;
            from = reason_at;
            file = next_file;
            line = next_line;
        }
    }

    std::string where(failed const& f) const { return attr("filename", f.file) + attr("line", std::to_string(f.line)); }

    // The case's sections as its runs went through them, each failed check inside the section it
    // failed in, when the test's section events are at hand (in process, or sent by the worker);
    // else each failed check inside the sections its record names.
    std::string body(detail::lean_vector<failed> const& all) const
    {
        detail::lean_vector<detail::section_event> const& trace = detail::section_tree::current().trace;
        std::string out;
        if (trace.empty()) {
            for (failed const& f : all)
                out += expression(f.reason, where(f), 6);
            return out;
        }
        detail::lean_vector<std::size_t> open; // the entries of the sections the walk is in
        std::size_t next = 0;
        auto const failures_until = [&](std::size_t count) {
            std::string path;
            for (std::size_t i : open)
                path += (path.empty() ? "" : " / ") + trace[i].name;
            for (; next < count && next < all.size(); ++next) {
                std::string reason = all[next].reason;
                if (!path.empty() && reason.compare(0, path.size() + 2, path + ": ") == 0)
                    reason.erase(0, path.size() + 2);
                out += element(reason, where(all[next]), static_cast<int>(6 + 2 * open.size()));
            }
        };
        auto const close = [&](detail::section_event const& exit) {
            detail::section_event const& entry = trace[open.back()];
            std::size_t const failures = exit.failures - entry.failures;
            unsigned long long const checks = exit.checks - entry.checks;
            std::string const indent(6 + 2 * open.size(), ' ');
            std::string timing;
            if (durations)
                timing = attr("durationInSeconds",
                              std::to_string(static_cast<double>(exit.nanoseconds - entry.nanoseconds) * 1e-9));
            out += indent + "<OverallResults" +
                   attr("successes", std::to_string(checks > failures ? checks - failures : 0)) +
                   attr("failures", std::to_string(failures)) + attr("expectedFailures", "0") + timing + "/>\n" +
                   indent.substr(2) + "</Section>\n";
            open.pop_back();
        };
        for (std::size_t i = 0; i < trace.size(); ++i) {
            failures_until(trace[i].failures);
            if (trace[i].enter) {
                out += std::string(6 + 2 * open.size(), ' ') + "<Section" + attr("name", trace[i].name) +
                       attr("filename", trace[i].file) + attr("line", std::to_string(trace[i].line)) + ">\n";
                open.push_back(i);
            } else if (!open.empty()) {
                close(trace[i]);
            }
        }
        failures_until(all.size());
        detail::section_event end = trace.back();
        end.failures = std::max(end.failures, all.size());
        while (!open.empty()) // left by an exception
            close(end);
        return out;
    }

    std::string totals(std::size_t passed, std::size_t failed, std::size_t errored) const
    {
        unsigned long long const ran = detail::checks_so_far() - checks_before;
        std::string const checks_passed = std::to_string(ran > failed_checks ? ran - failed_checks : 0);
        std::string const results = "<OverallResults successes=\"" + checks_passed + "\" failures=\"" +
                                    std::to_string(failed_checks + errored) + "\" expectedFailures=\"0\"/>\n";
        std::string const cases = "<OverallResultsCases successes=\"" + std::to_string(passed) + "\" failures=\"" +
                                  std::to_string(failed) + "\" expectedFailures=\"0\"/>\n";
        return "    " + results + "    " + cases + "  </Group>\n  " + results + "  " + cases + "</Catch>\n";
    }

    void finish(test const& t, std::string const& inside, bool success)
    {
        (success ? passed_cases : failed_cases) += 1;
        out.write(open_case(t) + inside + overall(success) + "    </TestCase>\n");
    }

public:
    basic_catch_xml_listener() : out(std::cout), capture(nullptr), durations(false) {}
    explicit basic_catch_xml_listener(std::ostream& o, detail::output_capture const* c = nullptr, bool d = false)
        : out(o), capture(c), durations(d)
    {
    }

    void begin(suite const&, char const* info)
    {
        sources.read();
        passed_cases = failed_cases = failed_checks = errors = 0;
        checks_before = detail::checks_so_far();
        std::string const name = attr("name", detail::printable(info));
        out.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Catch" + name + ">\n  <Group" + name + ">\n");
    }

    void start(test const&) { test_start = Clock::now(); }

    void success(test const& t, char const*) { finish(t, body({}), true); }

    void failure(test const& t, test_failure const& e)
    {
        detail::lean_vector<failed> const all = failures_of(e);
        failed_checks += all.size() + more_of(e.reason);
        finish(t, body(all), false);
    }

    void error(test const& t, char const* what)
    {
        std::string const text = detail::printable(what);
        bool const fatal = text.compare(0, 9, "crashed: ") == 0 || text.compare(0, 12, "exited with ") == 0 ||
                           text.compare(0, 10, "timed out ") == 0 || text.compare(0, 13, "interrupted: ") == 0 ||
                           text.compare(0, 17, "ended the process") == 0;
        char const* const tag = fatal ? "FatalErrorCondition" : "Exception";
        ++errors;
        finish(t,
               "      <" + std::string(tag) + site(t.name()) + ">\n" + detail::xml_escaped(text) + "\n      </" + tag +
                   ">\n",
               false);
    }

    // Catch2 knows no skip: a skipped test passes with a warning that says why.
    void skipped(test const& t, char const* why)
    {
        finish(t, "      <Warning>\nskipped: " + detail::xml_escaped(detail::printable(why)) + "\n      </Warning>\n",
               true);
    }

    void end(suite const&, char const*) { out.write(totals(passed_cases, failed_cases, errors)); }

    // For the crash guard: the running case as a fatal condition, then the document's end.
    template <class Words>
    void prepare_last_words(test const& t, Words& w)
    {
        words_case = open_case(t) + "      <FatalErrorCondition" + site(t.name()) + ">\n";
        words_tail = "\n      </FatalErrorCondition>\n      <OverallResult success=\"false\"/>\n    </TestCase>\n" +
                     totals(passed_cases, failed_cases + 1, errors + 1);
        int const fd = out.fd();
        w.add(fd, words_case);
        w.add_reason(fd);
        w.add(fd, words_tail);
    }
};

using catch_xml_listener = basic_catch_xml_listener<std::chrono::steady_clock>;

} // namespace tavo

#endif
