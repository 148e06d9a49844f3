// eclipse_listener: the line protocol an IDE's test-result view reads live from standard output.
#ifndef TAVO_ECLIPSE_LISTENER_HPP
#define TAVO_ECLIPSE_LISTENER_HPP

#include <iostream>
#include <string>

#include "detail/text.hpp"
#include "ide_stream_listener.hpp"
#include "ostream_listener.hpp"

namespace tavo {

// The records of ide_stream_listener on standard output. It keeps where std::cout wrote when the
// listener was made, so every copy a runner makes writes there, whatever a test does to std::cout.
class eclipse_listener {
    ide_stream_listener records{std::cout};

public:
    eclipse_listener() = default;

    void begin(suite const& t, char const* info) { records.begin(t, info); }
    void end(suite const& t, char const* info) { records.end(t, info); }
    void start(test const& t) { records.start(t); }
    void success(test const& t, char const* msg) { records.success(t, msg); }
    void failure(test const& t, test_failure const& e) { records.failure(t, e); }
    void error(test const& t, char const* what) { records.error(t, what); }
    template <class Words>
    void prepare_last_words(test const& t, Words& w)
    {
        records.prepare_last_words(t, w);
    }

    // The view splits outcome records at blanks, so a blank inside a name would cut it short.
    struct blankToUnderscore {
        char operator()(char in) const { return detail::blank_to_underscore(in); }
    };

protected:
    std::string maskBlanks(std::string const& in) const { return detail::blanks_masked(in); }
};

} // namespace tavo

#endif
