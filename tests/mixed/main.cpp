// The umbrella header's way, as the string program uses it, in the same program as light sources:
// checks fail the same way whichever header their source included.
#include <tavo/ide_listener.hpp>
#include <tavo/tavo.hpp>
#include <tavo/tavo_runner.hpp>

namespace {
void heavyFails() { TAVO_CHECK(sizeof(char) == 2); }
} // namespace

int main()
{
    tavo::suite s = tavo::registered();
    s.push_back(TAVO(heavyFails));
    tavo::ide_listener lis;
    tavo::makeRunner(lis)(s, "Mixed");
    return 0;
}
