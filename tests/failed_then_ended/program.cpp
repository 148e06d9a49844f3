// Tests that fail a soft check and then end their process before their outcome: by a crash, an
// exit, a hang, or with the check failing on a thread of their own; run by check.sh, which tells
// what their records say.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include <tavo/tavo_checks.hpp>
#include <tavo/tavo_main.hpp>
#include <tavo/tavo_section.hpp>

TAVO_TEST(failsThenCrashes)
{
    TAVO_CHECK(1 + 1 == 2);
    TAVO_EXPECT_EQUAL(2 * 2, 5);
    TAVO_EXPECT(false);
    std::raise(SIGSEGV);
}

TAVO_TEST(failsThenExits)
{
    TAVO_SECTION("one step")
    {
        TAVO_EXPECT_EQUAL(1, 2);
        std::_Exit(3);
    }
}

TAVO_TEST(failsThenHangs)
{
    TAVO_EXPECT(0 > 1);
    std::this_thread::sleep_for(std::chrono::seconds(30));
}

TAVO_TEST(failsOnAThreadThenAborts)
{
    std::thread([] { TAVO_EXPECT(2 < 1); }).join();
    std::abort();
}

TAVO_TEST(passes) { TAVO_CHECK(true); }

TAVO_MAIN("Failed then ended")
