// ide_stream_listener: the IDE's line protocol written to any stream, e.g. a file beside the run.
#ifndef TAVO_IDE_STREAM_LISTENER_HPP
#define TAVO_IDE_STREAM_LISTENER_HPP

#include <ostream>
#include <string>

#include "tavo_listener.hpp"

namespace tavo {

// Each record is framed as newline+flush, record line, newline+flush: the leading newline ends
// any text a test wrote without one, so every record starts a line, and the flushes let the IDE
// show each event as it happens. Names are copied and masked before the first character goes
// out, so a failed allocation never leaves half a record.
class ide_stream_listener {
    std::ostream* out;

public:
    explicit ide_stream_listener(std::ostream& o) : out(&o) {}

    void begin(suite const& t, char const* info)
    {
        suite::size_type const count = t.size();
        *out << std::endl << "#beginning " << detail::printable(info) << ' ' << count << std::endl;
    }

    void end(suite const&, char const* info)
    {
        *out << std::endl << "#ending " << detail::printable(info) << std::endl;
    }

    void start(test const& t)
    {
        std::string const name = t.name();
        *out << std::endl << "#starting " << name << std::endl;
    }

    void success(test const& t, char const* msg)
    {
        std::string const name = masked(t.name());
        *out << std::endl << "#success " << name << ' ' << detail::printable(msg) << std::endl;
    }

    void failure(test const& t, test_failure const& e)
    {
        std::string const name = masked(t.name());
        *out << std::endl
             << "#failure " << name << ' ' << e.filename << ':' << e.lineno << ' ' << e.reason << std::endl;
    }

    void error(test const& t, char const* what)
    {
        std::string const name = masked(t.name());
        *out << std::endl << "#error " << name << ' ' << detail::printable(what) << std::endl;
    }

    // The view splits outcome records at blanks, so a blank inside a name would cut it short.
    static std::string masked(std::string const& in)
    {
        std::string result;
        result.reserve(in.size());
        for (char c : in)
            result += c == ' ' ? '_' : c;
        return result;
    }
};

} // namespace tavo

#endif
