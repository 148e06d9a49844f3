// One test of BENCH_N sections, for timing how the runner finds and enters them:
//   BENCH_SHAPE=siblings  BENCH_N sections side by side in a loop, one entered on each run
//   BENCH_SHAPE=depth     BENCH_N sections each inside the one before, all entered on one run
// Every section checks that it ran once; the program fails if one ran twice or never.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <tavo/tavo_main.hpp>

namespace {
std::vector<std::string> names;
std::vector<int> ran;

void nest(std::size_t at)
{
    if (at == names.size())
        return;
    TAVO_SECTION(names[at].c_str())
    {
        ++ran[at];
        nest(at + 1);
    }
}
} // namespace

TAVO_CASE("sections")
{
    char const* const n_text = std::getenv("BENCH_N");
    char const* const shape = std::getenv("BENCH_SHAPE");
    std::size_t const n = n_text != nullptr ? std::strtoul(n_text, nullptr, 10) : 1000;
    if (names.size() != n) {
        for (std::size_t i = 0; i < n; ++i)
            names.push_back("s" + std::to_string(i));
        ran.assign(n, 0);
    }
    if (shape != nullptr && std::strcmp(shape, "depth") == 0)
        nest(0);
    else
        for (std::size_t i = 0; i < n; ++i)
            TAVO_SECTION(names[i].c_str()) { ++ran[i]; }
}

TAVO_TEST(each_section_ran_once)
{
    for (int r : ran)
        TAVO_CHECK(r == 1);
}

TAVO_MAIN("Sections")
