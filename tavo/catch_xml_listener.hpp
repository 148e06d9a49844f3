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
#include "detail/cold.hpp"
#include "detail/failure.hpp"
#include "detail/lean_vector.hpp"
#include "detail/outcome.hpp"
#include "detail/output.hpp"
#include "detail/sections.hpp"
#include "detail/selection.hpp"
#include "detail/text.hpp"
#include "tavo_listener.hpp"
#include "tavo_registry.hpp"
#include "tavo_suite.hpp"

namespace tavo {

// Each test case is written whole as its outcome arrives, and flushed, so a tool reading the
// stream sees every case as it ends; the totals close the document at `end`. Each failure is
// rendered from its parts, which the outcome being reported lends (detail::outcome_in_report): an
// Expression of its macro, what it was given as written and the values, after Info elements of its
// context, inside Section elements of its path; an error is an Exception after the checks that
// failed before it, a crash, exit or timeout a FatalErrorCondition in the sections the test was
// in. The test's file, line and tags come from its registration, which travels with it. Should the process
// end during a test in process, the crash guard writes the running case and the document's end.
// Clock is a parameter so that tests can make times repeatable.
template <class Clock>
class basic_catch_xml_listener {
    detail::record_output out;
    detail::output_capture const* capture;
    bool durations;
    // Failed checks count against the checks that ran; errors and crashes are failures beside them.
    std::size_t passed_cases = 0, failed_cases = 0, failed_checks = 0, errors = 0, skipped_cases = 0;
    unsigned long long checks_before = 0;
    typename Clock::time_point test_start{};
    std::string words_case, words_tail; // the last words, composed at each start

    static std::string attr(char const* name, std::string const& value)
    {
        std::string text = " ";
        text.append(name).append("=\"").append(detail::xml_escaped(value)).append("\"");
        return text;
    }

    // ` filename="f" line="n"` of the test's registration, or nothing for a test built by hand.
    static std::string site(test const& t)
    {
        registration const* r = detail::registration_of(t);
        if (r == nullptr || r->file == nullptr)
            return {};
        std::string text = attr("filename", r->file);
        text.append(attr("line", std::to_string(r->line)));
        return text;
    }

    std::string open_case(test const& t) const
    {
        std::string out_ = "    <TestCase";
        out_.append(attr("name", t.name()));
        if (registration const* r = detail::registration_of(t);
            r != nullptr && r->tags != nullptr && *r->tags != '\0') {
            detail::lean_vector<std::string> tags;
            detail::split_tags(r->tags, tags); // the run has refused malformed tags before it starts
            out_.append(attr("tags", detail::sorted_tags(tags)));
        }
        out_.append(site(t)).append(">\n");
        return out_;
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
        std::string element = indent;
        element.append("<")
            .append(tag)
            .append(">\n")
            .append(detail::xml_escaped(text))
            .append("\n")
            .append(indent)
            .append("</")
            .append(tag)
            .append(">\n");
        return element;
    }

    std::string overall(bool success, bool skip) const
    {
        std::string text = "      <OverallResult";
        text.append(attr("success", success ? "true" : "false"));
        if (skip)
            text.append(attr("skips", "1"));
        text.append(seconds());
        std::string body;
        if (capture != nullptr) {
            if (!capture->out.empty())
                body.append(text_element("StdOut", capture->out, "        "));
            if (!capture->err.empty())
                body.append(text_element("StdErr", capture->err, "        "));
        }
        if (body.empty())
            text.append("/>\n");
        else
            text.append(">\n").append(body).append("      </OverallResult>\n");
        return text;
    }

    // One failed check as an Expression of its macro, what it was given as written and what that
    // came to, after what TAVO_INFO and TAVO_CAPTURE held where it failed.
    TAVO_DETAIL_COLD static std::string element(detail::failure const& f, std::size_t depth)
    {
        std::string const indent(depth, ' ');
        std::string const inner = indent + "  ";
        std::string out;
        for (std::string const& line : f.context)
            out.append(text_element("Info", line, indent.c_str()));
        std::string const& original = f.shape == detail::failure::form::message ? f.message : f.expression;
        std::string const& values =
            f.shape == detail::failure::form::values && !f.expanded.empty() ? f.expanded : original;
        std::string expanded = values;
        if (!f.difference.empty())
            expanded.append("\n").append(f.difference);
        out.append(indent)
            .append("<Expression")
            .append(attr("success", "false"))
            .append(attr("type", f.macro.empty() ? "TAVO_FAIL" : f.macro))
            .append(attr("filename", f.file))
            .append(attr("line", std::to_string(f.line)))
            .append(">\n")
            .append(text_element("Original", original, inner.c_str()))
            .append(text_element("Expanded", expanded, inner.c_str()))
            .append(indent)
            .append("</Expression>\n");
        return out;
    }

    // Without the test's section events: what `inner` writes at the depth it is given, inside
    // Section elements of these names, each of which holds one failure.
    template <class Inner>
    static std::string inside(detail::lean_vector<std::string> const& sections, Inner const& inner)
    {
        std::string opened, closed;
        std::size_t depth = 6;
        for (std::string const& section : sections) {
            opened += std::string(depth, ' ') + "<Section" + attr("name", section) + ">\n";
            depth += 2;
        }
        std::string const held = inner(depth);
        for (std::size_t k = sections.size(); k-- > 0;) {
            closed +=
                std::string(depth, ' ') + "<OverallResults successes=\"0\" failures=\"1\" expectedFailures=\"0\"/>\n";
            depth -= 2;
            closed += std::string(depth, ' ') + "</Section>\n";
        }
        return opened + held + closed;
    }

    // What ended a case that did not end by returning: an Exception or a FatalErrorCondition.
    struct ending {
        char const* tag = nullptr; // none: the case returned
        std::string site, text;
        detail::lean_vector<std::string> sections; // where a process that ended was

        std::string in_its_sections() const
        {
            return inside(sections, [this](std::size_t depth) { return at(depth); });
        }

        std::string at(std::size_t depth) const
        {
            if (tag == nullptr)
                return {};
            std::string const indent(depth, ' ');
            return indent + "<" + tag + site + ">\n" + detail::xml_escaped(text) + "\n" + indent + "</" + tag + ">\n";
        }
    };

    // The case's sections as its runs went through them, each failed check inside the section it
    // failed in, when the test's section events are at hand (in process, or sent by the worker);
    // else each failed check inside the sections it names. `ending` (an error, a crash) goes where
    // the last run was when it ended.
    std::string body(detail::lean_vector<detail::failure> const& all, ending const& end_ = {}) const
    {
        detail::lean_vector<detail::section_event> const& trace = detail::section_tree::current().trace;
        std::string text;
        if (trace.empty()) {
            for (detail::failure const& f : all)
                text += inside(f.sections, [&f](std::size_t depth) { return element(f, depth); });
            return text + end_.in_its_sections();
        }
        detail::lean_vector<std::size_t> open; // the entries of the sections the walk is in
        std::size_t next = 0;
        auto const failures_until = [&](std::size_t count) {
            for (; next < count && next < all.size(); ++next)
                text += element(all[next], 6 + 2 * open.size());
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
            text.append(indent)
                .append("<OverallResults")
                .append(attr("successes", std::to_string(checks > failures ? checks - failures : 0)))
                .append(attr("failures", std::to_string(failures)))
                .append(attr("expectedFailures", "0"))
                .append(timing)
                .append("/>\n")
                .append(indent, 2, std::string::npos)
                .append("</Section>\n");
            open.pop_back();
        };
        for (std::size_t i = 0; i < trace.size(); ++i) {
            failures_until(trace[i].failures);
            if (trace[i].enter) {
                text.append(6 + 2 * open.size(), ' ')
                    .append("<Section")
                    .append(attr("name", trace[i].name))
                    .append(attr("filename", trace[i].file))
                    .append(attr("line", std::to_string(trace[i].line)))
                    .append(">\n");
                open.push_back(i);
            } else if (!open.empty()) {
                close(trace[i]);
            }
        }
        failures_until(all.size());
        text += end_.at(6 + 2 * open.size());
        detail::section_event end = trace.back();
        end.failures = std::max(end.failures, all.size());
        while (!open.empty()) // left by an exception
            close(end);
        return text;
    }

    TAVO_DETAIL_COLD std::string totals(std::size_t passed, std::size_t failed, std::size_t errored) const
    {
        unsigned long long const ran = detail::checks_so_far() - checks_before;
        std::string const checks_passed = std::to_string(ran > failed_checks ? ran - failed_checks : 0);
        std::string results = "<OverallResults successes=\"";
        results.append(checks_passed)
            .append("\" failures=\"")
            .append(std::to_string(failed_checks + errored))
            .append("\" expectedFailures=\"0\"/>\n");
        std::string cases = "<OverallResultsCases successes=\"";
        cases.append(std::to_string(passed))
            .append("\" failures=\"")
            .append(std::to_string(failed))
            .append(R"(" expectedFailures="0")");
        if (skipped_cases != 0)
            cases.append(attr("skips", std::to_string(skipped_cases)));
        cases.append("/>\n");
        std::string text = "    ";
        text.append(results)
            .append("    ")
            .append(cases)
            .append("  </Group>\n  ")
            .append(results)
            .append("  ")
            .append(cases)
            .append("</Catch>\n");
        return text;
    }

    void finish(test const& t, std::string const& inside, bool success, bool skip = false)
    {
        (skip ? skipped_cases : success ? passed_cases : failed_cases) += 1;
        std::string text = open_case(t);
        out.write(text.append(inside).append(overall(success, skip)).append("    </TestCase>\n"));
    }

public:
    basic_catch_xml_listener() : out(std::cout), capture(nullptr), durations(false) {}
    explicit basic_catch_xml_listener(std::ostream& o, detail::output_capture const* c = nullptr, bool d = false)
        : out(o), capture(c), durations(d)
    {
    }

    TAVO_DETAIL_COLD void begin(suite const&, char const* info)
    {
        passed_cases = failed_cases = failed_checks = errors = skipped_cases = 0;
        checks_before = detail::checks_so_far();
        std::string const name = attr("name", detail::printable(info));
        out.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Catch" + name + ">\n  <Group" + name + ">\n");
    }

    void start(test const&) { test_start = Clock::now(); }

    void success(test const& t, char const*) { finish(t, body({}), true); }

    // The failures come whole with the outcome being reported; a failure handed over by other
    // code is its reason alone.
    TAVO_DETAIL_COLD void failure(test const& t, test_failure const& e)
    {
        detail::test_outcome const* const o = detail::outcome_in_report;
        if (o != nullptr && o->kind == detail::outcome_kind::failure) {
            failed_checks += o->failures_total;
            finish(t, body(o->failures), false);
            return;
        }
        detail::lean_vector<detail::failure> one;
        one.push_back(detail::failure::of_message("", e.reason, e.filename, e.lineno));
        failed_checks += 1;
        finish(t, body(one), false);
    }

    // A test that threw is an Exception, after the checks that failed before it; one whose process
    // ended (a crash, an exit, a timeout, an interrupt) a FatalErrorCondition, where it was.
    TAVO_DETAIL_COLD void error(test const& t, char const* what)
    {
        detail::test_outcome const* const o = detail::outcome_in_report;
        bool const whole = o != nullptr && o->kind == detail::outcome_kind::error;
        std::string const text =
            whole ? detail::printable(o->null_text ? nullptr : o->text.c_str()) : std::string(detail::printable(what));
        ending end_{whole && o->ended_process ? "FatalErrorCondition" : "Exception", site(t), text, {}};
        if (whole)
            end_.sections = o->sections;
        ++errors;
        if (!whole) {
            finish(t, end_.at(6), false);
            return;
        }
        failed_checks += o->failures_total;
        finish(t, body(o->failures, end_), false);
    }

    // As Catch2 3 writes a skip: a Skip element with why, at the test's site, and a result that
    // counts one skip, which the IDEs show as skipped rather than passed.
    TAVO_DETAIL_COLD void skipped(test const& t, char const* why)
    {
        finish(t, "      <Skip" + site(t) + ">\n" + detail::xml_escaped(detail::printable(why)) + "\n      </Skip>\n",
               true, true);
    }

    TAVO_DETAIL_COLD void end(suite const&, char const*) { out.write(totals(passed_cases, failed_cases, errors)); }

    // For the crash guard: the running case as a fatal condition, then the document's end.
    template <class Words>
    void prepare_last_words(test const& t, Words& w)
    {
        words_case = open_case(t) + "      <FatalErrorCondition" + site(t) + ">\n";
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
