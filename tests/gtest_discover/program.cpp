// Tests with names GoogleTest's tools must pass back exactly, one failing, one skipped, two
// disabled; each writes its name to the file named by RAN_LOG, so the check can tell that every
// test ran once.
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

struct counter {
    int count = 0;
};
} // namespace

TAVO_CASE("plain name") { ran("plain name"); }
TAVO_CASE("colon: dash-star*q?") { ran("colon: dash-star*q?"); }
TAVO_CASE("semi;colon [brackets] back\\slash # hash") { ran("semi;colon [brackets] back\\slash # hash"); }
TAVO_CASE(" edges ") { ran(" edges "); }
TAVO_CASE("\"quoted\", 50% @at@ ${dollar}") { ran("\"quoted\", 50% @at@ ${dollar}"); }
TAVO_CASE("Group.AsWritten") { ran("Group.AsWritten"); }
TAVO_CASE("dots.in the.name") { ran("dots.in the.name"); }
TAVO_TEST_F(counter, "in a fixture")
{
    ran("in a fixture");
    TAVO_EXPECT(count == 0);
}
TAVO_CASE("fails, as it should")
{
    ran("fails, as it should");
    TAVO_EXPECT(1 + 1 == 3);
}
TAVO_CASE("skips")
{
    ran("skips");
    TAVO_SKIP("not here");
}
TAVO_CASE("hidden", "[.]") { ran("hidden"); }
TAVO_CASE("DISABLED_by_name") { ran("DISABLED_by_name"); }
TAVO_CASE("Group.Second") { ran("Group.Second"); }

TAVO_MAIN("GoogleTest discovery")
