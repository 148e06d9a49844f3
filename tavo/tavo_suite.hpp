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

// What a suite holds for a row of a table: small enough for the callable's own storage, and
// copyable whatever the table's body captured.
struct table_row {
    registration const* r;
    void operator()() const { r->run_row(r->table, r->row); }
};

} // namespace detail

// Every test defined with TAVO_TEST, TAVO_TEST_NAMED or a table in the program, in order of
// registration. Call it once static initialisation is over, from main or later.
inline suite registered()
{
    suite s;
    for (registration const* r = registration::first(); r != nullptr; r = r->next) {
        if (r->fn != nullptr)
            add(s, r->fn, r->name);
        else
            s.emplace_back(detail::table_row{r}, r->name);
    }
    return s;
}

} // namespace tavo

// Appends a function registered under its own identifier: the cheap form of push_back(TAVO(fn)).
#define TAVO_ADD(s, fn) ::tavo::add((s), &(fn), #fn)

#endif
