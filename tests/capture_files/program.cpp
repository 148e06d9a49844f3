// Tests whose output is hard to keep: one that writes more than its capture file can hold, and
// one that leaves a process behind which writes after the test has ended; run by check.sh, which
// tells what the run reports.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include <unistd.h>

#include <tavo/tavo_checks.hpp>
#include <tavo/tavo_main.hpp>

// Where its standard output goes: a capture file, in the directory TMPDIR names.
TAVO_TEST(namesItsOutput)
{
    char path[4096] = {};
    ssize_t const n = ::readlink("/proc/self/fd/1", path, sizeof path - 1);
    TAVO_CHECK(n > 0);
    std::printf("output at %s\n", path);
}

TAVO_TEST(writesAMegabyte)
{
    std::string const line(1023, 'x');
    for (int i = 0; i < 1024; ++i)
        std::printf("%s\n", line.c_str());
    TAVO_CHECK(true);
}

// The test after one whose output was lost has room for its own again.
TAVO_TEST(writesALine)
{
    std::printf("a line of its own\n");
    TAVO_CHECK(true);
}

// The child outlives the test and writes into what was the test's standard output; a grandchild
// whose parent ends at once (a daemon's double fork) does the same.
TAVO_TEST(leavesAWriter)
{
    std::fflush(nullptr);
    if (::fork() == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        (void)!::write(1, "late\n", 5);
        ::_exit(0);
    }
    TAVO_CHECK(true);
}

TAVO_TEST(leavesADaemon)
{
    std::fflush(nullptr);
    if (::fork() == 0) {
        if (::fork() == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            (void)!::write(1, "later\n", 6);
        }
        ::_exit(0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // the first child has ended
    TAVO_CHECK(true);
}

TAVO_TEST(writesItsOwn)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::printf("mine\n");
    TAVO_CHECK(true);
}

TAVO_MAIN("Capture files")
