// Tests alone: main comes from //:tavo_main, which runs them under tavo's command line.
#include <tavo/tavo_compare.hpp>
#include <tavo/tavo_registry.hpp>

TAVO_TEST(addsUp, "[arithmetic]") { TAVO_CHECK_EQUAL(2 + 2, 4); }
TAVO_TEST_NAMED(orders, "orders 1 before 2") { TAVO_CHECK_LESS(1, 2); }
