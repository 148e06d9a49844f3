// Tests defined with nothing but the registry: no strings, no exceptions in sight.
#include <tavo/tavo_registry.hpp>

TAVO_TEST(lightPasses) { TAVO_CHECK(2 + 2 == 4); }
TAVO_TEST(lightFails) { TAVO_CHECK(2 + 2 == 5); }
