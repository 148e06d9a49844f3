// Tests whose program does something after the last of them, in its static destructors: a soft
// check that fails there, on the destructor's own thread or on one a test started, and words
// written to standard output and error; run by check.sh, which tells what the run reports.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <tavo/tavo_checks.hpp>
#include <tavo/tavo_main.hpp>

namespace {
// What the program does at its end: TAVO_LATE, one of "check", "thread", "joined", "words",
// "leak" (or unset, nothing). Only in a process that ran a test, so the supervisor's own end does nothing.
bool ran_a_test = false;
std::atomic<bool> ending{false};

bool late(char const* what)
{
    char const* const chosen = std::getenv("TAVO_LATE");
    return ran_a_test && chosen != nullptr && std::strcmp(chosen, what) == 0;
}

struct at_the_end {
    std::thread waiting; // started by a test, fails its check once the program ends
    at_the_end() = default;
    at_the_end(at_the_end const&) = delete;
    at_the_end& operator=(at_the_end const&) = delete;
    ~at_the_end()
    {
        if (late("check"))
            TAVO_EXPECT(false);
        if (late("thread")) {
            // Started here: a process with threads when its tests begin runs them in process.
            std::thread t([] { TAVO_EXPECT(1 + 1 == 3); });
            t.join();
        }
        if (waiting.joinable()) {
            ending = true;
            waiting.join();
        }
        if (late("words")) {
            std::fputs("late words\n", stdout);
            std::fputs("late words\n", stderr);
        }
    }
} the_end;
} // namespace

TAVO_TEST(passes)
{
    ran_a_test = true;
    if (late("joined") && !the_end.waiting.joinable())
        the_end.waiting = std::thread([] {
            while (!ending)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            TAVO_EXPECT(2 * 2 == 5);
        });
    TAVO_CHECK(true);
}

// A block nothing points to once the test returns: LeakSanitizer tells it at the worker's exit.
int* volatile kept = nullptr;

TAVO_TEST(passesToo)
{
    ran_a_test = true;
    if (late("leak")) {
        kept = new int[16];
        kept = nullptr;
    }
    TAVO_CHECK(true);
}

TAVO_TEST(passesLast)
{
    ran_a_test = true;
    TAVO_CHECK(true);
}

TAVO_MAIN("At the end")
