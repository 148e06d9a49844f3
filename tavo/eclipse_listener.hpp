// eclipse_listener: the line protocol an IDE's test-result view reads live from standard output.
#ifndef TAVO_ECLIPSE_LISTENER_HPP
#define TAVO_ECLIPSE_LISTENER_HPP

#include <iostream>
#include <string>

#include "ostream_listener.hpp"

namespace tavo {

// Each record is framed as newline+flush, record line, newline+flush: the leading newline ends
// any text a test wrote without one, so every record starts a line, and the flushes let the IDE
// show each event as it happens. Names are copied and masked before the first character goes
// out, so a failed allocation never leaves half a record.
class eclipse_listener {
public:
    eclipse_listener() = default;

    void begin(suite const& t, char const* info)
    {
        suite::size_type const count = t.size();
        std::cout << std::endl << "#beginning " << detail::printable(info) << ' ' << count << std::endl;
    }

    void end(suite const&, char const* info)
    {
        std::cout << std::endl << "#ending " << detail::printable(info) << std::endl;
    }

    void start(test const& t)
    {
        std::string const name = t.name();
        std::cout << std::endl << "#starting " << name << std::endl;
    }

    void success(test const& t, char const* msg)
    {
        std::string const name = maskBlanks(t.name());
        std::cout << std::endl << "#success " << name << ' ' << detail::printable(msg) << std::endl;
    }

    void failure(test const& t, test_failure const& e)
    {
        std::string const name = maskBlanks(t.name());
        std::cout << std::endl
                  << "#failure " << name << ' ' << e.filename << ':' << e.lineno << ' ' << e.reason << std::endl;
    }

    void error(test const& t, char const* what)
    {
        std::string const name = maskBlanks(t.name());
        std::cout << std::endl << "#error " << name << ' ' << detail::printable(what) << std::endl;
    }

    // The view splits outcome records at blanks, so a blank inside a name would cut it short.
    struct blankToUnderscore {
        char operator()(char in) const { return in == ' ' ? '_' : in; }
    };

protected:
    std::string maskBlanks(std::string const& in) const
    {
        std::string result;
        result.reserve(in.size());
        blankToUnderscore const mask;
        for (char c : in)
            result += mask(c);
        return result;
    }
};

} // namespace tavo

#endif
