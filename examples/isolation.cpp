// Tests that do what no test should: crash, exit, hang. With --isolate each runs in a child process
// and ends as an error of its own, while the run goes on:
//   ./example_isolation --isolate --timeout 2
// Without --isolate the first crash would end the whole run, and the report with it.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <thread>

#include <tavo/tavo_checks.hpp>
#include <tavo/tavo_main.hpp>

TAVO_TEST(printsAndPasses) { std::cout << "written by the test, no line end"; }

TAVO_TEST(printsAndFails)
{
    std::printf("written with printf\n");
    TAVO_CHECK_EQUAL(2 + 2, 5);
}

TAVO_TEST(aborts) { std::abort(); } // as a failed assert() does

TAVO_TEST(crashes) { std::raise(SIGSEGV); } // as a stray pointer would

TAVO_TEST(exits) { std::exit(3); } // as a library that gives up might

TAVO_TEST(hangs) // as a lost wake-up would
{
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}

TAVO_TEST(stillRuns) { TAVO_CHECK(1 + 1 == 2); }

TAVO_MAIN("Misbehaving tests")
