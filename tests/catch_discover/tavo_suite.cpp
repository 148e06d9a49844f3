// The suite of catch2_suite.cpp written for tavo: its Catch2 spellings must give the same reports
// and listings in structure and format.
#include <csignal>
#include <iostream>
#include <stdexcept>

#include <tavo/tavo_checks.hpp>
#include <tavo/tavo_main.hpp>

TAVO_CASE("passes", "[fast]")
{
    int const a = 1;
    TAVO_EXPECT(a == 1);
}
TAVO_CASE("fails twice", "[slow][io]")
{
    int const a = 1, b = 2;
    TAVO_EXPECT(a == b);
    TAVO_EXPECT(a + 2 == b);
}
TAVO_CASE("prints and fails")
{
    std::cout << "to standard output\n";
    std::cerr << "to standard error\n";
    TAVO_EXPECT(1 == 2);
}
TAVO_CASE("prints and passes", "[fast]") { std::cout << "only to standard output\n"; }
TAVO_CASE("throws", "[io]") { throw std::runtime_error("boom"); }
TAVO_CASE("has sections", "[sections]")
{
    TAVO_SECTION("fails") { TAVO_EXPECT(1 == 2); }
    TAVO_SECTION("passes") { TAVO_EXPECT(true); }
}
TAVO_CASE("crashes") { std::raise(SIGSEGV); }

TAVO_MAIN("Same suite")
