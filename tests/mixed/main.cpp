// The umbrella header's way, as the string program uses it, in the same program as light sources:
// checks fail the same way whichever header their source included.
#include <tavo/ide_listener.hpp>
#include <tavo/tavo.hpp>
#include <tavo/tavo_runner.hpp>

namespace {
void heavyFails() { TAVO_CHECK(sizeof(char) == 2); }

enum class colour : char { red = 'r', green = 'g' };
void heavyValuesFail()
{
    TAVO_CHECK_LESS(-1, 0U);
    TAVO_EXPECT_EQUAL('a', '\n');
    TAVO_EXPECT_LESS(colour::green, colour::green);
    TAVO_EXPECT_EQUAL(0.1 + 0.2, 0.3);
    TAVO_EXPECT_NOT_EQUAL(true, 1 == 1);
    TAVO_CHECK_GREATER(-1, 0U);
    TAVO_CHECK(false); // not reached
}
} // namespace

int main()
{
    tavo::suite s = tavo::registered();
    s.push_back(TAVO(heavyFails));
    s.push_back(TAVO(heavyValuesFail));
    tavo::ide_listener lis;
    tavo::makeRunner(lis)(s, "Mixed");
    return 0;
}
