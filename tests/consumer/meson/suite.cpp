// A suite with its own main, built by Meson over tavo_dep.
#include <string>

#include <tavo/tavo_checks.hpp>
#include <tavo/tavo_main.hpp>

TAVO_CASE("adds up", "[meson]") { TAVO_CHECK_EQUAL(1 + 1, 2); }
TAVO_CASE("joins texts") { TAVO_CHECK_EQUAL(std::string("me") + "son", "meson"); }

TAVO_MAIN("Meson Suite")
