// null_listener: the listener contract with nothing behind it.
#ifndef TAVO_TAVO_LISTENER_HPP
#define TAVO_TAVO_LISTENER_HPP

#include "tavo_base.hpp"
#include "tavo_suite.hpp"

namespace tavo {

// The six operations a runner calls on its listener, bound at compile time; any type that offers
// them can serve. This one reports nothing, for runs that only want the result.
class null_listener {
public:
    void begin(suite const&, char const*) {}
    void end(suite const&, char const*) {}
    void start(test const&) {}
    void success(test const&, char const*) {}
    void failure(test const&, test_failure const&) {}
    void error(test const&, char const*) {}
};

namespace detail {

// A test can throw a null char const*. Inserting a null pointer into a stream is undefined and
// sets badbit in practice, which would silently drop every later record of the run.
inline char const* printable(char const* text) { return text != nullptr ? text : "(null)"; }

} // namespace detail
} // namespace tavo

#endif
