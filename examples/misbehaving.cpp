// Tests that misbehave in every way a test can, each run alone (--run NAME) by the checks in
// examples/CMakeLists.txt: whatever a test does, the report ends complete and the run fails.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <thread>

#include <tavo/tavo_checks.hpp>
#include <tavo/tavo_main.hpp>

TAVO_TEST(passes) { TAVO_CHECK(1 + 1 == 2); }

// Leaves a line unfinished on both channels, which the next record must not be glued to.
TAVO_TEST(chatty)
{
    std::cout << "working...";
    std::printf("still working...");
    std::cerr << "a warning";
}

TAVO_TEST(segfaults) { std::raise(SIGSEGV); }
TAVO_TEST(aborts) { std::abort(); }
TAVO_TEST(dividesByZero) { std::raise(SIGFPE); }
TAVO_TEST(exits) { std::exit(0); }
TAVO_TEST(quickExits) { std::quick_exit(0); }

namespace {
volatile int depth_limit = 1 << 30; // far beyond any stack, and unknown to the compiler

// Deep enough to overflow any stack; the volatile frame keeps the compiler from making it a loop.
int recurse(int depth)
{
    if (depth > depth_limit)
        return 0;
    volatile char frame[256] = {};
    frame[0] = static_cast<char>(depth);
    return recurse(depth + 1) + frame[0];
}
} // namespace
TAVO_TEST(overflowsTheStack) { std::printf("%d", recurse(0)); }

TAVO_TEST(hangs)
{
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}

TAVO_MAIN("Misbehaving")
