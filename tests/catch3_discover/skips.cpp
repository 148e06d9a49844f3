// A test that skips, beside catch_discover/program.cpp's, for the CTest runs of both Catch2
// modules: it must count as skipped, never as passed or failed.
#include <cstdio>
#include <cstdlib>

#include <tavo/tavo_registry.hpp>

TAVO_CASE("skips, as it should")
{
    if (char const* log = std::getenv("RAN_LOG"))
        if (std::FILE* f = std::fopen(log, "a")) {
            std::fprintf(f, "skips, as it should\n");
            std::fclose(f);
        }
    TAVO_SKIP("nothing to do here");
}
