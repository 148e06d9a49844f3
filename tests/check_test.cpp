/*
 * Runs TAVO_CHECK inside GoogleTest cases and looks at what comes out of it. Failing checks go
 * through failure_of, which gives back the tavo::test_failure with its reason, file name and line;
 * passing ones run bare or under EXPECT_NO_THROW. The last case builds a test_failure directly.
 */
#include <exception>
#include <string>
#include <type_traits>

#include <gtest/gtest.h>

#include <tavo/tavo.hpp>

#include "failure_of.hpp"

namespace {

TEST(Check, HoldingConditionThrowsNothing)
{
    EXPECT_NO_THROW(TAVO_CHECK(1 + 1 == 2));
    EXPECT_NO_THROW(TAVO_CHECK(std::string("x").size()));
}

TEST(Check, EvaluatesConditionOnceWhetherItHoldsOrNot)
{
    int calls = 0;
    TAVO_CHECK(++calls == 1);
    EXPECT_EQ(calls, 1);
    EXPECT_THROW(TAVO_CHECK(++calls == 0), tavo::test_failure);
    EXPECT_EQ(calls, 2);
}

TEST(Check, FailureCarriesTextFileAndLineOfTheSite)
{
    // `__LINE__` is read one line above the check, hence the + 1; a line put between the two
    // breaks the comparison.
    int const line = __LINE__ + 1;
    tavo::test_failure const f = failure_of([] { TAVO_CHECK(2 < 1); });
    EXPECT_EQ(f.reason, "2 < 1");
    EXPECT_EQ(f.filename, __FILE__);
    EXPECT_EQ(f.lineno, line);
    EXPECT_STREQ(f.what(), "2 < 1");
}

TEST(Check, WhiteSpaceInTheTextIsFoldedToOneBlank)
{
    // Stringizing folds every run of white space, tabs and line breaks included, into one blank.
    // (Which line a check spread over several reports differs between compilers.)
    // clang-format off
    tavo::test_failure const f = failure_of([] { TAVO_CHECK(  2 	  <
                                                               1  ); });
    // clang-format on
    EXPECT_EQ(f.reason, "2 < 1");
}

TEST(Check, ReasonIsTheSourceTextNotTheValues)
{
    char const* got = "tset";
    tavo::test_failure const f = failure_of([&] { TAVO_CHECK(std::string("test") == got); });
    EXPECT_EQ(f.reason, "std::string(\"test\") == got");
}

TEST(Check, OnlyTheFirstOfTwoFailingChecksThrows)
{
    int second = 0;
    int line = 0;
    tavo::test_failure const f = failure_of([&] {
        line = __LINE__ + 1;
        // This throw leaves the lambda, so the increment in the next check is not reached and
        // second stays 0.
        TAVO_CHECK(false);
        TAVO_CHECK(++second == 0);
    });
    EXPECT_EQ(f.lineno, line);
    EXPECT_EQ(f.reason, "false");
    EXPECT_EQ(second, 0);
}

TEST(Check, IsOneStatementInAnUnbracedIfElse)
{
    bool took_else = false;
    // An expansion into two statements would cut the else off from its if and not compile; an open
    // if inside it would take the else for itself.
    if (false)
        TAVO_CHECK(false);
    else
        took_else = true;
    EXPECT_TRUE(took_else);
}

// Converts only where a bool is asked for, as in a condition or a cast; `bool b = x;` would not
// compile.
struct explicit_bool {
    bool value;
    explicit operator bool() const { return value; }
};

TEST(Check, AcceptsTypesWithExplicitBool)
{
    EXPECT_NO_THROW(TAVO_CHECK(explicit_bool{true}));
    EXPECT_THROW(TAVO_CHECK(explicit_bool{false}), tavo::test_failure);
}

TEST(Check, FailureIsNoStdException)
{
    static_assert(!std::is_base_of<std::exception, tavo::test_failure>::value);
    bool reached_failure_handler = false;
    try {
        try {
            TAVO_CHECK(false);
        } catch (std::exception const&) {
            FAIL() << "a std::exception handler caught a test_failure";
        }
    } catch (tavo::test_failure const&) {
        reached_failure_handler = true;
    }
    EXPECT_TRUE(reached_failure_handler);
}

TEST(TestFailure, CopiesItsArguments)
{
    std::string reason = "r";
    // Both sources are overwritten after construction, so a failure that kept a pointer to file
    // would show "X.cpp".
    char file[] = "f.cpp";
    tavo::test_failure const f(reason, file, -3);
    reason = "changed";
    file[0] = 'X';
    EXPECT_EQ(f.reason, "r");
    EXPECT_EQ(f.filename, "f.cpp");
    EXPECT_EQ(f.lineno, -3);
}

} // namespace
