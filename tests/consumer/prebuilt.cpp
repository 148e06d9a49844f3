// Tests only: main comes from the prebuilt tavo::main, which names the suite after the program.
#include <tavo/tavo_compare.hpp>
#include <tavo/tavo_registry.hpp>

TAVO_TEST(addsUp, "[arithmetic]") { TAVO_CHECK_EQUAL(2 + 2, 4); }
TAVO_TEST_NAMED(orders, "orders 1 before 2") { TAVO_CHECK_LESS(1, 2); }
