// suite: the tests a runner runs, in the order they were appended.
#ifndef TAVO_TAVO_SUITE_HPP
#define TAVO_TAVO_SUITE_HPP

#include <vector>

#include "tavo_base.hpp"
#include "tavo_registry.hpp"
#include "tavo_test.hpp"

namespace tavo {

using suite = std::vector<test>;

// Appends a function under a name with one out-of-line call. `push_back` of a temporary test
// inlines a move and a destruction at every registration, which makes long lists of them slow to
// compile with optimisation; through here each costs the compiler a call.
TAVO_NOINLINE inline void add(suite& s, void (*fn)(), char const* name) { s.emplace_back(fn, name); }

namespace detail {

// What a suite holds for a test registered in place: small enough for the callable's own storage,
// copyable whatever a table's body captured, and the registration (name, tags, site) goes with the
// test wherever it is copied, shuffled or handed to a worker.
struct registered_test {
    registration const* r;
    void operator()() const
    {
        if (r->fn != nullptr)
            r->fn();
        else
            r->run_row(r->table, r->row);
    }
};

// The registration of a test registered in place, or null for one built by hand.
inline registration const* registration_of(test const& t)
{
    auto const* const call = t.target<registered_test>();
    return call != nullptr ? call->r : nullptr;
}

} // namespace detail

// Every test defined with TAVO_TEST, TAVO_TEST_NAMED or a table in the program, in order of
// registration. Call it once static initialisation is over, from main or later.
inline suite registered()
{
    suite s;
    for (registration const* r = registration::first(); r != nullptr; r = r->next)
        s.emplace_back(detail::registered_test{r}, r->name);
    return s;
}

} // namespace tavo

// Appends a function registered under its own identifier: the cheap form of push_back(TAVO(fn)).
#define TAVO_ADD(s, fn) ::tavo::add((s), &(fn), #fn)

#endif
