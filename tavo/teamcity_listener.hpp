// teamcity_listener: TeamCity's service messages, which its build log reads as the run streams:
// each test's start, failure or skip, output and end with its duration.
#ifndef TAVO_TEAMCITY_LISTENER_HPP
#define TAVO_TEAMCITY_LISTENER_HPP

#include <chrono>
#include <cstddef>
#include <iostream>
#include <ostream>
#include <string>

#include "detail/annotations.hpp"
#include "detail/capture.hpp"
#include "detail/cold.hpp"
#include "detail/lean_vector.hpp"
#include "detail/outcome.hpp"
#include "detail/output.hpp"
#include "detail/text.hpp"
#include "tavo_listener.hpp"

namespace tavo {
namespace detail {

// A value in a service message: '|', '\'', '[', ']' and line ends after a '|', and the Unicode
// line ends (U+0085, U+2028, U+2029, in UTF-8) as |x, |l and |p, as TeamCity documents.
inline std::string teamcity_value(std::string const& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char const c = text[i];
        auto const byte = [&](std::size_t k) { return k < text.size() ? static_cast<unsigned char>(text[k]) : 0u; };
        if (c == '|' || c == '\'' || c == '[' || c == ']')
            out += std::string("|") + c;
        else if (c == '\n')
            out += "|n";
        else if (c == '\r')
            out += "|r";
        else if (byte(i) == 0xC2 && byte(i + 1) == 0x85) {
            out += "|x";
            ++i;
        } else if (byte(i) == 0xE2 && byte(i + 1) == 0x80 && (byte(i + 2) == 0xA8 || byte(i + 2) == 0xA9)) {
            out += byte(i + 2) == 0xA8 ? "|l" : "|p";
            i += 2;
        } else
            out += c;
    }
    return out;
}

} // namespace detail

// Each event is a message of its own, flushed as it happens. A failure's message is its first
// failed check and its details every one, each at its file:line; an error's details start at the
// test's site. Under the supervisor each test's messages carry the flowId of the worker that ran
// it ("tavo-2"), in this process the run's ("tavo"). The test's output, when captured, goes in
// testStdOut and testStdErr before its end. Clock is a parameter so that tests can make durations
// repeatable.
template <class Clock>
class basic_teamcity_listener {
    detail::record_output out;
    detail::output_capture const* capture;
    std::string suite_name;
    typename Clock::time_point test_start{};
    std::string words_head, words_tail;

    static std::string flow()
    {
        return detail::worker_in_report == 0 ? std::string("tavo") : "tavo-" + std::to_string(detail::worker_in_report);
    }

    // A test's messages in its worker's flow; the suite's in the run's.
    static std::string message(char const* kind, std::string const& attributes, bool of_suite = false)
    {
        return "##teamcity[" + std::string(kind) + attributes + " flowId='" +
               (of_suite ? std::string("tavo") : flow()) + "']\n";
    }

    static std::string named(test const& t) { return " name='" + detail::teamcity_value(t.name()) + "'"; }

    // The test's output, if captured, then its end.
    void finish(test const& t, std::string text)
    {
        if (capture != nullptr) {
            if (!capture->out.empty())
                text += message("testStdOut", named(t) + " out='" + detail::teamcity_value(capture->out) + "'");
            if (!capture->err.empty())
                text += message("testStdErr", named(t) + " out='" + detail::teamcity_value(capture->err) + "'");
        }
        auto const ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - test_start).count();
        out.write(text + message("testFinished", named(t) + " duration='" + std::to_string(ms) + "'"));
    }

    TAVO_DETAIL_COLD void failed(test const& t, detail::lean_vector<detail::annotation> const& all)
    {
        std::string details;
        for (detail::annotation const& a : all) {
            details += a.file.empty() ? a.text : a.file + ':' + std::to_string(a.line) + ": " + a.text;
            details += '\n';
            if (!a.difference.empty())
                details += a.difference;
        }
        std::string const first = all.empty() ? std::string() : all.front().text;
        finish(t, message("testFailed", named(t) + " message='" + detail::teamcity_value(first) + "' details='" +
                                            detail::teamcity_value(details) + "'"));
    }

public:
    basic_teamcity_listener() : out(std::cout), capture(nullptr) {}
    explicit basic_teamcity_listener(std::ostream& o, detail::output_capture const* c = nullptr) : out(o), capture(c) {}

    TAVO_DETAIL_COLD void begin(suite const&, char const* info)
    {
        suite_name = detail::printable(info);
        out.write(message("testSuiteStarted", " name='" + detail::teamcity_value(suite_name) + "'", true));
    }

    void start(test const& t)
    {
        test_start = Clock::now();
        out.write(message("testStarted", named(t) + " captureStandardOutput='false'"));
    }

    void success(test const& t, char const*) { finish(t, {}); }

    TAVO_DETAIL_COLD void skipped(test const& t, char const* why)
    {
        finish(t,
               message("testIgnored", named(t) + " message='" + detail::teamcity_value(detail::printable(why)) + "'"));
    }

    TAVO_DETAIL_COLD void failure(test const& t, test_failure const& e) { failed(t, detail::failure_annotations(e)); }

    TAVO_DETAIL_COLD void error(test const& t, char const* what) { failed(t, detail::error_annotations(t, what)); }

    TAVO_DETAIL_COLD void end(suite const&, char const*)
    {
        out.write(message("testSuiteFinished", " name='" + detail::teamcity_value(suite_name) + "'", true));
    }

    // For the crash guard: the running test failed with the reason, its end and the suite's.
    template <class Words>
    void prepare_last_words(test const& t, Words& w)
    {
        words_head = "\n##teamcity[testFailed" + named(t) + " message='";
        words_tail = "' flowId='" + flow() + "']\n" + message("testFinished", named(t)) +
                     message("testSuiteFinished", " name='" + detail::teamcity_value(suite_name) + "'", true);
        w.add(out.fd(), words_head);
        w.add_reason(out.fd());
        w.add(out.fd(), words_tail);
    }
};

using teamcity_listener = basic_teamcity_listener<std::chrono::steady_clock>;

} // namespace tavo

#endif
