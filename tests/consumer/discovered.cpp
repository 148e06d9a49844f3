// A program whose tests CTest learns from the program itself, through tavo_discover_tests.
#include <string>

#include <tavo/tavo_checks.hpp>
#include <tavo/tavo_main.hpp>
#include <tavo/tavo_registry.hpp>

TAVO_TEST_NAMED(adds, "adds up", "[arithmetic]") { TAVO_CHECK_EQUAL(4, 2 + 2); }
TAVO_TEST_NAMED(concatenates, "joins a;b", "[text]") { TAVO_CHECK_EQUAL(std::string("a;b"), std::string("a") + ";b"); }
TAVO_TEST_NAMED(compares, "orders [1] before [2]") { TAVO_CHECK_LESS(1, 2); }

TAVO_MAIN("Discovered Suite")
