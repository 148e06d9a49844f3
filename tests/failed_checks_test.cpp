// A failed check is never lost: whatever the test does with the throw, whichever thread checks, the
// runner reports the test as that failure, with every failed check in its one record.
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <tavo/tavo.hpp>
#include <tavo/tavo_runner.hpp>

#include "recording_listener.hpp"

namespace {

int helper_line();
void fails_in_helper();

// Runs one test, named "t", and hands back its outcome record.
std::string outcome_of(void (*body)())
{
    recording_listener lis;
    tavo::suite const s(1, tavo::test(body, "t"));
    tavo::makeRunner(lis)(s, "S");
    // A run of one test logs four entries with the outcome at index 2; the suite of two tests
    // below logs six, with outcomes at 2 and 4. Another count gives a text that no test here
    // expects.
    return lis.log->size() == 4 ? (*lis.log)[2] : "unexpected log";
}

// Taken above the #line near the end, after which __FILE__ reads helper.cpp.
std::string const here = __FILE__;
// These are not locals because outcome_of takes a plain function pointer, and only a lambda
// without captures converts to one. The body sets them during the run, so the expected text must
// be built after outcome_of returns.
int line_a = 0;
int line_b = 0;

TEST(FailedChecks, SwallowedThrowStillFails)
{
    std::string const outcome = outcome_of([] {
        try {
            // __LINE__ + 1 names the next line, so this assignment must stay directly above its
            // check.
            line_a = __LINE__ + 1;
            TAVO_CHECK(1 == 2);
        } catch (...) { // NOLINT(bugprone-empty-catch): an event loop that swallows everything
        }
    });
    EXPECT_EQ(outcome, "failure t " + here + ":" + std::to_string(line_a) + " 1 == 2");
}

TEST(FailedChecks, UnfetchedFutureStillFails)
{
    std::string const outcome = outcome_of([] {
        line_a = __LINE__ + 1;
        // The throw is stored in the future and would come out only at get(), which is never
        // called. wait() rethrows nothing but makes sure the check has run before the body
        // returns.
        auto lost = std::async(std::launch::async, [] { TAVO_CHECK_EQUAL(1, 2); });
        lost.wait();
    });
    EXPECT_EQ(outcome, "failure t " + here + ":" + std::to_string(line_a) + " TAVO_CHECK_EQUAL(1, 2): 1 vs 2");
}

TEST(FailedChecks, SoftFailuresMakeOneRecordAtTheFirst)
{
    std::string const outcome = outcome_of([] {
        line_a = __LINE__ + 1;
        TAVO_EXPECT_EQUAL(1, 2);
        TAVO_EXPECT(3 > 4);
        line_b = __LINE__ + 1;
        TAVO_EXPECT_LESS(5, 4);
    });
    EXPECT_EQ(outcome, "failure t " + here + ":" + std::to_string(line_a) + " TAVO_EXPECT_EQUAL(1, 2): 1 vs 2 | line " +
                           std::to_string(line_a + 1) + ": TAVO_EXPECT(3 > 4): 3 > 4 | line " + std::to_string(line_b) +
                           ": TAVO_EXPECT_LESS(5, 4): 5 vs 4");
}

TEST(FailedChecks, SoftThenFatalKeepsBoth)
{
    std::string const outcome = outcome_of([] {
        line_a = __LINE__ + 1;
        TAVO_EXPECT(false);
        TAVO_CHECK_EQUAL(1, 2);
        TAVO_EXPECT(true != true); // not reached
    });
    EXPECT_EQ(outcome, "failure t " + here + ":" + std::to_string(line_a) + " TAVO_EXPECT(false): false | line " +
                           std::to_string(line_a + 1) + ": TAVO_CHECK_EQUAL(1, 2): 1 vs 2");
}

TEST(FailedChecks, FailureThrownByHandComesLast)
{
    std::string const outcome = outcome_of([] {
        line_a = __LINE__ + 1;
        TAVO_EXPECT(false);
        throw tavo::test_failure("by hand", "hand.cpp", 3);
    });
    EXPECT_EQ(outcome,
              "failure t " + here + ":" + std::to_string(line_a) + " TAVO_EXPECT(false): false | hand.cpp:3: by hand");
}

TEST(FailedChecks, AnErrorAfterFailedChecksNamesThem)
{
    std::string const outcome = outcome_of([] {
        line_a = __LINE__ + 1;
        TAVO_EXPECT(false);
        throw std::runtime_error("disk full");
    });
    EXPECT_EQ(outcome, "error t disk full | after failed checks: " + here + ":" + std::to_string(line_a) +
                           ": TAVO_EXPECT(false): false");
}

TEST(FailedChecks, ChecksInOtherFilesNameTheirFile)
{
    std::string const outcome = outcome_of([] {
        line_a = __LINE__ + 1;
        TAVO_EXPECT(false);
        fails_in_helper();
    });
    EXPECT_EQ(outcome, "failure t " + here + ":" + std::to_string(line_a) + " TAVO_EXPECT(false): false | helper.cpp:" +
                           std::to_string(helper_line()) + ": TAVO_CHECK_EQUAL(2, 3): 2 vs 3");
}

TEST(FailedChecks, OtherThreadsCountForTheRunningTest)
{
    std::string const outcome = outcome_of([] {
        std::vector<std::thread> threads;
        threads.reserve(8);
        for (int t = 0; t < 8; ++t)
            threads.emplace_back([] {
                // Eight threads with 100 failing checks each give 800 failures, since i is never
                // -1.
                for (int i = 0; i < 100; ++i)
                    TAVO_EXPECT_EQUAL(i, -1);
            });
        // Joining here keeps every check inside the run of this test's body.
        for (std::thread& t : threads)
            t.join();
    });
    // The threads interleave freely, so the values in the middle can vary; only the start and the
    // closing count are compared.
    EXPECT_EQ(outcome.rfind("failure t " + here + ":", 0), 0U) << outcome;
    std::string const tail =
        " | and " + std::to_string(800 - tavo::detail::failed_checks::kept_max) + " more failed checks";
    // On a shorter outcome the unsigned subtraction below would wrap, so the test stops here
    // instead.
    ASSERT_GE(outcome.size(), tail.size());
    EXPECT_EQ(outcome.substr(outcome.size() - tail.size()), tail);
}

TEST(FailedChecks, ALongRunOfFailuresKeepsTheFirstAndCountsTheRest)
{
    std::string const outcome = outcome_of([] {
        for (int i = 0; i < 100; ++i)
            TAVO_EXPECT_EQUAL(i, -1);
    });
    // Two lines up is the check in the loop; a line added between them would break this.
    std::string const line = std::to_string(__LINE__ - 2);
    std::string want = "failure t " + here + ":" + line + " TAVO_EXPECT_EQUAL(i, -1): 0 vs -1";
    // Starts at 1 because failure 0 is already in the text, and kept_max counts that one too.
    for (std::size_t i = 1; i < tavo::detail::failed_checks::kept_max; ++i)
        want += " | line " + line + ": TAVO_EXPECT_EQUAL(i, -1): " + std::to_string(i) + " vs -1";
    want += " | and " + std::to_string(100 - tavo::detail::failed_checks::kept_max) + " more failed checks";
    EXPECT_EQ(outcome, want);
}

TEST(FailedChecks, EachTestStartsClean)
{
    TAVO_EXPECT(false); // outside any test: must not count for the first one
    recording_listener lis;
    tavo::suite s;
    s.push_back(tavo::test([] { TAVO_EXPECT(false); }, "fails"));
    s.push_back(tavo::test([] {}, "passes"));
    EXPECT_FALSE(tavo::makeRunner(lis)(s, "S"));
    ASSERT_EQ(lis.log->size(), 6U);
    EXPECT_EQ((*lis.log)[2].rfind("failure fails ", 0), 0U);
    EXPECT_EQ((*lis.log)[4], "success passes OK");
}

} // namespace

// A check in a source of its own, as a shared helper would be.
#line 1 "helper.cpp"
namespace {
// The #line numbers the line after it 1, so the namespace opens on 1, this function stands on 2
// and the failing check on 3.
int helper_line() { return 3; }
void fails_in_helper() { TAVO_CHECK_EQUAL(2, 3); }
} // namespace
