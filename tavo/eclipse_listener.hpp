// eclipse_listener: the line protocol an IDE's test-result view reads live from standard output.
#ifndef TAVO_ECLIPSE_LISTENER_HPP
#define TAVO_ECLIPSE_LISTENER_HPP

#include <iostream>
#include <string>

#include "ide_stream_listener.hpp"
#include "ostream_listener.hpp"

namespace tavo {

// Holds nothing, so every copy a runner makes writes to the one standard output; the records
// themselves are ide_stream_listener's.
class eclipse_listener {
public:
    eclipse_listener() = default;

    void begin(suite const& t, char const* info) { ide_stream_listener(std::cout).begin(t, info); }
    void end(suite const& t, char const* info) { ide_stream_listener(std::cout).end(t, info); }
    void start(test const& t) { ide_stream_listener(std::cout).start(t); }
    void success(test const& t, char const* msg) { ide_stream_listener(std::cout).success(t, msg); }
    void failure(test const& t, test_failure const& e) { ide_stream_listener(std::cout).failure(t, e); }
    void error(test const& t, char const* what) { ide_stream_listener(std::cout).error(t, what); }

    // The view splits outcome records at blanks, so a blank inside a name would cut it short.
    struct blankToUnderscore {
        char operator()(char in) const { return in == ' ' ? '_' : in; }
    };

protected:
    std::string maskBlanks(std::string const& in) const { return ide_stream_listener::masked(in); }
};

} // namespace tavo

#endif
