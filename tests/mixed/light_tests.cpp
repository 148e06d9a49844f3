// Tests defined with nothing but the registry and the comparisons of plain values: no strings,
// no exceptions, no standard header in sight.
#include <tavo/tavo_compare.hpp>
#include <tavo/tavo_registry.hpp>

TAVO_TEST(lightPasses) { TAVO_CHECK(2 + 2 == 4); }
TAVO_TEST(lightFails) { TAVO_CHECK(2 + 2 == 5); }

// The same values as heavyValuesFail in the other source: the texts must match.
enum class colour : char { red = 'r', green = 'g' };
TAVO_TEST(lightValuesFail)
{
    TAVO_CHECK_LESS(-1, 0U);
    TAVO_EXPECT_EQUAL('a', '\n');
    TAVO_EXPECT_LESS(colour::green, colour::green);
    TAVO_EXPECT_EQUAL(0.1 + 0.2, 0.3);
    TAVO_EXPECT_NOT_EQUAL(true, 1 == 1);
    TAVO_CHECK_GREATER(-1, 0U);
    TAVO_CHECK(false); // not reached
}
