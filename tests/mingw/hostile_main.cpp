// A tavo::main program whose tests misbehave in the ways a Windows program can, each followed by
// one that passes: the checks in check_hostile.sh run it under Wine and read its reports.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <thread>

#include <tavo/tavo_checks.hpp>
#include <tavo/tavo_main.hpp>

#include <process.h>
#include <windows.h>

namespace {
volatile int zero = 0;
int* volatile nowhere = nullptr;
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

TAVO_TEST(first) { TAVO_CHECK(1 + 1 == 2); }
TAVO_TEST(fails)
{
    std::cout << "out of fails\n";
    std::printf("printf of fails\n");
    std::cerr << "err of fails\n";
    TAVO_CHECK_EQUAL(2, 1 + 2);
}
TAVO_TEST(afterFails) { TAVO_CHECK(true); }
TAVO_TEST(throws) { throw std::runtime_error("thrown on purpose"); }
TAVO_TEST(afterThrows) { TAVO_CHECK(true); }
TAVO_TEST(crashes)
{
    std::cout << "about to crash\n";
    *nowhere = 1;
}
TAVO_TEST(afterCrashes) { TAVO_CHECK(true); }
[[noreturn]] TAVO_TEST(aborts) { std::abort(); }
TAVO_TEST(afterAborts) { TAVO_CHECK(true); }
[[noreturn]] TAVO_TEST(exits) { std::exit(3); }
TAVO_TEST(afterExits) { TAVO_CHECK(true); }
[[noreturn]] TAVO_TEST(hangs)
{
    for (;;)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
}
TAVO_TEST(afterHangs) { TAVO_CHECK(true); }
TAVO_TEST(dividesByZero) { std::printf("%d\n", 7 / zero); }
TAVO_TEST(afterDivides) { TAVO_CHECK(true); }
TAVO_TEST(overflowsTheStack) { std::printf("%d\n", recurse(0)); }
TAVO_TEST(afterOverflow) { TAVO_CHECK(true); }
TAVO_TEST(executesIllegal) { __builtin_trap(); }
TAVO_TEST(afterIllegal) { TAVO_CHECK(true); }

// Starts a copy of this program that hangs, and leaves it running: the worker's job ends it.
TAVO_TEST(leavesAChild)
{
    static char self[1024];
    static_cast<void>(GetModuleFileNameA(nullptr, self, sizeof self));
    TAVO_CHECK(_spawnl(_P_NOWAIT, self, self, "--run", "hangs", "--in-process", "-r", "plain:NUL", nullptr) != -1);
}

TAVO_MAIN("hostile")
