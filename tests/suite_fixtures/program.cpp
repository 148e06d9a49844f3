// Fixtures with a set-up and a tear-down for all their tests, run once in each process that runs
// them; one whose set-up throws, one whose set-up fails a soft check. Run by check.sh.
#include <cstdio>
#include <stdexcept>

#include <tavo/tavo_checks.hpp>
#include <tavo/tavo_main.hpp>

struct database {
    static inline int opened = 0;
    static void set_up_suite()
    {
        ++opened;
        std::printf("set up\n");
    }
    // Fails, on purpose, in a process that ran both tests: the tear-down's failure is told too.
    static void tear_down_suite()
    {
        std::fprintf(stderr, "torn down after %d\n", opened);
        TAVO_EXPECT(opened == 2);
    }
};

struct no_server {
    static void set_up_suite() { throw std::runtime_error("no server"); }
};

struct half_ready {
    static void set_up_suite() { TAVO_EXPECT_EQUAL(1, 2); }
};

TAVO_TEST_F(database, "opens") { TAVO_CHECK(opened == 1); }
TAVO_TEST_F(database, "reads") { TAVO_CHECK(opened == 1); }
TAVO_TEST_F(no_server, "connects") { TAVO_CHECK(true); }
TAVO_TEST_F(no_server, "sends") { TAVO_CHECK(true); }
TAVO_TEST_F(half_ready, "starts") { TAVO_CHECK(true); }
TAVO_TEST_F(half_ready, "stops") { TAVO_CHECK(true); }

TAVO_MAIN("Suite fixtures")
