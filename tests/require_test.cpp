// TAVO_REQUIRE and TAVO_EXPECT: conditions written as C++ that show their values when they fail.
#include <cstddef>
#include <functional>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <tavo/catch_xml_listener.hpp>
#include <tavo/tavo_checks.hpp>
#include <tavo/tavo_info.hpp>
#include <tavo/tavo_require.hpp>
#include <tavo/tavo_runner.hpp>

#include "failure_of.hpp"
#include "recording_listener.hpp"

namespace {

int twice(int a) { return 2 * a; }

enum class state { idle, busy };

int const three = 3;
int const* const no_int = nullptr;
std::string const abc = "abc";
std::string const empty;
std::vector<int> const one_two = {1, 2};
char const abc_buffer[] = {'a', 'b', 'c', '\0'};
char const* const abc_pointer = "abc";
std::optional<int> const none;

// One condition, written once for both forms: `fatal` says which of the two it runs as.
struct row {
    char const* what;
    std::function<void(bool fatal)> check;
    char const* values; // what the failure shows after the condition; nullptr: it holds
};

// Runs the same condition through the form asked, so each row is seen by both.
#define BOTH(...)                                                                                                      \
    [](bool fatal) {                                                                                                   \
        if (fatal)                                                                                                     \
            TAVO_REQUIRE(__VA_ARGS__);                                                                                 \
        else                                                                                                           \
            TAVO_EXPECT(__VA_ARGS__);                                                                                  \
    }

std::vector<row> const rows = {
    // a OP b: both operands
    {"equal", BOTH(twice(three) == 6), nullptr},
    {"equal fails", BOTH(twice(three) == 7), "6 == 7"},
    {"not equal", BOTH(three != 4), nullptr},
    {"not equal fails", BOTH(three != 3), "3 != 3"},
    {"less", BOTH(three < 4), nullptr},
    {"less fails", BOTH(three < 3), "3 < 3"},
    {"less equal", BOTH(three <= 3), nullptr},
    {"less equal fails", BOTH(three <= 2), "3 <= 2"},
    {"greater", BOTH(three > 2), nullptr},
    {"greater fails", BOTH(three > 3), "3 > 3"},
    {"greater equal", BOTH(three >= 3), nullptr},
    {"greater equal fails", BOTH(three >= 4), "3 >= 4"},
    {"arithmetic on both sides", BOTH(three + 1 == 2 * three - 1), "4 == 5"},
    {"shifts bind tighter", BOTH((three << 1) == three << 2), "6 == 12"},
    {"an enumeration by value", BOTH(state::idle == state::busy), "0 == 1"},
    {"characters", BOTH(abc[0] == 'b'), "'a' == 'b'"},
    {"bools", BOTH(abc.empty() == true), "false == true"},
    {"floating point exactly", BOTH(0.1 + 0.2 == 0.3), "0.30000000000000004 == 0.3"},
    // as the value checks compare: integers by value whatever their signedness, C strings by text
    {"minus one below zero unsigned", BOTH(-1 < 0U), nullptr},
    {"a size against an int", BOTH(one_two.size() == 2), nullptr},
    {"a size against an int fails", BOTH(one_two.size() == 3), "2 == 3"},
    {"signed against unsigned fails", BOTH(-1 == 4294967295U), "-1 == 4294967295"},
    {"C strings by text", BOTH(abc_pointer == abc_buffer), nullptr},
    {"C strings differ", BOTH(abc_pointer == "abd"), R"("abc" == "abd")"},
    // operands of class type
    {"a string and a literal", BOTH(abc == "abc"), nullptr},
    {"a string fails", BOTH(abc == "abd"), R"("abc" == "abd")"},
    {"a null pointer", BOTH(no_int != nullptr), "nullptr != nullptr"},
    {"an empty optional", BOTH(none == 1), "nullopt == 1"},
    {"commas in template arguments", BOTH(std::pair<int, int>(1, 2) == std::make_pair(1, 3)), "(1, 2) == (1, 3)"},
    {"ranges say where they differ", BOTH(one_two == std::vector<int>{1, 2, 3}),
     "{1, 2} == {1, 2, 3}, lengths 2 vs 3, first difference at [2]: (end) vs 3"},
    // any other expression: its value
    {"a call", BOTH(abc.empty()), "false"},
    {"a call holds", BOTH(empty.empty()), nullptr},
    {"a negation", BOTH(!(three < 4)), "false"},
    {"a number", BOTH(three - 3), "0"},
    {"a pointer", BOTH(no_int), "nullptr"},
    {"a class with explicit operator bool", BOTH(none), "nullopt"},
    {"and, short-circuited", BOTH(no_int != nullptr && *no_int == 3), "false"},
    {"or", BOTH(three == 4 || abc.empty()), "false"},
    {"or holds", BOTH(three == 4 || !abc.empty()), nullptr},
    {"a conditional", BOTH(three > 2 ? 0 : 1), "0"},
    {"bits", BOTH(three & 4), "0"},
    {"bits hold", BOTH(three | 4), nullptr},
    {"exclusive bits", BOTH(three ^ 3), "0"},
};

void run_fatal(row const& r)
{
    std::string const text = std::string("TAVO_REQUIRE(");
    tavo::detail::failed_checks::clear();
    if (r.values == nullptr) {
        EXPECT_NO_THROW(r.check(true)) << r.what;
        EXPECT_EQ(tavo::detail::failed_checks::count(), 0U) << r.what;
        return;
    }
    tavo::test_failure const f = failure_of([&] { r.check(true); });
    EXPECT_EQ(f.reason.substr(0, text.size()), text) << r.what;
    EXPECT_EQ(f.reason.substr(f.reason.find("): ") + 3), r.values) << r.what << ": " << f.reason;
    EXPECT_EQ(f.filename, __FILE__) << r.what;
    recorded_failures const recorded = take_recorded();
    ASSERT_EQ(recorded.total, 1U) << r.what << ": a fatal check records its failure before it throws";
    EXPECT_EQ(recorded.reason(0), f.reason) << r.what;
}

void run_soft(row const& r)
{
    tavo::detail::failed_checks::clear();
    EXPECT_NO_THROW(r.check(false)) << r.what;
    recorded_failures const recorded = take_recorded();
    if (r.values == nullptr) {
        EXPECT_EQ(recorded.total, 0U) << r.what;
        return;
    }
    ASSERT_EQ(recorded.total, 1U) << r.what;
    tavo::detail::failure const& f = recorded.kept[0];
    EXPECT_EQ(f.macro, "TAVO_EXPECT") << r.what;
    EXPECT_EQ(f.expanded, r.values) << r.what;
    EXPECT_EQ(f.file, __FILE__) << r.what;
}

TEST(Require, EndsTheTestAndShowsTheValues)
{
    for (row const& r : rows)
        run_fatal(r);
}

TEST(Require, ExpectRecordsTheValuesAndGoesOn)
{
    for (row const& r : rows)
        run_soft(r);
}

// The FALSE forms pass where the condition does not hold, and show the values of what held.
TEST(Require, FalseFormsWantTheConditionFalse)
{
    struct false_case {
        char const* what;
        std::function<void()> hard, soft;
        char const* values; // what the failure shows after the condition; nullptr: it passes
    };
#define FALSE_BOTH(...) [] { TAVO_CHECK_FALSE(__VA_ARGS__); }, [] { TAVO_EXPECT_FALSE(__VA_ARGS__); }
    false_case const cases[] = {
        {"a false comparison", FALSE_BOTH(twice(three) == 7), nullptr},
        {"a true comparison", FALSE_BOTH(twice(three) == 6), "6 == 6"},
        {"texts that differ", FALSE_BOTH(abc == "abd"), nullptr},
        {"texts alike", FALSE_BOTH(abc == "abc"), R"("abc" == "abc")"},
        {"a false value", FALSE_BOTH(abc.empty()), nullptr},
        {"a true value", FALSE_BOTH(empty.empty()), "true"},
        {"a negation", FALSE_BOTH(!empty.empty()), nullptr},
        {"a true negation", FALSE_BOTH(!abc.empty()), "true"},
        {"mixed signs", FALSE_BOTH(-1 > 0U), nullptr},
    };
#undef FALSE_BOTH
    for (false_case const& c : cases) {
        tavo::detail::failed_checks::clear();
        if (c.values == nullptr) {
            EXPECT_NO_THROW(c.hard()) << c.what;
            EXPECT_NO_THROW(c.soft()) << c.what;
            EXPECT_EQ(tavo::detail::failed_checks::count(), 0U) << c.what;
            continue;
        }
        tavo::test_failure const f = failure_of(c.hard);
        EXPECT_EQ(f.reason.rfind("TAVO_CHECK_FALSE(", 0), 0U) << c.what << ": " << f.reason;
        EXPECT_EQ(f.reason.substr(f.reason.find("): ") + 3), c.values) << c.what << ": " << f.reason;
        take_recorded();
        EXPECT_NO_THROW(c.soft()) << c.what;
        recorded_failures const recorded = take_recorded();
        ASSERT_EQ(recorded.total, 1U) << c.what;
        EXPECT_EQ(recorded.kept[0].macro, "TAVO_EXPECT_FALSE") << c.what;
        EXPECT_EQ(recorded.kept[0].expanded, c.values) << c.what;
    }
}

// The whole record line, and the parts it is made of: the macro, the condition as written (macros
// in it unexpanded), the values.
#define SEVEN 7
TEST(Require, TheFailureIsItsParts)
{
    int line = 0;
    tavo::test_failure const f = failure_of([&] {
        line = __LINE__ + 1;
        TAVO_REQUIRE(twice(three) == SEVEN);
    });
    EXPECT_EQ(f.reason, "TAVO_REQUIRE(twice(three) == SEVEN): 6 == 7");
    EXPECT_EQ(f.lineno, line);
    recorded_failures const recorded = take_recorded();
    ASSERT_EQ(recorded.total, 1U);
    tavo::detail::failure const& parts = recorded.kept[0];
    EXPECT_EQ(parts.shape, tavo::detail::failure::form::values);
    EXPECT_EQ(parts.macro, "TAVO_REQUIRE");
    EXPECT_EQ(parts.expression, "twice(three) == SEVEN");
    EXPECT_EQ(parts.expanded, "6 == 7");
    EXPECT_EQ(parts.line, line);

    TAVO_EXPECT(abc.empty());
    recorded_failures const soft = take_recorded();
    ASSERT_EQ(soft.total, 1U);
    EXPECT_EQ(soft.reason(0), "TAVO_EXPECT(abc.empty()): false");
}

// Counts what is done to it, to prove operands are evaluated once and formatted only on failure.
struct counted {
    int value;
    int* formatted;
};
bool operator==(counted const& a, int b) { return a.value == b; }
std::ostream& operator<<(std::ostream& os, counted const& c)
{
    ++*c.formatted;
    return os << "counted " << c.value;
}

TEST(Require, EvaluatesOnceAndFormatsOnlyOnFailure)
{
    int left = 0;
    int right = 0;
    int formatted = 0;
    TAVO_REQUIRE(++left == ++right);
    TAVO_EXPECT(++left < ++right); // fails: 2 < 2
    TAVO_REQUIRE(++left);
    TAVO_REQUIRE((counted{++left, &formatted}) == 4);
    EXPECT_EQ(left, 4);
    EXPECT_EQ(right, 2);
    EXPECT_EQ(formatted, 0);
    TAVO_EXPECT((counted{++left, &formatted}) == 4);
    EXPECT_EQ(left, 5);
    EXPECT_EQ(formatted, 1);
    recorded_failures const recorded = take_recorded();
    ASSERT_EQ(recorded.total, 2U);
    EXPECT_EQ(recorded.reason(0), "TAVO_EXPECT(++left < ++right): 2 < 2");
    EXPECT_EQ(recorded.reason(1), "TAVO_EXPECT((counted{++left, &formatted}) == 4): counted 5 == 4");
}

TEST(Require, EachCountsOnceAndIsOneStatement)
{
    unsigned long long const before = tavo::detail::checks_so_far();
    int taken = 0;
    if (taken != 0)
        TAVO_REQUIRE(taken == 1);
    else if (taken != 0)
        TAVO_EXPECT(taken == 1);
    else
        taken = 1;
    TAVO_REQUIRE(taken == 1);
    TAVO_EXPECT(taken == 2);
    TAVO_EXPECT(abc.empty());
    EXPECT_EQ(taken, 1);
    EXPECT_EQ(tavo::detail::checks_so_far() - before, 3U);
    EXPECT_EQ(tavo::detail::failed_checks::count(), 2U);
    tavo::detail::failed_checks::clear();
}

TEST(Require, ContextJoinsTheFailure)
{
    tavo::detail::failed_checks::clear();
    for (int i = 0; i < 3; ++i) {
        TAVO_CAPTURE(i);
        TAVO_EXPECT(i != 2);
    }
    recorded_failures const recorded = take_recorded();
    ASSERT_EQ(recorded.total, 1U);
    EXPECT_EQ(recorded.reason(0), "TAVO_EXPECT(i != 2): 2 != 2 | with: i = 2");
}

// A destructor is noexcept, and may still check, with the soft form.
struct checks_when_destroyed {
    int value;
    ~checks_when_destroyed() { TAVO_EXPECT(value == 0); }
};

TEST(Require, ExpectWorksInDestructors)
{
    tavo::detail::failed_checks::clear();
    {
        checks_when_destroyed const c{4};
    }
    recorded_failures const recorded = take_recorded();
    ASSERT_EQ(recorded.total, 1U);
    EXPECT_EQ(recorded.reason(0), "TAVO_EXPECT(value == 0): 4 == 0");
}

// With the failure record but without the runner's formatting, a failure of plain values is the
// check's text, fatal or soft as the check says, as the value checks' is.
TEST(Require, WithoutTheRunnersFormattingAFailureIsItsText)
{
    tavo::detail::on_decided_failed = nullptr;
    tavo::detail::failed_checks::clear();
    std::string reason;
    try {
        TAVO_REQUIRE(three == 4);
    } catch (tavo::test_failure const& f) {
        reason = f.reason;
    }
    TAVO_EXPECT(three < 3);
    tavo::detail::on_decided_failed = &tavo::detail::plain_decided_failed;
    EXPECT_EQ(reason, "TAVO_REQUIRE(three == 4)");
    recorded_failures const recorded = take_recorded();
    ASSERT_EQ(recorded.kept.size(), 2U);
    EXPECT_EQ(recorded.reason(1), "TAVO_EXPECT(three < 3)");
}

// A check in a program that never included the runner or the failure record has nobody to report
// to, a soft one neither: it ends the program rather than let the failure pass unseen. Nothing
// catches it there: noexcept stands for a main with no try.
template <class Check>
void with_no_runner(Check check) noexcept // NOLINT(bugprone-exception-escape): ending there is the point
{
    tavo::detail::on_check_failed = nullptr;
    tavo::detail::on_soft_check_failed = nullptr;
    tavo::detail::on_decided_failed = nullptr;
    check();
}

TEST(RequireDeathTest, WithNoRunnerAFailedCheckEndsTheProgram)
{
    EXPECT_DEATH(with_no_runner([] { TAVO_REQUIRE(three == 4); }), "check_failed_with_no_runner");
    EXPECT_DEATH(with_no_runner([] { TAVO_EXPECT(three == 4); }), "check_failed_with_no_runner");
    EXPECT_DEATH(with_no_runner([] { TAVO_EXPECT(abc.empty()); }), "check_failed_with_no_runner");
    with_no_runner([] { TAVO_EXPECT(three == 3); }); // a passing check needs nobody
    tavo::detail::on_check_failed = &tavo::detail::throw_failed_check;
    tavo::detail::on_soft_check_failed = &tavo::detail::record_failed_check;
    tavo::detail::on_decided_failed = &tavo::detail::plain_decided_failed;
}

int const record_line = __LINE__ + 4;
void fails_twice()
{
    int a = 3;
    TAVO_EXPECT(twice(a) == 7);
    TAVO_REQUIRE(std::string("row").empty());
}

// Through the runner, the test's one record names both; Catch2's XML shows each from its parts,
// the condition as Original and the values as Expanded.
TEST(Require, ReportsCarryTheParts)
{
    recording_listener rec;
    tavo::makeRunner(rec)(tavo::test(&fails_twice, "twice"));
    std::string const here = __FILE__;
    EXPECT_EQ(*rec.log, (log_t{"start twice", "failure twice " + here + ':' + std::to_string(record_line) +
                                                  " TAVO_EXPECT(twice(a) == 7): 6 == 7 | line " +
                                                  std::to_string(record_line + 1) +
                                                  R"(: TAVO_REQUIRE(std::string("row").empty()): false)"}));

    std::ostringstream out;
    tavo::catch_xml_listener xml(out);
    tavo::makeRunner(xml)(tavo::suite(1, tavo::test(&fails_twice, "twice")), "S");
    auto const expression = [&](char const* type, int line, std::string const& original, std::string const& expanded) {
        return R"(      <Expression success="false" type=")" + std::string(type) + "\" filename=\"" + here +
               "\" line=\"" + std::to_string(line) + "\">\n        <Original>\n" + original +
               "\n        </Original>\n        <Expanded>\n" + expanded +
               "\n        </Expanded>\n      </Expression>\n";
    };
    std::string const expected =
        expression("TAVO_EXPECT", record_line, "twice(a) == 7", "6 == 7") +
        expression("TAVO_REQUIRE", record_line + 1, "std::string(&quot;row&quot;).empty()", "false");
    EXPECT_NE(out.str().find(expected), std::string::npos) << out.str();
}

} // namespace
