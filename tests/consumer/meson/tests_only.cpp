// Tests alone: main comes from tavo_main_dep, the prebuilt main.
#include <tavo/tavo_checks.hpp>
#include <tavo/tavo_registry.hpp>

TAVO_CASE("runs on the prebuilt main") { TAVO_CHECK(2 * 2 == 4); }
TAVO_CASE("fails when asked to", "[fails]") { TAVO_CHECK_EQUAL(2 * 2, 5); }
