/*
 * Drives a runner over small suites and checks the calls its listener gets, the result it returns
 * and whether the test bodies ran. The recording listener writes into a log shared among its
 * copies, so a test can read the log through the original although the runner reports to a copy.
 * The global body_calls tells a test that was run from one merely reported, and the fixture clears
 * it before each test. Listeners that throw from their own calls show which exceptions become a
 * test's error and which leave the run.
 */
#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <tavo/tavo.hpp>
#include <tavo/tavo_listener.hpp>
#include <tavo/tavo_runner.hpp>

#include "recording_listener.hpp"

namespace {

// Raised by passes alone; fails throws without touching it.
int body_calls = 0;
void passes() { ++body_calls; }
void fails() { throw tavo::test_failure("x == 1", "f.cpp", 9); }

// Hands back from what() exactly the pointer it was given, null included, so a row can choose the
// text the runner has to deal with.
struct named_what : std::exception {
    char const* text;
    explicit named_what(char const* t) : text(t) {}
    char const* what() const noexcept override { return text; }
};
// Thrown to show that a handler for the base class takes a derived object with its message intact.
struct derived_runtime : std::runtime_error {
    derived_runtime() : std::runtime_error("derived runtime") {}
};
struct derived_string : std::string {
    derived_string() : std::string("derived string") {}
};
// Both a std::exception and a std::string: the earlier handler in the table must take it.
struct exception_and_string : std::exception, std::string {
    // The two texts differ so that the log tells which handler took the object.
    exception_and_string() : std::string("as string") {}
    char const* what() const noexcept override { return "as exception"; }
};

class Runner : public ::testing::Test {
protected:
    void SetUp() override { body_calls = 0; }
};

TEST_F(Runner, EmptySuiteBeginsAndEndsAndPasses)
{
    recording_listener lis;
    tavo::suite const s;
    EXPECT_TRUE(tavo::makeRunner(lis)(s, "Empty"));
    EXPECT_EQ(*lis.log, (log_t{"begin Empty 0", "end Empty"}));
}

TEST_F(Runner, CallsStartThenOutcomeForEachTestInOrder)
{
    recording_listener lis;
    tavo::suite s;
    s.push_back(tavo::test(&passes, "one"));
    s.push_back(tavo::test(&fails, "two"));
    s.push_back(tavo::test(&passes, "three"));
    EXPECT_FALSE(tavo::makeRunner(lis)(s, "S"));
    EXPECT_EQ(*lis.log, (log_t{"begin S 3", "start one", "success one OK", "start two", "failure two f.cpp:9 x == 1",
                               "start three", "success three OK", "end S"}));
    // Two, not three: "two" throws, and "three" still runs after it.
    EXPECT_EQ(body_calls, 2);
}

TEST_F(Runner, ResultIsTrueOnlyWhenEveryTestPasses)
{
    struct row {
        std::vector<bool> passing;
        bool expected;
    };
    for (row const& r : {row{{true}, true}, row{{false}, false}, row{{true, true, true}, true},
                         row{{false, true, true}, false}, row{{true, true, false}, false}}) {
        tavo::suite s;
        for (bool p : r.passing)
            s.push_back(tavo::test(p ? &passes : &fails, "t"));
        tavo::null_listener lis;
        // The fixture clears the count once per test, not once per row.
        body_calls = 0;
        EXPECT_EQ(tavo::makeRunner(lis)(s, "S"), r.expected);
        // For {false, true, true} this expects 2: an early failure makes the result false but does
        // not stop the tests after it.
        EXPECT_EQ(body_calls, static_cast<int>(std::count(r.passing.begin(), r.passing.end(), true)));
    }
}

TEST_F(Runner, SortsEveryKindOfThrownThing)
{
    struct row {
        // A plain function pointer: lambdas without captures convert to it, and nullptr makes a
        // test with nothing to call.
        void (*body)();
        char const* expected;
    };
    // "St9exception" and "i" are mangled type names, which must reach the listener in readable
    // form. The two nulls differ: a null from what() is reported as "unknown", while a thrown null
    // pointer is passed on as null and written as <null> by the recorder.
    row const rows[] = {
        {&fails, "failure t f.cpp:9 x == 1"},
        {[] { throw std::exception(); }, "error t std::exception"},
        {[] { throw std::runtime_error("disk full"); }, "error t disk full"},
        {[] { throw derived_runtime(); }, "error t derived runtime"},
        {[] { throw std::string("a string"); }, "error t a string"},
        {[] { throw derived_string(); }, "error t derived string"},
        {[] { throw "a literal"; }, "error t a literal"},
        {[] { throw static_cast<char const*>(nullptr); }, "error t <null>"},
        {[] { throw 42; }, "error t unknown exception thrown"},
        {[] { throw 1.5; }, "error t unknown exception thrown"},
        {nullptr, "error t call to empty boost::function"},
        {[] { throw named_what("St9exception"); }, "error t std::exception"},
        {[] { throw named_what("i"); }, "error t int"},
        {[] { throw named_what(nullptr); }, "error t unknown"},
        {[] { throw exception_and_string(); }, "error t as exception"},
    };
    for (row const& r : rows) {
        recording_listener lis;
        tavo::suite s(1, tavo::test(r.body, "t"));
        EXPECT_FALSE(tavo::makeRunner(lis)(s, "S"));
        EXPECT_EQ(*lis.log, (log_t{"begin S 1", "start t", r.expected, "end S"})) << r.expected;
    }
}

TEST_F(Runner, ThrowingStartIsReportedAndTheTestIsNotCalled)
{
    recording_listener lis;
    lis.throw_at_start = true;
    tavo::suite s;
    s.push_back(tavo::test(&passes, "a"));
    s.push_back(tavo::test(&passes, "b"));
    EXPECT_FALSE(tavo::makeRunner(lis)(s, "S"));
    // What start throws becomes that test's error, and the run goes on to the next test.
    EXPECT_EQ(*lis.log,
              (log_t{"begin S 2", "start a", "error a start broke", "start b", "error b start broke", "end S"}));
    EXPECT_EQ(body_calls, 0);
}

TEST_F(Runner, RerunRepeatsTheWholeSequence)
{
    recording_listener lis;
    tavo::suite s;
    s.push_back(tavo::test(&fails, "f"));
    s.push_back(tavo::test(&passes, "p"));
    tavo::runner<recording_listener> r = tavo::makeRunner(lis);
    EXPECT_FALSE(r(s, "S"));
    // A copy, since the log itself grows during the second run.
    log_t const once = *lis.log;
    EXPECT_FALSE(r(s, "S"));
    log_t twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(*lis.log, twice);
}

TEST_F(Runner, ReportsToItsOwnCopyOfTheListener)
{
    recording_listener lis;
    tavo::runner<recording_listener> r = tavo::makeRunner(lis);
    tavo::suite const s(1, tavo::test(&passes, "p"));
    r(s, "S");
    EXPECT_EQ(lis.own_calls, 0);
    // Begin, start, success and end make four calls. The shared log could not show which object
    // received them, but this count belongs to one object.
    EXPECT_EQ(r.own_calls, 4);
}

TEST_F(Runner, SingleTestCallRunsItWithoutBeginOrEnd)
{
    tavo::runner<recording_listener> r;
    EXPECT_TRUE(r(tavo::test(&passes, "p")));
    EXPECT_FALSE(r(tavo::test(&fails, "f")));
    // The runner offers the listener's members as its own, so its log is read directly from it.
    EXPECT_EQ(*r.log, (log_t{"start p", "success p OK", "start f", "failure f f.cpp:9 x == 1"}));
}

// A listener whose own report throws: that exception leaves the run and `end` is not called.
struct throwing_error_listener : recording_listener {
    // Hides the base's function instead of overriding it, as that one is not virtual; it takes
    // effect because the runner is built for this very type.
    void error(tavo::test const& t, char const*)
    {
        note("error " + t.name());
        throw std::logic_error("listener broke");
    }
};

TEST_F(Runner, ExceptionFromAHandlersReportLeavesTheRun)
{
    throwing_error_listener lis;
    tavo::suite s;
    s.push_back(tavo::test([] { throw 1; }, "bad"));
    s.push_back(tavo::test(&passes, "never"));
    tavo::runner<throwing_error_listener> r = tavo::makeRunner(lis);
    EXPECT_THROW(r(s, "S"), std::logic_error);
    // Neither "start never" nor "end S" follows: the exception cuts the run short after the first
    // report.
    EXPECT_EQ(*lis.log, (log_t{"begin S 2", "start bad", "error bad"}));
}

} // namespace

namespace {

struct throwing_success_listener : recording_listener {
    void success(tavo::test const& t, char const* msg)
    {
        // The qualified name is needed: a plain success(t, msg) would call this same function
        // again without end.
        recording_listener::success(t, msg);
        throw std::string("success broke");
    }
};

// Reporting the pass is part of the guarded run: what it throws is that test's error.
TEST_F(Runner, ThrowingSuccessIsReportedAsTheTestsError)
{
    throwing_success_listener lis;
    tavo::suite s;
    s.push_back(tavo::test(&passes, "first"));
    s.push_back(tavo::test(&passes, "second"));
    EXPECT_FALSE(tavo::makeRunner(lis)(s, "S"));
    // Each test leaves both lines, as the pass was already noted when the listener threw. The run
    // still goes on to the second test and to its end.
    EXPECT_EQ(*lis.log, (log_t{"begin S 2", "start first", "success first OK", "error first success broke",
                               "start second", "success second OK", "error second success broke", "end S"}));
}

} // namespace
