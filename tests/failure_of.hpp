// The failure a check throws, for tests that look at its fields.
#ifndef TAVO_TESTS_FAILURE_OF_HPP
#define TAVO_TESTS_FAILURE_OF_HPP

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

#endif
