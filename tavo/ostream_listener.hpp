// ostream_listener: a plain report for people reading a terminal or a build log.
#ifndef TAVO_OSTREAM_LISTENER_HPP
#define TAVO_OSTREAM_LISTENER_HPP

#include <iostream>
#include <ostream>
#include <string>

#include "detail/output.hpp"
#include "detail/text.hpp"
#include "tavo_listener.hpp"

namespace tavo {

// One line per event, line ends inside a field escaped. Failures use the compiler-diagnostic form
// "file:line: failure: ..." so that terminals, editors and IDEs turn them into a jump to the check;
// an error has no source location and reads like a diagnostic without one.
class ostream_listener {
    detail::record_output out;

    void line(std::string const& text) const { out.write(text + '\n'); }
    static std::string field(char const* text) { return detail::one_line(detail::printable(text)); }
    static std::string field(std::string const& text) { return detail::one_line(text); }

public:
    ostream_listener() : out(std::cout) {}
    explicit ostream_listener(std::ostream& o) : out(o) {}

    void begin(suite const& t, char const* info)
    {
        line("begin " + field(info) + " (" + std::to_string(t.size()) + (t.size() == 1 ? " test)" : " tests)"));
    }

    void end(suite const&, char const* info) { line("end " + field(info)); }

    void start(test const& t) { line("start " + field(t.name())); }

    void success(test const& t, char const* msg) { line("success " + field(t.name()) + ": " + field(msg)); }

    void failure(test const& t, test_failure const& e)
    {
        line(field(e.filename) + ':' + std::to_string(e.lineno) + ": failure: " + field(t.name()) + ": " +
             field(e.reason));
    }

    void error(test const& t, char const* what) { line("error: " + field(t.name()) + ": " + field(what)); }
};

} // namespace tavo

#endif
