// The suite of gtest_suite.cpp written for tavo: its --gtest_output documents must be
// GoogleTest's in elements, attributes and outcomes.
#include <stdexcept>

#include <tavo/tavo_checks.hpp>
#include <tavo/tavo_main.hpp>

TAVO_CASE("Math.Adds") { TAVO_EXPECT_EQUAL(1 + 1, 2); }
TAVO_CASE("Math.Fails") { TAVO_EXPECT_EQUAL(1 + 1, 3); }
TAVO_CASE("Math.Throws") { throw std::runtime_error("boom"); }
TAVO_CASE("Math.Hidden", "[.]") {}
TAVO_CASE("Other.Skips") { TAVO_SKIP("why not"); }
TAVO_CASE("Other.Passes") {}

namespace {
struct Fixture {
    int value = 1;
};
} // namespace
TAVO_TEST_F(Fixture, "Works") { TAVO_EXPECT_EQUAL(value, 1); }
TAVO_CASE("Math.Later") {}

TAVO_MAIN("peer")
