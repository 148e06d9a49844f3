// Tests with names the tools must pass back exactly; each writes its name to the file named by
// RAN_LOG, so the check can tell that every test ran once.
#include <cstdio>
#include <cstdlib>

#include <tavo/tavo_checks.hpp>
#include <tavo/tavo_main.hpp>

namespace {
void ran(char const* name)
{
    if (char const* log = std::getenv("RAN_LOG"))
        if (std::FILE* f = std::fopen(log, "a")) {
            std::fprintf(f, "%s\n", name);
            std::fclose(f);
        }
}
} // namespace

TAVO_CASE("plain name", "[fast]") { ran("plain name"); }
TAVO_CASE("with, a comma") { ran("with, a comma"); }
TAVO_CASE("with [brackets]") { ran("with [brackets]"); }
TAVO_CASE("back\\slash") { ran("back\\slash"); }
TAVO_CASE("semi;colon") { ran("semi;colon"); }
TAVO_CASE("\"quoted\" name") { ran("\"quoted\" name"); }
TAVO_CASE("Plain Name Too") { ran("Plain Name Too"); }
TAVO_CASE("fails, as it should", "[slow]")
{
    ran("fails, as it should");
    TAVO_CHECK(1 + 1 == 3);
}

TAVO_MAIN("Catch discovery")
