// The listener contract, stated once, and null_listener, which fulfils it with nothing behind it.
#ifndef TAVO_TAVO_LISTENER_HPP
#define TAVO_TAVO_LISTENER_HPP

#include <string>
#include <type_traits>
#include <utility>

#include "tavo_base.hpp"
#include "tavo_suite.hpp"

namespace tavo {

// A listener is any copyable type with the six operations a runner calls, bound at compile time:
//   void begin(suite const&, char const* name)       once, before the first test
//   void start(test const&)                          as each test starts
//   void success(test const&, char const* message)   the test returned ("OK")
//   void failure(test const&, test_failure const&)   a check failed
//   void error(test const&, char const* text)        anything else ended it; the text may be null
//   void end(suite const&, char const* name)         once, after the last test
// Texts and the failure are lent for the call only. Two operations more are optional:
//   void skipped(test const&, char const* why)       the test skipped itself (TAVO_SKIP); a
//                                                    listener without it gets a success whose
//                                                    message is "skipped: " and the reason
//   template <class Words> void prepare_last_words(test const&, Words& words)
// the latter called just after `start` under the crash guard, where the listener leaves in
// `words` (a detail::last_words) the records to write should the process end during this test.
// Every wrapper (the crash guard's, the output capture's, the run-time fan-out) reaches them
// through detail::report_skipped and detail::prepare_last_words alone, so each works on any
// listener, with the operations or without.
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

class last_words;

template <class Listener, class = void>
struct offers_last_words : std::false_type {
};
template <class Listener>
struct offers_last_words<Listener, decltype(std::declval<Listener&>().prepare_last_words(
                                       std::declval<test const&>(), std::declval<last_words&>()))> : std::true_type {
};

template <class Listener, class = void>
struct offers_skipped : std::false_type {
};
template <class Listener>
struct offers_skipped<Listener, decltype(std::declval<Listener&>().skipped(
                                    std::declval<test const&>(), std::declval<char const*>()))> : std::true_type {
};

template <class Listener>
void report_skipped(Listener& l, test const& t, char const* why)
{
    if constexpr (offers_skipped<Listener>::value)
        l.skipped(t, why);
    else
        l.success(t, ("skipped: " + std::string(why != nullptr ? why : "")).c_str());
}

// The optional operation where the listener has it, nothing where it has not.
template <class Listener, class Words>
void prepare_last_words(Listener& l, test const& t, Words& words)
{
    if constexpr (offers_last_words<Listener>::value)
        l.prepare_last_words(t, words);
}

} // namespace detail
} // namespace tavo

#endif
