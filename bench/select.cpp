// A suite of BENCH_N passing tests behind the command line, for timing listing and selection:
//   select --list                       every name
//   select --run group7/test700 ...     one test found by its exact name, and run
//   select --filter 'group7*' ...       tests found by a pattern, and run
// With BENCH_SPIN_MS each test computes for that many milliseconds of its thread's time; with
// BENCH_HOLD_MB the first test allocates that much, touches it and keeps it; with BENCH_PRINT_MB
// the first test prints that much.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <tavo/tavo_main.hpp>

namespace {
int counter = 0;
long spin_ms = 0;
std::size_t hold_mb = 0;

double thread_seconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void passes()
{
    if (spin_ms > 0) {
        double const until = thread_seconds() + static_cast<double>(spin_ms) * 1e-3;
        volatile unsigned long work = 0;
        while (thread_seconds() < until)
            for (int i = 0; i < 1000; ++i)
                work = work + static_cast<unsigned long>(i);
    }
    TAVO_CHECK(++counter > 0);
}

std::size_t print_mb = 0;

void first()
{
    static std::vector<char> held;
    held.assign(hold_mb << 20, 1);
    std::string const line(1023, 'x');
    for (std::size_t i = 0; i < (print_mb << 10); ++i)
        std::printf("%s\n", line.c_str());
    passes();
}

long number(char const* name, long otherwise)
{
    char const* text = std::getenv(name);
    return text != nullptr ? std::strtol(text, nullptr, 10) : otherwise;
}
} // namespace

int main(int argc, char** argv)
{
    long const n = number("BENCH_N", 100000);
    spin_ms = number("BENCH_SPIN_MS", 0);
    hold_mb = static_cast<std::size_t>(number("BENCH_HOLD_MB", 0));
    print_mb = static_cast<std::size_t>(number("BENCH_PRINT_MB", 0));
    tavo::suite s;
    s.reserve(static_cast<std::size_t>(n));
    for (long i = 0; i < n; ++i)
        s.emplace_back(i == 0 ? &first : &passes, "group" + std::to_string(i / 100) + "/test" + std::to_string(i));
    return tavo::main(argc, argv, s, "Select");
}
