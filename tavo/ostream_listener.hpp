// ostream_listener: a plain report for people reading a terminal or a build log.
#ifndef TAVO_OSTREAM_LISTENER_HPP
#define TAVO_OSTREAM_LISTENER_HPP

#include <iostream>
#include <ostream>

#include "tavo_listener.hpp"

namespace tavo {

// One line per event. Failures use the compiler-diagnostic form "file:line: failure: ..." so that
// terminals, editors and IDEs turn them into a jump to the check; an error has no source location
// and reads like a diagnostic without one.
class ostream_listener {
    std::ostream& out;

public:
    ostream_listener() : out(std::cout) {}
    explicit ostream_listener(std::ostream& o) : out(o) {}

    void begin(suite const& t, char const* info)
    {
        out << "begin " << detail::printable(info) << " (" << t.size() << (t.size() == 1 ? " test)" : " tests)")
            << std::endl;
    }

    void end(suite const&, char const* info) { out << "end " << detail::printable(info) << std::endl; }

    void start(test const& t)
    {
        std::string const name = t.name();
        out << "start " << name << std::endl;
    }

    void success(test const& t, char const* msg)
    {
        std::string const name = t.name();
        out << "success " << name << ": " << detail::printable(msg) << std::endl;
    }

    void failure(test const& t, test_failure const& e)
    {
        std::string const name = t.name();
        out << e.filename << ':' << e.lineno << ": failure: " << name << ": " << e.reason << std::endl;
    }

    void error(test const& t, char const* what)
    {
        std::string const name = t.name();
        out << "error: " << name << ": " << detail::printable(what) << std::endl;
    }
};

} // namespace tavo

#endif
