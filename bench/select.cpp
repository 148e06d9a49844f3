// A suite of BENCH_N passing tests behind the command line, for timing listing and selection:
//   select --list                       every name
//   select --run group7/test700 ...     one test found by its exact name, and run
//   select --filter 'group7*' ...       tests found by a pattern, and run
#include <cstdlib>
#include <string>

#include <tavo/tavo_main.hpp>

namespace {
int counter = 0;
void passes() { TAVO_CHECK(++counter > 0); }
} // namespace

int main(int argc, char** argv)
{
    char const* n_text = std::getenv("BENCH_N");
    long const n = n_text != nullptr ? std::strtol(n_text, nullptr, 10) : 100000;
    tavo::suite s;
    s.reserve(static_cast<std::size_t>(n));
    for (long i = 0; i < n; ++i)
        s.emplace_back(&passes, "group" + std::to_string(i / 100) + "/test" + std::to_string(i));
    return tavo::main(argc, argv, s, "Select");
}
