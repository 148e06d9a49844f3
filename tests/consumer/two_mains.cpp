// Links the prebuilt main and defines one too: this must not link.
#include <tavo/tavo_registry.hpp>

TAVO_TEST(neverRuns) {}

int main() { return 0; }
