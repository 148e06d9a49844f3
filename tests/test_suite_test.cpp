/*
 * Checks the basic test and suite types: a test holds a function and a name, and a suite is an
 * ordered sequence of tests. The small functions append their own names to a shared list, so the
 * tests can compare what ran, how often and in what order. The fixture empties that list before
 * each test, which the exact comparisons rely on. Copies, a null function and thrown exceptions
 * are covered too.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <tavo/tavo.hpp>

namespace {

std::vector<std::string> calls;

void first() { calls.emplace_back("first"); }
void second() { calls.emplace_back("second"); }
void third() { calls.emplace_back("third"); }

class TestCase : public ::testing::Test {
protected:
    void SetUp() override { calls.clear(); }
};

TEST_F(TestCase, CallsItsFunctionOnceAndKeepsItsName)
{
    tavo::test const t(&first, "first test");
    t();
    EXPECT_EQ(calls, std::vector<std::string>{"first"});
    EXPECT_EQ(t.name(), "first test");
}

TEST_F(TestCase, RegistrationMacroUsesTheIdentifier)
{
    tavo::test const t = TAVO(second);
    EXPECT_EQ(t.name(), "second");
    t();
    EXPECT_EQ(calls, std::vector<std::string>{"second"});
}

TEST_F(TestCase, CopyAndAssignmentCarryFunctionAndName)
{
    tavo::test const a(&first, "a");
    tavo::test const copy(a); // NOLINT(performance-unnecessary-copy-initialization): the copy is the subject
    // Starts with another function and name, so the checks show that assignment replaced both.
    tavo::test b(&second, "b");
    b = a;
    copy();
    b();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "first"}));
    EXPECT_EQ(copy.name(), "a");
    EXPECT_EQ(b.name(), "a");
}

TEST_F(TestCase, ChangingTheReturnedNameLeavesTheTest)
{
    tavo::test const t(&first, "kept");
    std::string n = t.name();
    n = "changed";
    EXPECT_EQ(t.name(), "kept");
}

TEST_F(TestCase, ThrownExceptionsPassOutUnchanged)
{
    tavo::test const t([] { throw std::out_of_range("oops"); }, "throws");
    EXPECT_THROW(t(), std::out_of_range);
}

TEST_F(TestCase, NullFunctionIsAnEmptyTestThatThrowsWhenCalled)
{
    // The cast gives the null a function pointer type, so this is an empty function and not a
    // missing argument.
    tavo::test const t(static_cast<void (*)()>(nullptr), "empty");
    tavo::test const copy(t); // NOLINT(performance-unnecessary-copy-initialization): the copy is the subject
    tavo::test assigned(&first, "x");
    assigned = t;
    EXPECT_EQ(assigned.name(), "empty");
    try {
        copy();
        // Reached only if the call returns, which would otherwise let the test pass without
        // checking anything.
        FAIL() << "calling an empty test returned";
    } catch (std::exception const& e) {
        EXPECT_STREQ(e.what(), "call to empty boost::function");
    }
}

TEST_F(TestCase, SuiteKeepsAppendOrderAndDuplicates)
{
    tavo::suite s;
    EXPECT_EQ(s.size(), 0u);
    EXPECT_EQ(s.begin(), s.end());
    tavo::test const t = TAVO(first);
    s.push_back(t);
    s.push_back(TAVO(second));
    s.push_back(TAVO(third));
    // The same test goes in a second time and must be kept, giving four entries and four calls.
    s.push_back(t);
    std::vector<std::string> names;
    for (tavo::test const& each : s) {
        names.push_back(each.name());
        each();
    }
    EXPECT_EQ(names, (std::vector<std::string>{"first", "second", "third", "first"}));
    // Each function records the same text as its test's name, so the two lists must match entry
    // for entry.
    EXPECT_EQ(calls, names);
}

} // namespace
