// Death checks that pass and fail, built for Linux and for Windows: check_death.sh compares the two
// programs' reports, which must be the same, supervised and in process.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <tavo/tavo_checks.hpp>
#include <tavo/tavo_death.hpp>
#include <tavo/tavo_main.hpp>

namespace {
int* volatile nowhere = nullptr;
int counted = 0;
} // namespace

TAVO_TEST(exitsAsWanted) { TAVO_CHECK_EXITS(std::exit(3), 3); }
TAVO_TEST(exitsOtherwise) { TAVO_CHECK_EXITS(std::exit(4), 3); }
TAVO_TEST(crashesAsWanted) { TAVO_CHECK_CRASHES(*nowhere = 1, SIGSEGV); }
TAVO_TEST(abortsAsWanted) { TAVO_CHECK_CRASHES(std::abort(), SIGABRT); }
TAVO_TEST(abortsNotSegfaults) { TAVO_CHECK_CRASHES(std::abort(), SIGSEGV); }
TAVO_TEST(exitsNotCrashes) { TAVO_CHECK_CRASHES(std::exit(0), SIGSEGV); }
TAVO_TEST(returns) { TAVO_CHECK_EXITS(static_cast<void>(counted), 0); }
TAVO_TEST(throws) { TAVO_CHECK_EXITS(throw std::runtime_error("thrown in the statement"), 1); }
TAVO_TEST(saysWhyOnStandardError)
{
    TAVO_CHECK_EXITS(
        {
            std::fputs("last words\n", stderr);
            std::exit(5);
        },
        6);
}
// The second check's statement runs where the test got to it, after the first check and the code
// between them.
TAVO_TEST(reachesTheSecondCheck)
{
    TAVO_CHECK_EXITS(std::exit(1), 1);
    ++counted;
    TAVO_CHECK_EXITS(std::exit(counted == 1 ? 7 : 8), 7);
    TAVO_EXPECT_CRASHES(std::abort(), SIGABRT);
    TAVO_CHECK_EQUAL(counted, 1);
}
TAVO_TEST(failsInsideTheStatement)
{
    TAVO_EXPECT_EXITS(
        {
            TAVO_EXPECT(1 == 2);
            std::exit(0);
        },
        0);
}
TAVO_TEST(diesSaying)
{
    TAVO_CHECK_DEATH(
        {
            std::fputs("dying\n", stderr);
            std::exit(2);
        },
        "dy.ng");
    TAVO_EXPECT_DEATH(
        {
            std::fputs("dying\n", stderr);
            std::exit(2);
        },
        "alive");
}
TAVO_TEST(passesAfterThem) { TAVO_CHECK(true); }

TAVO_MAIN("death")
