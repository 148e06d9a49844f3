// The suite of tavo_suite.cpp written for Catch2 2.13, whose reports and listings tavo's must
// match in structure and format.
#define CATCH_CONFIG_MAIN
#include <catch2/catch.hpp>

#include <csignal>
#include <iostream>
#include <stdexcept>

TEST_CASE("passes", "[fast]")
{
    int const a = 1;
    CHECK(a == 1);
}
TEST_CASE("fails twice", "[slow][io]")
{
    int const a = 1, b = 2;
    CHECK(a == b);
    CHECK(a + 2 == b);
}
TEST_CASE("prints and fails")
{
    std::cout << "to standard output\n";
    std::cerr << "to standard error\n";
    CHECK(1 == 2);
}
TEST_CASE("prints and passes", "[fast]") { std::cout << "only to standard output\n"; }
TEST_CASE("throws", "[io]") { throw std::runtime_error("boom"); }
TEST_CASE("has sections", "[sections]")
{
    SECTION("fails") { CHECK(1 == 2); }
    SECTION("passes") { CHECK(true); }
}
TEST_CASE("crashes") { std::raise(SIGSEGV); }
