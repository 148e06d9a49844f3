// The failure a check throws, for tests that look at its fields.
#ifndef TAVO_TESTS_FAILURE_OF_HPP
#define TAVO_TESTS_FAILURE_OF_HPP

#include <cstddef>
#include <string>

#include <gtest/gtest.h>

#include <tavo/tavo_base.hpp>

// Runs f and hands back the failure it threw; fails the gtest if it threw none.
template <class F>
tavo::test_failure failure_of(F f)
{
    try {
        f();
    } catch (tavo::test_failure const& e) {
        return e;
    }
    ADD_FAILURE() << "no test_failure thrown";
    return {"", "", -1};
}

// What the checks recorded since the record was last emptied, taken out of it.
struct recorded_failures {
    tavo::detail::lean_vector<tavo::detail::failure> kept;
    std::size_t total = 0;

    // The failure's line as the records show it.
    std::string reason(std::size_t i) const { return tavo::detail::record_text(kept[i]); }
};

inline recorded_failures take_recorded()
{
    recorded_failures r;
    tavo::detail::failed_checks::take(r.kept, r.total);
    return r;
}

#endif
