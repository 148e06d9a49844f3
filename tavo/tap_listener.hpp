// tap_listener: the Test Anything Protocol, version 13, for CI harnesses such as prove.
#ifndef TAVO_TAP_LISTENER_HPP
#define TAVO_TAP_LISTENER_HPP

#include <cstddef>
#include <cstring>
#include <iostream>
#include <ostream>
#include <string>

#include "tavo_format.hpp"
#include "tavo_listener.hpp"

namespace tavo {

// Version 13 rather than 14: harnesses in wide use still refuse 14. The plan comes first, since
// the suite's size is known at `begin`; each result is flushed as soon as it is known, so a crash
// later in the run loses no finished result.
class tap_listener {
    std::ostream* out;
    std::size_t number = 0;

    // '#' would start a directive and '\' escapes it; a line end would end the result line.
    static std::string escape_name(std::string const& name)
    {
        std::string r;
        r.reserve(name.size());
        for (char c : name) {
            if (c == '#' || c == '\\')
                r += '\\';
            r += (c == '\n' || c == '\r') ? ' ' : c;
        }
        return r;
    }

    // A YAML double-quoted scalar, which takes C's escapes: every text stays on one line and parses
    // back unchanged.
    static std::string quoted(char const* text)
    {
        char const* const t = detail::printable(text);
        return detail::quoted(t, std::strlen(t));
    }

    void not_ok(test const& t, char const* kind, char const* message, test_failure const* site)
    {
        std::string const name = escape_name(t.name());
        std::string const msg = quoted(message);
        *out << "not ok " << std::to_string(number) << " - " << name << "\n  ---\n  message: " << msg
             << "\n  kind: " << kind << '\n';
        if (site != nullptr)
            *out << "  file: " << quoted(site->filename.c_str()) << "\n  line: " << std::to_string(site->lineno)
                 << '\n';
        *out << "  ...\n" << std::flush;
    }

public:
    tap_listener() : out(&std::cout) {}
    explicit tap_listener(std::ostream& o) : out(&o) {}

    void begin(suite const& t, char const* info)
    {
        number = 0;
        *out << "TAP version 13\n1.." << std::to_string(t.size()) << "\n# " << escape_name(detail::printable(info))
             << '\n'
             << std::flush;
    }

    void end(suite const&, char const*) { *out << std::flush; }

    void start(test const&) { ++number; }

    void success(test const& t, char const*)
    {
        std::string const name = escape_name(t.name());
        *out << "ok " << std::to_string(number) << " - " << name << '\n' << std::flush;
    }

    void failure(test const& t, test_failure const& e) { not_ok(t, "failure", e.reason.c_str(), &e); }

    void error(test const& t, char const* what) { not_ok(t, "error", what, nullptr); }
};

} // namespace tavo

#endif
