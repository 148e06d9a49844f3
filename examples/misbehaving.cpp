// Tests that misbehave in every way a test can, each run alone (--run NAME) by the checks in
// examples/CMakeLists.txt: whatever a test does, the report ends complete and the run fails.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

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
[[noreturn]] TAVO_TEST(aborts) { std::abort(); }
TAVO_TEST(dividesByZero) { std::raise(SIGFPE); }
[[noreturn]] TAVO_TEST(exits) { std::exit(0); }
[[noreturn]] TAVO_TEST(quickExits) { std::quick_exit(0); }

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

[[noreturn]] TAVO_TEST(hangs)
{
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}

// What code under test does to its own process, which must not reach the report.
TAVO_TEST(closesDescriptors)
{
    for (int fd = 3; fd < 1024; ++fd)
        ::close(fd);
}
[[noreturn]] TAVO_TEST(exitsQuietly) { ::_exit(0); }
TAVO_TEST(handlesItsOwnCrash)
{
    std::signal(SIGSEGV, [](int) { ::_exit(0); });
    std::raise(SIGSEGV);
}
TAVO_TEST(blocksEverySignal)
{
    std::signal(SIGSEGV, SIG_DFL);
    sigset_t all;
    sigfillset(&all);
    ::sigprocmask(SIG_BLOCK, &all, nullptr);
}
TAVO_TEST(forksAndReturns)
{
    pid_t const child = ::fork();
    if (child > 0)
        ::waitpid(child, nullptr, 0);
}
TAVO_TEST(overflowsOnAThread)
{
    std::thread t([] { std::printf("%d", recurse(0)); });
    t.join();
}
TAVO_TEST(takesStandardOutput)
{
    ::close(1);
    int const fd = ::open("/dev/null", O_WRONLY);
    static_cast<void>(fd);
}
TAVO_TEST(silencesStandardOutput) { static_cast<void>(std::freopen("/dev/null", "w", stdout)); }
TAVO_TEST(keepsTheStreamBuffer)
{
    static std::stringstream mine;
    std::cout.rdbuf(mine.rdbuf());
}
TAVO_TEST(killsItsGroup)
{
    std::signal(SIGTERM, SIG_IGN);
    ::kill(0, SIGTERM);
}
TAVO_TEST(sleepsWithSignalsBlocked)
{
    sigset_t all;
    sigfillset(&all);
    ::sigprocmask(SIG_BLOCK, &all, nullptr);
    std::this_thread::sleep_for(std::chrono::seconds(30));
}
// After the tests above: the report still goes where it should, and a crash is still caught.
TAVO_TEST(passesAfterwards) { TAVO_CHECK(true); }
TAVO_TEST(crashesAfterwards) { std::raise(SIGSEGV); }

TAVO_MAIN("Misbehaving")
