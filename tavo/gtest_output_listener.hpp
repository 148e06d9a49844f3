// gtest_output_listener: the XML and JSON documents GoogleTest writes for --gtest_output, which
// CI servers and IDEs read: testsuites, each suite's testsuite, each test's testcase with its
// status, result, file, line, time and failures; written whole when the run ends.
#ifndef TAVO_GTEST_OUTPUT_LISTENER_HPP
#define TAVO_GTEST_OUTPUT_LISTENER_HPP

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <ctime>
#include <ostream>
#include <string>
#include <utility>

#include "detail/cold.hpp"
#include "detail/gtest_names.hpp"
#include "detail/lean_vector.hpp"
#include "detail/output.hpp"
#include "detail/platform/basic.hpp"
#include "detail/stable_sort.hpp"
#include "detail/text.hpp"
#include "tavo_listener.hpp"
#include "tavo_suite.hpp"

namespace tavo {

namespace detail {

// "0", "0.003", "1.5": seconds as GoogleTest writes them.
inline std::string gtest_seconds(long long ms)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(ms) / 1000.0);
    std::string s = text;
    std::replace(s.begin(), s.end(), ',', '.'); // whatever the program's locale
    return s;
}

// "2027-01-02T03:08:02.935" in local time; with `json`, "2027-01-02T03:08:02Z" as GoogleTest's
// JSON writes it.
inline std::string gtest_timestamp(long long epoch_ms, bool json)
{
    std::tm tm{};
    if (!platform::local_time(epoch_ms / 1000, tm))
        return json ? "1970-01-01T00:00:00Z" : "1970-01-01T00:00:00.000";
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    std::string s = text;
    if (json)
        return s + 'Z';
    std::snprintf(text, sizeof text, ".%03d", static_cast<int>(epoch_ms % 1000));
    return s + text;
}

// Text inside CDATA: a "]]>" would end it, so it is split across two sections, as GoogleTest does;
// control bytes XML cannot hold become U+FFFD.
inline std::string gtest_cdata(std::string const& text)
{
    std::string out = "<![CDATA[";
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto const c = static_cast<unsigned char>(text[i]);
        if (text.compare(i, 3, "]]>") == 0) {
            out += "]]>]]&gt;<![CDATA[";
            i += 2;
        } else if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
            out += "\xEF\xBF\xBD";
        } else {
            out += text[i];
        }
    }
    return out + "]]>";
}

// The documents of --gtest_list_tests with --gtest_output: the tests, each suite's together.
// The documents are appended to piece by piece: a chain of + makes a string of each step, which
// doubles what the source holding main compiles for them.
TAVO_DETAIL_COLD inline std::string gtest_listing_document(lean_vector<gtest_planned> const& plan, bool json)
{
    std::string out;
    if (json)
        out.append("{\n  \"tests\": ")
            .append(std::to_string(plan.size()))
            .append(",\n  \"name\": \"AllTests\",\n  \"testsuites\": [");
    else
        out.append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites tests=\"")
            .append(std::to_string(plan.size()))
            .append("\" name=\"AllTests\">\n");
    for (std::size_t k = 0; k < plan.size();) {
        std::size_t end = k;
        while (end < plan.size() && plan[end].name.suite == plan[k].name.suite)
            ++end;
        std::string const n = std::to_string(end - k);
        if (json)
            out.append(k == 0 ? "" : ",")
                .append("\n    {\n      \"name\": ")
                .append(json_string(plan[k].name.suite))
                .append(",\n      \"tests\": ")
                .append(n)
                .append(",\n      \"testsuite\": [");
        else
            out.append("  <testsuite name=\"")
                .append(xml_escaped(plan[k].name.suite))
                .append("\" tests=\"")
                .append(n)
                .append("\">\n");
        for (std::size_t i = k; i < end; ++i) {
            gtest_planned const& p = plan[i];
            if (json)
                out.append(i == k ? "" : ",")
                    .append("\n        {\n          \"name\": ")
                    .append(json_string(p.name.name))
                    .append(",\n          \"file\": ")
                    .append(json_string(p.file))
                    .append(",\n          \"line\": ")
                    .append(std::to_string(p.line))
                    .append("\n        }");
            else
                out.append("    <testcase name=\"")
                    .append(xml_escaped(p.name.name))
                    .append("\" file=\"")
                    .append(xml_escaped(p.file))
                    .append("\" line=\"")
                    .append(std::to_string(p.line))
                    .append("\" />\n");
        }
        out.append(json ? "\n      ]\n    }" : "  </testsuite>\n");
        k = end;
    }
    out.append(json ? "\n  ]\n}\n" : "</testsuites>\n");
    return out;
}

} // namespace detail

template <class Clock>
class basic_gtest_output_listener {
public:
    struct options {
        bool json = false;
        // The tests the document names, in order; empty: the tests the run is given.
        detail::lean_vector<detail::gtest_planned> plan;
    };

private:
    struct record {
        bool ran = false, failed = false, skipped = false;
        long long ms = 0, stamp = 0; // its time; when it started, in ms since the epoch
        std::string message;         // of its failure or its skip
    };

    detail::record_output sink;
    options opts;
    detail::lean_vector<record> records;                            // by position in the plan
    detail::lean_vector<std::pair<std::string, std::size_t>> index; // Suite.Name to position, sorted
    std::string fallback_suite;
    std::size_t current = 0;
    long long run_stamp = 0;
    typename Clock::time_point run_start{}, test_start{};

    static long long wall_ms()
    {
        return static_cast<long long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                .count());
    }
    static long long ms(typename Clock::duration d)
    {
        return static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
    }

    record* now() { return current < records.size() ? &records[current] : nullptr; }

    void ended(bool failed, bool skipped, std::string const& message)
    {
        if (record* r = now()) {
            r->ran = true;
            r->failed = failed;
            r->skipped = skipped;
            r->ms = ms(Clock::now() - test_start);
            r->message = message;
        }
    }

    TAVO_DETAIL_COLD std::string testcase(std::size_t i) const
    {
        detail::gtest_planned const& p = opts.plan[i];
        record const& r = records[i];
        bool const json = opts.json;
        char const* const status = r.ran ? (json ? "RUN" : "run") : (json ? "NOTRUN" : "notrun");
        char const* const result = !r.ran      ? (json ? "SUPPRESSED" : "suppressed")
                                   : r.skipped ? (json ? "SKIPPED" : "skipped")
                                               : (json ? "COMPLETED" : "completed");
        std::string const stamp = detail::gtest_timestamp(r.ran ? r.stamp : 0, json);
        std::string out;
        if (json) {
            out.append("        {\n          \"name\": ")
                .append(detail::json_string(p.name.name))
                .append(",\n          \"file\": ")
                .append(detail::json_string(p.file))
                .append(",\n          \"line\": ")
                .append(std::to_string(p.line))
                .append(",\n          \"status\": \"")
                .append(status)
                .append("\",\n          \"result\": \"")
                .append(result)
                .append("\",\n          \"timestamp\": \"")
                .append(stamp)
                .append("\",\n          \"time\": \"")
                .append(detail::gtest_seconds(r.ms))
                .append("s\",\n          \"classname\": ")
                .append(detail::json_string(p.name.suite));
            if (r.failed)
                out.append(",\n          \"failures\": [\n            {\n              \"failure\": ")
                    .append(detail::json_string(r.message))
                    .append(",\n              \"type\": \"\"\n            }\n          ]");
            out.append("\n        }");
            return out;
        }
        out.append("    <testcase name=\"")
            .append(detail::xml_escaped(p.name.name))
            .append("\" file=\"")
            .append(detail::xml_escaped(p.file))
            .append("\" line=\"")
            .append(std::to_string(p.line))
            .append("\" status=\"")
            .append(status)
            .append("\" result=\"")
            .append(result)
            .append("\" time=\"")
            .append(detail::gtest_seconds(r.ms))
            .append(R"(" timestamp=")")
            .append(stamp)
            .append("\" classname=\"")
            .append(detail::xml_escaped(p.name.suite))
            .append("\"");
        if (r.failed)
            out.append(">\n      <failure message=\"")
                .append(detail::xml_escaped(r.message))
                .append(R"(" type="">)")
                .append(detail::gtest_cdata(r.message))
                .append("</failure>\n    </testcase>\n");
        else if (r.skipped)
            out.append(">\n      <skipped message=\"")
                .append(detail::xml_escaped(r.message))
                .append("\">")
                .append(detail::gtest_cdata(r.message))
                .append("</skipped>\n    </testcase>\n");
        else
            out.append(" />\n");
        return out;
    }

    // failures, disabled, skipped and the time of the tests from `from` to `to` of the plan.
    struct counts {
        std::size_t failures = 0, disabled = 0, skipped = 0;
        long long ms = 0, stamp = 0;
    };
    TAVO_DETAIL_COLD counts count(std::size_t from, std::size_t to) const
    {
        counts c;
        for (std::size_t i = from; i < to; ++i) {
            record const& r = records[i];
            if (r.failed)
                ++c.failures;
            if (r.skipped)
                ++c.skipped;
            if (!r.ran && detail::gtest_disabled(opts.plan[i].name))
                ++c.disabled;
            c.ms += r.ms;
            if (r.ran && c.stamp == 0)
                c.stamp = r.stamp;
        }
        if (c.stamp == 0)
            c.stamp = run_stamp;
        return c;
    }

    TAVO_DETAIL_COLD std::string document() const
    {
        bool const json = opts.json;
        counts const all = count(0, opts.plan.size());
        std::string const n = std::to_string(opts.plan.size()),
                          time = detail::gtest_seconds(ms(Clock::now() - run_start));
        std::string out;
        if (json)
            out.append("{\n  \"tests\": ")
                .append(n)
                .append(",\n  \"failures\": ")
                .append(std::to_string(all.failures))
                .append(",\n  \"disabled\": ")
                .append(std::to_string(all.disabled))
                .append(",\n  \"errors\": 0,\n  \"timestamp\": \"")
                .append(detail::gtest_timestamp(run_stamp, true))
                .append("\",\n  \"time\": \"")
                .append(time)
                .append("s\",\n  \"name\": \"AllTests\",\n  \"testsuites\": [");
        else
            out.append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites tests=\"")
                .append(n)
                .append("\" failures=\"")
                .append(std::to_string(all.failures))
                .append("\" disabled=\"")
                .append(std::to_string(all.disabled))
                .append(R"(" errors="0" time=")")
                .append(time)
                .append(R"(" timestamp=")")
                .append(detail::gtest_timestamp(run_stamp, false))
                .append("\" name=\"AllTests\">\n");
        for (std::size_t k = 0; k < opts.plan.size();) {
            std::size_t end = k;
            while (end < opts.plan.size() && opts.plan[end].name.suite == opts.plan[k].name.suite)
                ++end;
            counts const c = count(k, end);
            std::string const& suite_name = opts.plan[k].name.suite;
            if (json) {
                out.append(k == 0 ? "" : ",")
                    .append("\n    {\n      \"name\": ")
                    .append(detail::json_string(suite_name))
                    .append(",\n      \"tests\": ")
                    .append(std::to_string(end - k))
                    .append(",\n      \"failures\": ")
                    .append(std::to_string(c.failures))
                    .append(",\n      \"disabled\": ")
                    .append(std::to_string(c.disabled))
                    .append(",\n      \"errors\": 0,\n      \"timestamp\": \"")
                    .append(detail::gtest_timestamp(c.stamp, true))
                    .append("\",\n      \"time\": \"")
                    .append(detail::gtest_seconds(c.ms))
                    .append("s\",\n      \"testsuite\": [\n");
                for (std::size_t i = k; i < end; ++i)
                    out.append(testcase(i)).append(i + 1 < end ? ",\n" : "\n");
                out.append("      ]\n    }");
            } else {
                out.append("  <testsuite name=\"")
                    .append(detail::xml_escaped(suite_name))
                    .append("\" tests=\"")
                    .append(std::to_string(end - k))
                    .append("\" failures=\"")
                    .append(std::to_string(c.failures))
                    .append("\" disabled=\"")
                    .append(std::to_string(c.disabled))
                    .append("\" skipped=\"")
                    .append(std::to_string(c.skipped))
                    .append(R"(" errors="0" time=")")
                    .append(detail::gtest_seconds(c.ms))
                    .append(R"(" timestamp=")")
                    .append(detail::gtest_timestamp(c.stamp, false))
                    .append("\">\n");
                for (std::size_t i = k; i < end; ++i)
                    out.append(testcase(i));
                out.append("  </testsuite>\n");
            }
            k = end;
        }
        out.append(json ? "\n  ]\n}\n" : "</testsuites>\n");
        return out;
    }

public:
    basic_gtest_output_listener(std::ostream& o, options op) : sink(o), opts(std::move(op)) {}

    TAVO_DETAIL_COLD void begin(suite const& s, char const* info)
    {
        fallback_suite = detail::printable(info);
        if (opts.plan.empty())
            for (test const& t : s) {
                detail::gtest_planned p;
                p.name = detail::gtest_name_of(t, fallback_suite.c_str());
                if (registration const* r = detail::registration_of(t)) {
                    p.file = r->file != nullptr ? r->file : "";
                    p.line = r->line;
                }
                opts.plan.push_back(std::move(p));
            }
        index.clear();
        for (std::size_t i = 0; i < opts.plan.size(); ++i)
            index.emplace_back(opts.plan[i].name.full(), i);
        detail::stable_sort(index, [](auto const& a, auto const& b) { return a.first < b.first; });
        records.assign(opts.plan.size(), record());
        run_stamp = wall_ms();
        run_start = Clock::now();
    }

    void start(test const& t)
    {
        std::string const name = detail::gtest_name_of(t, fallback_suite.c_str()).full();
        auto const at = std::lower_bound(index.begin(), index.end(), name,
                                         [](auto const& e, std::string const& n) { return e.first < n; });
        current = at != index.end() && at->first == name ? at->second : records.size();
        if (record* r = now()) {
            *r = record();
            r->stamp = wall_ms();
        }
        test_start = Clock::now();
    }

    void success(test const&, char const*) { ended(false, false, {}); }
    void skipped(test const&, char const* why) { ended(false, true, detail::printable(why)); }
    TAVO_DETAIL_COLD void failure(test const&, test_failure const& e)
    {
        ended(true, false, e.filename + ':' + std::to_string(e.lineno) + '\n' + e.reason);
    }
    TAVO_DETAIL_COLD void error(test const&, char const* what)
    {
        ended(true, false, "unknown file\n" + std::string(detail::printable(what)));
    }

    TAVO_DETAIL_COLD void end(suite const&, char const*) { sink.write(document()); }
};

using gtest_output_listener = basic_gtest_output_listener<std::chrono::steady_clock>;

} // namespace tavo

#endif
