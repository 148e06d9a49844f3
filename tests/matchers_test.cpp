// Matchers: TAVO_CHECK_THAT, TAVO_EXPECT_THAT and TAVO_CHECK_THROWS_MATCHING, tavo's matchers, their
// composition, and matchers of one's own.
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <list>
#include <regex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include <tavo/tavo_matchers.hpp>
#include <tavo/tavo_matches.hpp>
#include <tavo/tavo_runner.hpp>

#include "failure_of.hpp"

namespace {

// A matcher of one's own, as a user writes it: no base, no tavo type in it.
struct is_even {
    bool match(int v) const { return v % 2 == 0; }
    std::string describe() const { return "is even"; }
};

// One that takes the message of an exception as a string.
struct longer_than {
    std::size_t n;
    bool match(std::string const& s) const { return s.size() > n; }
    std::string describe() const { return "longer than " + std::to_string(n); }
};

// Two of one's own compose directly when one derives from tavo::matcher_base.
struct is_positive : tavo::matcher_base {
    bool match(int v) const { return v > 0; }
    std::string describe() const { return "is positive"; }
};

// A description that cannot be made must not turn the failure into an error.
struct undescribable {
    bool match(int) const { return false; }
    std::string describe() const { throw std::runtime_error("no words"); }
};

std::string const hello = "hello world";
char const* const null_text = nullptr;
std::vector<int> const one_two_three = {1, 2, 3};
std::list<int> const listed = {1, 2, 3};
std::array<int, 0> const none = {};
std::vector<std::string> const names = {"ann", "bob"};
double const inf = std::numeric_limits<double>::infinity();
double const nan = std::numeric_limits<double>::quiet_NaN();

struct row {
    char const* what;
    std::function<void()> check;
    char const* reason; // nullptr: the check passes
};

using tavo::close_to;
using tavo::close_to_abs;
using tavo::contains;
using tavo::ends_with;
using tavo::matches;
using tavo::starts_with;

std::vector<row> const fatal_rows = {
    // texts
    {"contains", [] { TAVO_CHECK_THAT(hello, contains("o w")); }, nullptr},
    {"contains fails", [] { TAVO_CHECK_THAT(hello, contains("wrld")); },
     R"(TAVO_CHECK_THAT(hello, contains("wrld")): "hello world" does not satisfy: contains "wrld")"},
    {"starts_with", [] { TAVO_CHECK_THAT(hello, starts_with("hello")); }, nullptr},
    {"starts_with fails", [] { TAVO_CHECK_THAT(std::string_view("hi"), starts_with("hello")); },
     R"(TAVO_CHECK_THAT(std::string_view("hi"), starts_with("hello")): "hi" does not satisfy: starts_with "hello")"},
    {"ends_with", [] { TAVO_CHECK_THAT("checks.cpp", ends_with(".cpp")); }, nullptr},
    {"ends_with fails", [] { TAVO_CHECK_THAT(hello, ends_with("worlds")); },
     R"(TAVO_CHECK_THAT(hello, ends_with("worlds")): "hello world" does not satisfy: ends_with "worlds")"},
    {"ends_with a longer part", [] { TAVO_CHECK_THAT("d", ends_with("world")); },
     R"(TAVO_CHECK_THAT("d", ends_with("world")): "d" does not satisfy: ends_with "world")"},
    {"a null text contains nothing", [] { TAVO_CHECK_THAT(null_text, contains("")); },
     R"(TAVO_CHECK_THAT(null_text, contains("")): nullptr does not satisfy: contains "")"},
    {"a part kept past its temporary", [] { TAVO_CHECK_THAT(hello, contains(std::string("lo w"))); }, nullptr},
    {"line ends escaped", [] { TAVO_CHECK_THAT("a\nb", contains("\t")); },
     R"(TAVO_CHECK_THAT("a\nb", contains("\t")): "a\nb" does not satisfy: contains "\t")"},
    // ranges: an element, or a run of them
    {"contains an element", [] { TAVO_CHECK_THAT(one_two_three, contains(2)); }, nullptr},
    {"contains an element fails", [] { TAVO_CHECK_THAT(one_two_three, contains(4)); },
     "TAVO_CHECK_THAT(one_two_three, contains(4)): {1, 2, 3} does not satisfy: contains 4"},
    {"contains a text element", [] { TAVO_CHECK_THAT(names, contains("bob")); }, nullptr},
    {"contains a run",
     [] {
         TAVO_CHECK_THAT(listed, contains({2, 3}));
     },
     nullptr},
    {"contains a run fails",
     [] {
         TAVO_CHECK_THAT(listed, contains({1, 3}));
     },
     "TAVO_CHECK_THAT(listed, contains({1, 3})): {1, 2, 3} does not satisfy: contains {1, 3}"},
    {"starts_with a run",
     [] {
         TAVO_CHECK_THAT(one_two_three, starts_with({1, 2}));
     },
     nullptr},
    {"starts_with a run fails", [] { TAVO_CHECK_THAT(one_two_three, starts_with({2})); },
     "TAVO_CHECK_THAT(one_two_three, starts_with({2})): {1, 2, 3} does not satisfy: starts_with {2}"},
    {"starts_with an element", [] { TAVO_CHECK_THAT(listed, starts_with(1)); }, nullptr},
    {"ends_with a run",
     [] {
         TAVO_CHECK_THAT(listed, ends_with(std::vector<int>{2, 3}));
     },
     nullptr},
    {"ends_with an element fails", [] { TAVO_CHECK_THAT(listed, ends_with(2)); },
     "TAVO_CHECK_THAT(listed, ends_with(2)): {1, 2, 3} does not satisfy: ends_with 2"},
    {"a run longer than the range",
     [] {
         TAVO_CHECK_THAT(one_two_three, ends_with({0, 1, 2, 3}));
     },
     "TAVO_CHECK_THAT(one_two_three, ends_with({0, 1, 2, 3})): {1, 2, 3} does not satisfy: ends_with {0, 1, 2, 3}"},
    {"an empty range", [] { TAVO_CHECK_THAT(none, contains(1)); },
     "TAVO_CHECK_THAT(none, contains(1)): {} does not satisfy: contains 1"},
    {"commas in the value",
     [] {
         TAVO_CHECK_THAT(std::vector<int>{4, 5}, contains(5));
     },
     nullptr},
    {"commas in the value fail",
     [] {
         TAVO_CHECK_THAT(std::vector<int>{4, 5}, contains(6));
     },
     "TAVO_CHECK_THAT(std::vector<int>{4, 5}, contains(6)): {4, 5} does not satisfy: contains 6"},
    // closeness
    {"close_to", [] { TAVO_CHECK_THAT(1e9 + 1, close_to(1e9, 1e-8)); }, nullptr},
    {"close_to fails", [] { TAVO_CHECK_THAT(112.5, close_to(100.0, 0.1)); },
     "TAVO_CHECK_THAT(112.5, close_to(100.0, 0.1)): 112.5 does not satisfy: close_to 100 (relative 0.1)"},
    {"close_to never near zero", [] { TAVO_CHECK_THAT(1e-300, close_to(0.0, 0.5)); },
     "TAVO_CHECK_THAT(1e-300, close_to(0.0, 0.5)): 1e-300 does not satisfy: close_to 0 (relative 0.5)"},
    {"close_to_abs", [] { TAVO_CHECK_THAT(0.1 * 3, close_to_abs(0.3, 1e-12)); }, nullptr},
    {"close_to_abs fails", [] { TAVO_CHECK_THAT(1.5, close_to_abs(1.0, 0.25)); },
     "TAVO_CHECK_THAT(1.5, close_to_abs(1.0, 0.25)): 1.5 does not satisfy: close_to_abs 1 (absolute 0.25)"},
    {"equal infinities", [] { TAVO_CHECK_THAT(inf, close_to(inf, 0.0) && close_to_abs(inf, 0.0)); }, nullptr},
    {"an infinity is close to no finite value", [] { TAVO_CHECK_THAT(inf, close_to(1e308, 0.5)); },
     "TAVO_CHECK_THAT(inf, close_to(1e308, 0.5)): inf does not satisfy: close_to 1e+308 (relative 0.5)"},
    {"nan to nothing", [] { TAVO_CHECK_THAT(nan, close_to_abs(nan, 1.0)); },
     "TAVO_CHECK_THAT(nan, close_to_abs(nan, 1.0)): nan does not satisfy: close_to_abs nan (absolute 1)"},
    {"integers", [] { TAVO_CHECK_THAT(1001, close_to(1000, 0.001)); }, nullptr},
    // composition, and how it reads
    {"and", [] { TAVO_CHECK_THAT(hello, contains("world") && starts_with("hello")); }, nullptr},
    {"and fails", [] { TAVO_CHECK_THAT(hello, contains("world") && !ends_with("world")); },
     R"(TAVO_CHECK_THAT(hello, contains("world") && !ends_with("world")): "hello world" does not satisfy: contains "world" and not ends_with "world")"},
    {"or", [] { TAVO_CHECK_THAT(hello, contains("x") || contains("w")); }, nullptr},
    {"or fails", [] { TAVO_CHECK_THAT(hello, contains("x") || contains("y")); },
     R"(TAVO_CHECK_THAT(hello, contains("x") || contains("y")): "hello world" does not satisfy: contains "x" or contains "y")"},
    {"not", [] { TAVO_CHECK_THAT(hello, !contains("x")); }, nullptr},
    {"or inside and", [] { TAVO_CHECK_THAT(hello, (contains("x") || contains("y")) && contains("h")); },
     R"(TAVO_CHECK_THAT(hello, (contains("x") || contains("y")) && contains("h")): "hello world" does not satisfy: (contains "x" or contains "y") and contains "h")"},
    {"and inside or", [] { TAVO_CHECK_THAT(hello, contains("x") || (contains("y") && contains("h"))); },
     R"(TAVO_CHECK_THAT(hello, contains("x") || (contains("y") && contains("h"))): "hello world" does not satisfy: contains "x" or contains "y" and contains "h")"},
    {"not of a composition", [] { TAVO_CHECK_THAT(hello, !(contains("h") && contains("w"))); },
     R"(TAVO_CHECK_THAT(hello, !(contains("h") && contains("w"))): "hello world" does not satisfy: not (contains "h" and contains "w"))"},
    {"not not", [] { TAVO_CHECK_THAT(hello, !!contains("x")); },
     R"(TAVO_CHECK_THAT(hello, !!contains("x")): "hello world" does not satisfy: not not contains "x")"},
    // matchers of one's own
    {"one's own", [] { TAVO_CHECK_THAT(4, is_even{}); }, nullptr},
    {"one's own fails", [] { TAVO_CHECK_THAT(3, is_even{}); },
     "TAVO_CHECK_THAT(3, is_even{}): 3 does not satisfy: is even"},
    {"one's own beside tavo's", [] { TAVO_CHECK_THAT(3, is_even{} || close_to(4, 0.1)); },
     "TAVO_CHECK_THAT(3, is_even{} || close_to(4, 0.1)): 3 does not satisfy: is even or close_to 4 (relative 0.1)"},
    {"two of one's own", [] { TAVO_CHECK_THAT(-2, is_positive{} && is_even{}); },
     "TAVO_CHECK_THAT(-2, is_positive{} && is_even{}): -2 does not satisfy: is positive and is even"},
    {"not of one's own", [] { TAVO_CHECK_THAT(-1, !is_positive{}); }, nullptr},
    {"a description that throws", [] { TAVO_CHECK_THAT(1, undescribable{}); },
     "TAVO_CHECK_THAT(1, undescribable{}): 1 does not satisfy: {describe threw}"},
    // the regex header's
    {"matches", [] { TAVO_CHECK_THAT("id 42", matches("id [0-9]+")); }, nullptr},
    {"matches the whole text only", [] { TAVO_CHECK_THAT("id 42", matches("[0-9]+")); },
     R"(TAVO_CHECK_THAT("id 42", matches("[0-9]+")): "id 42" does not satisfy: matches "[0-9]+")"},
    {"a std::regex", [] { TAVO_CHECK_THAT(hello, matches(std::regex("h.*d")) && !matches(std::regex("x"))); }, nullptr},
    {"a std::regex fails", [] { TAVO_CHECK_THAT(hello, matches(std::regex("x"))); },
     R"(TAVO_CHECK_THAT(hello, matches(std::regex("x"))): "hello world" does not satisfy: matches the regex)"},
    {"a null text matches nothing", [] { TAVO_CHECK_THAT(null_text, matches(".*")); },
     R"(TAVO_CHECK_THAT(null_text, matches(".*")): nullptr does not satisfy: matches ".*")"},
    // exceptions
    {"throws matching",
     [] { TAVO_CHECK_THROWS_MATCHING(throw std::out_of_range("row 3"), std::logic_error, contains("3")); }, nullptr},
    {"throws matching fails",
     [] { TAVO_CHECK_THROWS_MATCHING(throw std::out_of_range("row 3"), std::logic_error, starts_with("col")); },
     R"(TAVO_CHECK_THROWS_MATCHING(throw std::out_of_range("row 3"), std::logic_error, starts_with("col")): message "row 3" does not satisfy: starts_with "col")"},
    {"throws matching one's own",
     [] { TAVO_CHECK_THROWS_MATCHING(throw std::runtime_error("ab"), std::exception, longer_than{2}); },
     R"(TAVO_CHECK_THROWS_MATCHING(throw std::runtime_error("ab"), std::exception, longer_than{2}): message "ab" does not satisfy: longer than 2)"},
    {"throws matching another type", [] { TAVO_CHECK_THROWS_MATCHING(throw 1, std::logic_error, contains("x")); },
     R"(TAVO_CHECK_THROWS_MATCHING(throw 1, std::logic_error, contains("x")): threw int but expected std::logic_error)"},
    {"throws matching nothing thrown",
     [] { TAVO_CHECK_THROWS_MATCHING(static_cast<void>(0), std::logic_error, contains("x")); },
     R"(TAVO_CHECK_THROWS_MATCHING(static_cast<void>(0), std::logic_error, contains("x")): nothing was thrown)"},
    {"throws matching, commas in the expression",
     [] {
         TAVO_CHECK_THROWS_MATCHING(std::pair<int, int>{1, 2}.first == 1 ? throw std::logic_error("row 3") : void(),
                                    std::logic_error, contains("3"));
     },
     nullptr},
};

void run_fatal(row const& r)
{
    tavo::detail::failed_checks::clear();
    if (r.reason == nullptr) {
        EXPECT_NO_THROW(r.check()) << r.what;
        EXPECT_EQ(tavo::detail::failed_checks::count(), 0U) << r.what;
        return;
    }
    tavo::test_failure const f = failure_of(r.check);
    EXPECT_EQ(f.reason, r.reason) << r.what;
    EXPECT_EQ(f.filename, __FILE__) << r.what;
    recorded_failures const recorded = take_recorded();
    ASSERT_EQ(recorded.total, 1U) << r.what << ": a fatal check records its failure before it throws";
    EXPECT_EQ(recorded.reason(0), r.reason) << r.what;
}

TEST(Matchers, CheckThatPassAndFailPaths)
{
    for (row const& r : fatal_rows)
        run_fatal(r);
}

TEST(Matchers, SoftTwinsRecordAndGoOn)
{
    row const rows[] = {
        {"expect that", [] { TAVO_EXPECT_THAT(hello, contains("world")); }, nullptr},
        {"expect that fails", [] { TAVO_EXPECT_THAT(hello, !contains("world")); },
         R"(TAVO_EXPECT_THAT(hello, !contains("world")): "hello world" does not satisfy: not contains "world")"},
        {"expect throws matching",
         [] { TAVO_EXPECT_THROWS_MATCHING(throw std::logic_error("x"), std::logic_error, contains("x")); }, nullptr},
        {"expect throws matching fails",
         [] { TAVO_EXPECT_THROWS_MATCHING(throw std::logic_error("x"), std::logic_error, contains("y")); },
         R"(TAVO_EXPECT_THROWS_MATCHING(throw std::logic_error("x"), std::logic_error, contains("y")): message "x" does not satisfy: contains "y")"},
        {"expect throws matching nothing thrown",
         [] { TAVO_EXPECT_THROWS_MATCHING(static_cast<void>(0), std::logic_error, contains("y")); },
         R"(TAVO_EXPECT_THROWS_MATCHING(static_cast<void>(0), std::logic_error, contains("y")): nothing was thrown)"},
    };
    for (row const& r : rows) {
        tavo::detail::failed_checks::clear();
        EXPECT_NO_THROW(r.check()) << r.what;
        recorded_failures const recorded = take_recorded();
        if (r.reason == nullptr) {
            EXPECT_EQ(recorded.total, 0U) << r.what;
            continue;
        }
        ASSERT_EQ(recorded.total, 1U) << r.what;
        EXPECT_EQ(recorded.reason(0), r.reason) << r.what;
        EXPECT_EQ(recorded.kept[0].macro, std::string(r.reason).substr(0, std::string(r.reason).find('('))) << r.what;
    }
}

// Counts its calls, to prove the value and the matcher are each evaluated once, and the value
// formatted only on failure.
struct counting_matcher : tavo::matcher_base {
    int* made;
    bool match(int v) const { return v < 3; }
    std::string describe() const { return "below 3"; }
};

TEST(Matchers, EvaluateEachArgumentOnce)
{
    int value = 0;
    int made = 0;
    auto const make = [&] {
        ++made;
        return counting_matcher{{}, &made};
    };
    TAVO_CHECK_THAT(++value, make());
    TAVO_EXPECT_THAT(value += 5, make() && make());
    EXPECT_EQ(value, 6);
    EXPECT_EQ(made, 3);
    recorded_failures const recorded = take_recorded();
    ASSERT_EQ(recorded.total, 1U);
    EXPECT_EQ(recorded.reason(0),
              "TAVO_EXPECT_THAT(value += 5, make() && make()): 6 does not satisfy: below 3 and below 3");
}

TEST(Matchers, EachCountsOnceAndIsOneStatement)
{
    unsigned long long const before = tavo::detail::checks_so_far();
    int taken = 0;
    if (taken != 0)
        TAVO_CHECK_THAT(taken, is_even{});
    else if (taken != 0)
        TAVO_EXPECT_THAT(taken, is_even{});
    else if (taken != 0)
        TAVO_CHECK_THROWS_MATCHING(throw std::logic_error("x"), std::logic_error, contains("x"));
    else
        taken = 1;
    TAVO_EXPECT_THAT(taken, is_even{});
    TAVO_CHECK_THROWS_MATCHING(throw std::logic_error("x"), std::logic_error, contains("x"));
    EXPECT_EQ(taken, 1);
    EXPECT_EQ(tavo::detail::checks_so_far() - before, 2U);
    EXPECT_EQ(tavo::detail::failed_checks::count(), 1U);
    tavo::detail::failed_checks::clear();
}

// Through a report, the failure's parts: the macro, what it was given as written, what it came to.
TEST(Matchers, TheFailureIsItsParts)
{
    tavo::detail::failed_checks::clear();
    TAVO_EXPECT_THAT(hello, contains("x"));
    recorded_failures const recorded = take_recorded();
    ASSERT_EQ(recorded.total, 1U);
    tavo::detail::failure const& f = recorded.kept[0];
    EXPECT_EQ(f.shape, tavo::detail::failure::form::values);
    EXPECT_EQ(f.macro, "TAVO_EXPECT_THAT");
    EXPECT_EQ(f.expression, R"(hello, contains("x"))");
    EXPECT_EQ(f.expanded, R"("hello world" does not satisfy: contains "x")");
}

TEST(Matchers, APatternThatIsNoRegexIsAnErrorWhereTheMatcherIsMade)
{
    EXPECT_THROW(static_cast<void>(matches("(")), std::regex_error);
}

} // namespace
