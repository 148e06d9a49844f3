// junit_listener: a JUnit XML report, the format most CI servers import.
#ifndef TAVO_JUNIT_LISTENER_HPP
#define TAVO_JUNIT_LISTENER_HPP

#include <chrono>
#include <cstddef>
#include <iostream>
#include <ostream>
#include <string>
#include <vector>

#include "record_output.hpp"
#include "tavo_format.hpp"
#include "tavo_listener.hpp"

namespace tavo {
namespace detail {

// Text for an XML 1.0 document declared as UTF-8. Markup characters become references; line ends
// and tabs become character references so attribute values keep them; what XML 1.0 cannot carry at
// all (other control characters, malformed UTF-8, surrogates, U+FFFE and U+FFFF) becomes U+FFFD.
inline std::string xml_escape(std::string const& in)
{
    static char const replacement[] = "\xEF\xBF\xBD";
    std::string r;
    r.reserve(in.size());
    std::size_t i = 0;
    while (i < in.size()) {
        auto const c = static_cast<unsigned char>(in[i]);
        if (c < 0x80) {
            switch (c) {
            case '&': r += "&amp;"; break;
            case '<': r += "&lt;"; break;
            case '>': r += "&gt;"; break;
            case '"': r += "&quot;"; break;
            case '\'': r += "&apos;"; break;
            case '\t': r += "&#9;"; break;
            case '\n': r += "&#10;"; break;
            case '\r': r += "&#13;"; break;
            default: r += c < 0x20 ? replacement : std::string(1, static_cast<char>(c));
            }
            ++i;
            continue;
        }
        // One well-formed multi-byte sequence is copied whole; anything else costs one byte.
        std::size_t const len = c >= 0xF8 ? 0 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
        unsigned long code = len == 4 ? c & 0x07u : len == 3 ? c & 0x0Fu : c & 0x1Fu;
        bool ok = len != 0 && i + len <= in.size();
        for (std::size_t k = 1; ok && k < len; ++k) {
            auto const cc = static_cast<unsigned char>(in[i + k]);
            ok = (cc & 0xC0) == 0x80;
            code = (code << 6) | (cc & 0x3Fu);
        }
        static unsigned long const least[] = {0, 0, 0x80, 0x800, 0x10000};
        ok = ok && code >= least[len] && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF) && code != 0xFFFE &&
             code != 0xFFFF;
        if (ok) {
            r.append(in, i, len);
            i += len;
        } else {
            r += replacement;
            ++i;
        }
    }
    return r;
}

} // namespace detail

// Results are collected and the document is written at `end`, when the counts are known. The
// runner works on its own copy of the listener, and that copy, which saw the events, writes.
// Clock is a parameter so that tests can make times repeatable.
template <class Clock>
class basic_junit_listener {
    struct result {
        std::string name;
        char const* kind; // nullptr for a success
        std::string message;
        std::string detail;
        typename Clock::duration time;
    };

    record_output out;
    std::vector<result> results;
    typename Clock::time_point suite_start{};
    typename Clock::time_point test_start{};

    static std::string seconds(typename Clock::duration d)
    {
        return detail::seconds_text(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
    }

    void finish(test const& t, char const* kind, std::string message, std::string detail)
    {
        results.push_back(result{t.name(), kind, std::move(message), std::move(detail), Clock::now() - test_start});
    }

public:
    basic_junit_listener() : out(std::cout) {}
    explicit basic_junit_listener(std::ostream& o) : out(o) {}

    void begin(suite const&, char const*)
    {
        results.clear();
        suite_start = Clock::now();
    }

    void start(test const&) { test_start = Clock::now(); }

    void success(test const& t, char const*) { finish(t, nullptr, std::string(), std::string()); }

    void failure(test const& t, test_failure const& e)
    {
        finish(t, "failure", e.reason, e.filename + ':' + std::to_string(e.lineno) + ": " + e.reason);
    }

    void error(test const& t, char const* what)
    {
        std::string const text = detail::printable(what);
        finish(t, "error", text, text);
    }

    void end(suite const&, char const* info)
    {
        std::size_t failures = 0, errors = 0;
        for (result const& r : results)
            if (r.kind != nullptr)
                ++(r.kind[0] == 'f' ? failures : errors);
        std::string const name = detail::xml_escape(detail::printable(info));
        std::string const counts = " tests=\"" + std::to_string(results.size()) + "\" failures=\"" +
                                   std::to_string(failures) + "\" errors=\"" + std::to_string(errors) + "\" time=\"" +
                                   seconds(Clock::now() - suite_start) + "\"";
        std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\"" + name + "\"" + counts +
                          ">\n  <testsuite name=\"" + name + "\"" + counts + ">\n";
        for (result const& r : results) {
            doc += "    <testcase name=\"" + detail::xml_escape(r.name) + "\" classname=\"" + name + "\" time=\"" +
                   seconds(r.time) + "\"";
            if (r.kind == nullptr) {
                doc += "/>\n";
                continue;
            }
            doc += ">\n      <" + std::string(r.kind) + " message=\"" + detail::xml_escape(r.message) + "\" type=\"" +
                   r.kind + "\">" + detail::xml_escape(r.detail) + "</" + r.kind + ">\n    </testcase>\n";
        }
        doc += "  </testsuite>\n</testsuites>\n";
        out.write(doc);
    }
};

using junit_listener = basic_junit_listener<std::chrono::steady_clock>;

} // namespace tavo

#endif
