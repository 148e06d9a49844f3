#include <array>
#include <cfloat>
#include <climits>
#include <functional>
#include <limits>
#include <map>
#include <ostream>
#include <regex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <tavo/tavo_checks.hpp>
#include <tavo/tavo_info.hpp>
#include <tavo/tavo_matches.hpp>

#include "failure_of.hpp"

namespace {

// Rows run through the same lines of a helper, so the label streamed into each expectation is what
// tells which row went wrong. The reason is a pointer and not a string so that null can mean a
// pass. It is not owned: the text must outlive the row, as literals do, and as the strings held in
// the range_row table do while its loop runs.
struct row {
    char const* what;
    std::function<void()> check;
    char const* reason; // nullptr: the check passes
};

// Fatal checks throw their failure; soft ones record it and return. Each row is run once and what
// it left is compared with what it should have left.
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

void run_soft(row const& r)
{
    tavo::detail::failed_checks::clear();
    EXPECT_NO_THROW(r.check()) << r.what;
    recorded_failures const recorded = take_recorded();
    if (r.reason == nullptr) {
        EXPECT_EQ(recorded.total, 0U) << r.what;
        return;
    }
    ASSERT_EQ(recorded.total, 1U) << r.what;
    EXPECT_EQ(recorded.reason(0), r.reason) << r.what;
    EXPECT_EQ(recorded.kept[0].file, __FILE__) << r.what;
}

// The operands below sit at namespace scope, where the lambdas of the tables can name them without
// a capture. The name is also part of what is tested: `TAVO_CHECK_EQUAL(0xaf, fifteen): 175 vs 15`
// has each operand as written before the colon and its value after it.
int const fifteen = 15;
std::vector<int> const one_two = {1, 2};
// Holds the same characters as the literal "abc" but at another address, so a comparison of
// pointers would fail where the rows expect equality by text.
char const abc_buffer[] = {'a', 'b', 'c', '\0'};
// A null with the type of a C string. A bare nullptr would have a type of its own and not reach
// the handling of texts.
char const* const null_text = nullptr;
double const inf = std::numeric_limits<double>::infinity();
double const nan = std::numeric_limits<double>::quiet_NaN();

// The ordering rows sit on the boundary: LESS and GREATER must fail on 2 and 2, LESS_EQUAL and
// GREATER_EQUAL must pass on them. Integers of mixed sign have to compare by their mathematical
// value. The built-in `-1 == UINT_MAX` converts -1 to 4294967295 and holds, yet the row wants a
// failure; the built-in `-1 < 0U` is false for the same reason, yet the row wants a pass. A null C
// string equals only another null and sorts before the empty text.
TEST(ValueChecks, FatalPassAndFailPaths)
{
    // CLOSE_FRACTION divides the difference by the larger magnitude. 100 and 111 give 11 / 111 =
    // 0.099, within 0.1, while dividing by 100 would give 0.11 and fail; 100 and 112.5 give 12.5 /
    // 112.5 = 0.111 and fail. Zero against 1e-300 gives 1, far above the 0.5 allowed. Equal
    // infinities pass although inf - inf is nan, so equality has to be settled before the
    // difference is used. Infinity against DBL_MAX reports the fraction inf, not the nan of inf /
    // inf. A nan fails even against itself.
    row const rows[] = {
        {"equal", [] { TAVO_CHECK_EQUAL(15, fifteen); }, nullptr},
        {"equal fails", [] { TAVO_CHECK_EQUAL(0xaf, fifteen); }, "TAVO_CHECK_EQUAL(0xaf, fifteen): 175 vs 15"},
        {"not equal", [] { TAVO_CHECK_NOT_EQUAL(1, 2); }, nullptr},
        {"not equal fails", [] { TAVO_CHECK_NOT_EQUAL(3, 3); }, "TAVO_CHECK_NOT_EQUAL(3, 3): 3 vs 3"},
        {"less", [] { TAVO_CHECK_LESS(1, 2); }, nullptr},
        {"less fails", [] { TAVO_CHECK_LESS(2, 2); }, "TAVO_CHECK_LESS(2, 2): 2 vs 2"},
        {"less equal", [] { TAVO_CHECK_LESS_EQUAL(2, 2); }, nullptr},
        {"less equal fails", [] { TAVO_CHECK_LESS_EQUAL(3, 2); }, "TAVO_CHECK_LESS_EQUAL(3, 2): 3 vs 2"},
        {"greater", [] { TAVO_CHECK_GREATER(3, 2); }, nullptr},
        {"greater fails", [] { TAVO_CHECK_GREATER(2, 2); }, "TAVO_CHECK_GREATER(2, 2): 2 vs 2"},
        {"greater equal", [] { TAVO_CHECK_GREATER_EQUAL(2, 2); }, nullptr},
        {"greater equal fails", [] { TAVO_CHECK_GREATER_EQUAL(1, 2); }, "TAVO_CHECK_GREATER_EQUAL(1, 2): 1 vs 2"},
        {"close", [] { TAVO_CHECK_CLOSE(0.1 * 3, 0.3, 1e-12); }, nullptr},
        {"close fails", [] { TAVO_CHECK_CLOSE(1.0, 1.5, 0.25); },
         "TAVO_CHECK_CLOSE(1.0, 1.5, 0.25): 1 vs 1.5, difference 0.5"},
        {"close on equal infinities", [] { TAVO_CHECK_CLOSE(inf, inf, 0.0); }, nullptr},
        {"close on nan", [] { TAVO_CHECK_CLOSE(nan, nan, 1.0); },
         "TAVO_CHECK_CLOSE(nan, nan, 1.0): nan vs nan, difference nan"},
        {"fraction at a large magnitude", [] { TAVO_CHECK_CLOSE_FRACTION(1e9, 1e9 + 1, 1e-8); }, nullptr},
        {"fraction of the larger magnitude", [] { TAVO_CHECK_CLOSE_FRACTION(100.0, 111.0, 0.1); }, nullptr},
        {"fraction of the larger, either side", [] { TAVO_CHECK_CLOSE_FRACTION(-111.0, -100.0, 0.1); }, nullptr},
        {"fraction of integers", [] { TAVO_CHECK_CLOSE_FRACTION(1000, 1001, 0.001); }, nullptr},
        {"fraction fails", [] { TAVO_CHECK_CLOSE_FRACTION(100.0, 112.5, 0.1); },
         "TAVO_CHECK_CLOSE_FRACTION(100.0, 112.5, 0.1): 100 vs 112.5, difference 12.5, fraction 0.1111111111111111"},
        {"fraction never met near zero", [] { TAVO_CHECK_CLOSE_FRACTION(0.0, 1e-300, 0.5); },
         "TAVO_CHECK_CLOSE_FRACTION(0.0, 1e-300, 0.5): 0 vs 1e-300, difference 1e-300, fraction 1"},
        {"fraction on zeros", [] { TAVO_CHECK_CLOSE_FRACTION(0.0, -0.0, 0.0); }, nullptr},
        {"fraction on equal infinities", [] { TAVO_CHECK_CLOSE_FRACTION(-inf, -inf, 0.0); }, nullptr},
        {"fraction: infinity is close to no finite value", [] { TAVO_CHECK_CLOSE_FRACTION(inf, DBL_MAX, 0.5); },
         "TAVO_CHECK_CLOSE_FRACTION(inf, DBL_MAX, 0.5): inf vs 1.7976931348623157e+308, difference inf, fraction inf"},
        {"fraction: nor to the other infinity", [] { TAVO_CHECK_CLOSE_FRACTION(inf, -inf, 1.0); },
         "TAVO_CHECK_CLOSE_FRACTION(inf, -inf, 1.0): inf vs -inf, difference inf, fraction inf"},
        {"fraction on nan", [] { TAVO_CHECK_CLOSE_FRACTION(nan, nan, 1.0); },
         "TAVO_CHECK_CLOSE_FRACTION(nan, nan, 1.0): nan vs nan, difference nan, fraction nan"},
        {"fraction on nan and a number", [] { TAVO_CHECK_CLOSE_FRACTION(1.0, nan, 1.0); },
         "TAVO_CHECK_CLOSE_FRACTION(1.0, nan, 1.0): 1 vs nan, difference nan, fraction nan"},
        {"C strings by text", [] { TAVO_CHECK_EQUAL("abc", abc_buffer); }, nullptr},
        {"C strings differ", [] { TAVO_CHECK_EQUAL("abd", abc_buffer); },
         R"(TAVO_CHECK_EQUAL("abd", abc_buffer): "abd" vs "abc")"},
        {"C strings ordered", [] { TAVO_CHECK_LESS(abc_buffer, "abd"); }, nullptr},
        {"null C strings equal", [] { TAVO_CHECK_EQUAL(null_text, null_text); }, nullptr},
        {"null C string first", [] { TAVO_CHECK_LESS(null_text, ""); }, nullptr},
        {"null and text", [] { TAVO_CHECK_EQUAL(null_text, "x"); },
         R"(TAVO_CHECK_EQUAL(null_text, "x"): nullptr vs "x")"},
        {"string and literal", [] { TAVO_CHECK_EQUAL(std::string("a"), "a"); }, nullptr},
        {"signed against unsigned", [] { TAVO_CHECK_EQUAL(-1, UINT_MAX); },
         "TAVO_CHECK_EQUAL(-1, UINT_MAX): -1 vs 4294967295"},
        {"minus one below zero", [] { TAVO_CHECK_LESS(-1, 0U); }, nullptr},
        {"zero above minus one", [] { TAVO_CHECK_GREATER(0ULL, -1LL); }, nullptr},
        {"braced operand",
         [] {
             // The preprocessor protects commas inside parentheses but not inside braces, so this
             // call arrives in three pieces: `one_two`, `std::vector<int>{1` and `2}`. The check
             // must still see two operands, and the text in the next row must come out joined as
             // it was written.
             TAVO_CHECK_EQUAL(one_two, std::vector<int>{1, 2});
         },
         nullptr},
        {"braced operand fails",
         [] {
             // The two common elements match and the left range ends at index 2, so the difference
             // is placed at [2], with (end) for the element that is not there.
             TAVO_CHECK_EQUAL(one_two, std::vector<int>{1, 2, 3});
         },
         "TAVO_CHECK_EQUAL(one_two, std::vector<int>{1, 2, 3}): {1, 2} vs {1, 2, 3}, lengths 2 vs 3, first "
         "difference at [2]: (end) vs 3"},
        {"template arguments", [] { TAVO_CHECK_EQUAL(std::pair<int, char>(1, 'a'), std::make_pair(1, 'b')); },
         "TAVO_CHECK_EQUAL(std::pair<int, char>(1, 'a'), std::make_pair(1, 'b')): (1, 'a') vs (1, 'b')"},
        {"map with braces",
         [] {
             // Commas stand in the template arguments and in the braces of both operands, so
             // neither their number nor their place tells the preprocessor where the first operand
             // ends. The maps share the key 1 and differ in its value, 2 against 3, which is
             // enough for NOT_EQUAL to hold.
             TAVO_CHECK_NOT_EQUAL(std::map<int, int>{{1, 2}}, std::map<int, int>{{1, 3}});
         },
         nullptr},
    };
    for (row const& r : rows)
        run_fatal(r);
}

TEST(ValueChecks, SoftTwinsRecordAndReturn)
{
    row const rows[] = {
        {"expect", [] { TAVO_EXPECT(fifteen == 15); }, nullptr},
        {"expect fails", [] { TAVO_EXPECT(fifteen == 16); }, "TAVO_EXPECT(fifteen == 16): 15 == 16"},
        {"expect with commas", [] { TAVO_EXPECT(std::pair<int, int>(1, 2) == std::make_pair(1, 3)); },
         "TAVO_EXPECT(std::pair<int, int>(1, 2) == std::make_pair(1, 3)): (1, 2) == (1, 3)"},
        {"equal", [] { TAVO_EXPECT_EQUAL(15, fifteen); }, nullptr},
        {"equal fails", [] { TAVO_EXPECT_EQUAL(0xaf, fifteen); }, "TAVO_EXPECT_EQUAL(0xaf, fifteen): 175 vs 15"},
        {"not equal fails", [] { TAVO_EXPECT_NOT_EQUAL(3, 3); }, "TAVO_EXPECT_NOT_EQUAL(3, 3): 3 vs 3"},
        {"less fails", [] { TAVO_EXPECT_LESS(2, 2); }, "TAVO_EXPECT_LESS(2, 2): 2 vs 2"},
        {"less equal fails", [] { TAVO_EXPECT_LESS_EQUAL(3, 2); }, "TAVO_EXPECT_LESS_EQUAL(3, 2): 3 vs 2"},
        {"greater fails", [] { TAVO_EXPECT_GREATER(2, 2); }, "TAVO_EXPECT_GREATER(2, 2): 2 vs 2"},
        {"greater equal fails", [] { TAVO_EXPECT_GREATER_EQUAL(1, 2); }, "TAVO_EXPECT_GREATER_EQUAL(1, 2): 1 vs 2"},
        {"close", [] { TAVO_EXPECT_CLOSE(1.0, 1.0 + 1e-12, 1e-9); }, nullptr},
        {"close fails", [] { TAVO_EXPECT_CLOSE(1.0, 1.5, 0.25); },
         "TAVO_EXPECT_CLOSE(1.0, 1.5, 0.25): 1 vs 1.5, difference 0.5"},
        {"close fraction", [] { TAVO_EXPECT_CLOSE_FRACTION(1e6, 1e6 + 1, 1e-6); }, nullptr},
        {"close fraction fails", [] { TAVO_EXPECT_CLOSE_FRACTION(1.0, 1.25, 0.1); },
         "TAVO_EXPECT_CLOSE_FRACTION(1.0, 1.25, 0.1): 1 vs 1.25, difference 0.25, fraction 0.2"},
        {"throws", [] { TAVO_EXPECT_THROWS(throw std::out_of_range("x"), std::logic_error); }, nullptr},
        {"throws fails", [] { TAVO_EXPECT_THROWS(static_cast<void>(0), std::logic_error); },
         "TAVO_EXPECT_THROWS(static_cast<void>(0), std::logic_error): nothing was thrown"},
        {"nothrow", [] { TAVO_EXPECT_NOTHROW(static_cast<void>(0)); }, nullptr},
        {"nothrow fails", [] { TAVO_EXPECT_NOTHROW(throw 1); }, "TAVO_EXPECT_NOTHROW(throw 1): threw int"},
        {"throws with", [] { TAVO_EXPECT_THROWS_WITH(throw std::out_of_range("x"), std::logic_error, "x"); }, nullptr},
        {"throws with another message",
         [] { TAVO_EXPECT_THROWS_WITH(throw std::out_of_range("x"), std::logic_error, "y"); },
         R"(TAVO_EXPECT_THROWS_WITH(throw std::out_of_range("x"), std::logic_error, "y"): message "x" is not "y")"},
        {"throws with another type", [] { TAVO_EXPECT_THROWS_WITH(throw 1, std::logic_error, "y"); },
         R"(TAVO_EXPECT_THROWS_WITH(throw 1, std::logic_error, "y"): threw int but expected std::logic_error)"},
        {"throws with nothing thrown", [] { TAVO_EXPECT_THROWS_WITH(static_cast<void>(0), std::logic_error, "y"); },
         R"(TAVO_EXPECT_THROWS_WITH(static_cast<void>(0), std::logic_error, "y"): nothing was thrown)"},
        {"throws any", [] { TAVO_EXPECT_THROWS_ANY(throw 1); }, nullptr},
        {"throws any fails", [] { TAVO_EXPECT_THROWS_ANY(static_cast<void>(0)); },
         "TAVO_EXPECT_THROWS_ANY(static_cast<void>(0)): nothing was thrown"},
    };
    for (row const& r : rows)
        run_soft(r);
}

// 0, 1, 2, ... n - 1, with `value` at `at`.
std::vector<int> counting(int n, int at = -1, int value = 0)
{
    // n must not be negative: the cast would turn it into a huge size and the allocation would
    // fail.
    std::vector<int> v(static_cast<std::size_t>(n));
    // Each element equals its index, so positions can be read straight from the texts. The default
    // at of -1 matches no index and changes nothing; counting(100, 40, 7) has 7 where 40 would be.
    for (int i = 0; i < n; ++i)
        v[static_cast<std::size_t>(i)] = i == at ? value : i;
    return v;
}

// How a range of counting(n) is shown: its first 32 elements, then how many more there are.
std::string counting_shown(int n, int at = -1, int value = 0)
{
    // counting_shown(40) ends in `31, ... and 8 more}`, and an n of 0 gives `{}`. A change at
    // index 32 or later would not be visible in the result, which is why the rows that differ at
    // 40 and 99 call it without at, while those that differ at 3 and 30 pass it.
    std::string out = "{";
    for (int i = 0; i < n && i < 32; ++i)
        out += (i == 0 ? "" : ", ") + std::to_string(i == at ? value : i);
    // At exactly 32 the brace closes with no remark, as nothing has been left out.
    return out + (n > 32 ? ", ... and " + std::to_string(n - 32) + " more}" : "}");
}

// Named so that the left operand stays short in the many texts that quote it, next to the call on
// the right.
std::vector<int> const hundred = counting(100);

// A range with an operator<< of its own, which is how it is shown.
struct digits_in {
    // An array member makes the type an aggregate with nested braces, so `digits_in{{1, 2}}` fills
    // it.
    std::array<int, 2> digits;
    // begin and end are enough to make this a range. The row that uses it still expects `12 vs
    // 13`, with no braces and no first difference, so the type's own operator<< must win over the
    // form for ranges.
    int const* begin() const { return digits.data(); }
    int const* end() const { return digits.data() + digits.size(); }
    bool operator==(digits_in const& o) const { return digits == o.digits; }
};
// Writes the digits with nothing between them, so {1, 2} comes out as 12 and cannot be mistaken
// for the text of a range.
std::ostream& operator<<(std::ostream& os, digits_in const& d) { return os << d.digits[0] << d.digits[1]; }

// The reason is a std::string here because many expected texts are put together at run time from
// counting_shown. It has no null, so this table can hold failing checks only.
struct range_row {
    char const* what;
    std::function<void()> check;
    std::string reason;
};

// Lengths are named only where they differ, and the first difference only where there is one:
// NOT_EQUAL on equal ranges fails with just the two values. When elements near the difference are
// not among the 32 shown, a window follows that reaches four elements to either side.
TEST(RangeChecks, SayWhereTwoRangesFirstDiffer)
{
    // A difference at [40] gives the window [36] to [44]. One at [30] is itself among the elements
    // shown, but its neighbours run to [34], past the last one shown at [31], so it gets the
    // window [26] to [34]. One at [3] needs none. At [99] the window stops at the end of the range
    // and has no dots after it. For 40 elements against 41, the left window ends at 39 and the
    // right one goes on to 40.
    range_row const rows[] = {
        {"an element in the middle",
         [] {
             // The elements at [2] are equal again, so a search from the back or a count of
             // differences would not give [1]. With equal lengths no lengths are named.
             TAVO_CHECK_EQUAL(std::vector<int>{1, 2, 3}, std::vector<int>{1, 5, 3});
         },
         "TAVO_CHECK_EQUAL(std::vector<int>{1, 2, 3}, std::vector<int>{1, 5, 3}): {1, 2, 3} vs {1, 5, 3}, first "
         "difference at [1]: 2 vs 5"},
        {"the shorter ends first",
         [] {
             // The mirror of a missing element on the left: all of the shorter range matches, so
             // the difference is its end, and (end) stands on the right.
             TAVO_CHECK_EQUAL(std::vector<int>{1, 2, 3}, std::vector<int>{1, 2});
         },
         "TAVO_CHECK_EQUAL(std::vector<int>{1, 2, 3}, std::vector<int>{1, 2}): {1, 2, 3} vs {1, 2}, lengths 3 vs 2, "
         "first difference at [2]: 3 vs (end)"},
        {"an empty range", [] { TAVO_CHECK_EQUAL(std::vector<int>{}, std::vector<int>{4}); },
         "TAVO_CHECK_EQUAL(std::vector<int>{}, std::vector<int>{4}): {} vs {4}, lengths 0 vs 1, first difference at "
         "[0]: (end) vs 4"},
        {"beyond the elements shown, with the elements around it",
         [] { TAVO_CHECK_EQUAL(hundred, counting(100, 40, 7)); },
         "TAVO_CHECK_EQUAL(hundred, counting(100, 40, 7)): " + counting_shown(100) + " vs " + counting_shown(100) +
             ", first difference at [40]: 40 vs 7, from [36]: {..., 36, 37, 38, 39, 40, 41, 42, 43, 44, ...} vs "
             "{..., 36, 37, 38, 39, 7, 41, 42, 43, 44, ...}"},
        {"among the elements shown, with no more of them", [] { TAVO_CHECK_EQUAL(hundred, counting(100, 3, -1)); },
         "TAVO_CHECK_EQUAL(hundred, counting(100, 3, -1)): " + counting_shown(100) + " vs " +
             counting_shown(100, 3, -1) + ", first difference at [3]: 3 vs -1"},
        {"next to the last one shown", [] { TAVO_CHECK_EQUAL(hundred, counting(100, 30, -1)); },
         "TAVO_CHECK_EQUAL(hundred, counting(100, 30, -1)): " + counting_shown(100) + " vs " +
             counting_shown(100, 30, -1) +
             ", first difference at [30]: 30 vs -1, from [26]: {..., 26, 27, 28, 29, 30, 31, 32, 33, 34, ...} vs "
             "{..., 26, 27, 28, 29, -1, 31, 32, 33, 34, ...}"},
        {"at the last element", [] { TAVO_CHECK_EQUAL(hundred, counting(100, 99, -1)); },
         "TAVO_CHECK_EQUAL(hundred, counting(100, 99, -1)): " + counting_shown(100) + " vs " + counting_shown(100) +
             ", first difference at [99]: 99 vs -1, from [95]: {..., 95, 96, 97, 98, 99} vs {..., 95, 96, 97, 98, -1}"},
        {"a long range ends first", [] { TAVO_CHECK_EQUAL(counting(40), counting(41)); },
         "TAVO_CHECK_EQUAL(counting(40), counting(41)): " + counting_shown(40) + " vs " + counting_shown(41) +
             ", lengths 40 vs 41, first difference at [40]: (end) vs 40, from [36]: {..., 36, 37, 38, 39} vs {..., "
             "36, 37, 38, 39, 40}"},
        {"any relation",
         [] {
             // The ordering is decided at the first unequal pair, 3 against 2 at [1], which is the
             // same place an equality check would name. The search for it therefore does not
             // depend on the relation that failed.
             TAVO_CHECK_LESS(std::vector<int>{1, 3}, std::vector<int>{1, 2});
         },
         "TAVO_CHECK_LESS(std::vector<int>{1, 3}, std::vector<int>{1, 2}): {1, 3} vs {1, 2}, first difference at "
         "[1]: 3 vs 2"},
        {"equal ranges have no difference", [] { TAVO_CHECK_NOT_EQUAL(one_two, one_two); },
         "TAVO_CHECK_NOT_EQUAL(one_two, one_two): {1, 2} vs {1, 2}"},
        {"fixed-size arrays",
         [] {
             // Parentheses keep each operand in one piece for the preprocessor. They belong to the
             // operand as written, so the expected text repeats them.
             TAVO_CHECK_EQUAL((std::array<int, 2>{1, 2}), (std::array<int, 2>{1, 3}));
         },
         "TAVO_CHECK_EQUAL((std::array<int, 2>{1, 2}), (std::array<int, 2>{1, 3})): {1, 2} vs {1, 3}, first "
         "difference at [1]: 2 vs 3"},
        {"maps by their pairs",
         [] {
             // The elements of a map are its pairs. The keys agree, but the difference is still
             // given as the whole pair, (1, 2) vs (1, 3), at the pair's place in the map and not
             // by its key.
             TAVO_CHECK_EQUAL((std::map<int, int>{{1, 2}}), (std::map<int, int>{{1, 3}}));
         },
         "TAVO_CHECK_EQUAL((std::map<int, int>{{1, 2}}), (std::map<int, int>{{1, 3}})): {(1, 2)} vs {(1, 3)}, first "
         "difference at [0]: (1, 2) vs (1, 3)"},
        {"bools as bools",
         [] {
             // std::vector<bool> hands out proxy objects in place of bool references. The text
             // must read true and false all the same, for the whole range and for the single
             // element.
             TAVO_CHECK_EQUAL(std::vector<bool>{true, false}, std::vector<bool>{true, true});
         },
         "TAVO_CHECK_EQUAL(std::vector<bool>{true, false}, std::vector<bool>{true, true}): {true, false} vs {true, "
         "true}, first difference at [1]: false vs true"},
        {"nested ranges by their elements",
         [] {
             // The difference is placed in the outer range only: [1] shows {2} vs {3} as wholes,
             // with no index inside them.
             TAVO_CHECK_EQUAL((std::vector<std::vector<int>>{{1}, {2}}), (std::vector<std::vector<int>>{{1}, {3}}));
         },
         "TAVO_CHECK_EQUAL((std::vector<std::vector<int>>{{1}, {2}}), (std::vector<std::vector<int>>{{1}, {3}})): "
         "{{1}, {2}} vs {{1}, {3}}, first difference at [1]: {2} vs {3}"},
        {"texts are no ranges", [] { TAVO_CHECK_EQUAL(std::string("abc"), std::string("abd")); },
         R"(TAVO_CHECK_EQUAL(std::string("abc"), std::string("abd")): "abc" vs "abd")"},
        {"a range with its own operator<<",
         [] {
             TAVO_CHECK_EQUAL(digits_in{{1, 2}}, digits_in{{1, 3}});
         },
         "TAVO_CHECK_EQUAL(digits_in{{1, 2}}, digits_in{{1, 3}}): 12 vs 13"},
    };
    // The temporary row borrows the characters of r.reason, which stays in rows until the loop is
    // done. The pointer is therefore good for the whole call.
    for (range_row const& r : rows)
        run_fatal({r.what, r.check, r.reason.c_str()});
    // The soft form must build the same range text, under its own macro name.
    run_soft({"soft", [] { TAVO_EXPECT_EQUAL(one_two, std::vector<int>{1}); },
              "TAVO_EXPECT_EQUAL(one_two, std::vector<int>{1}): {1, 2} vs {1}, lengths 2 vs 1, first difference at "
              "[1]: 2 vs (end)"});
}

// No NUL follows the c, so a length taken with strlen would run past the array. The row that uses
// it expects "abc", which means the bound of 3 has to end the text.
char const unterminated[3] = {'a', 'b', 'c'};
// The array holds a, b, NUL, c, d and the final NUL. Its text ends at the first NUL, so "cd" is
// not found in it although the characters are there.
char const with_nul[] = "ab\0cd";
// A std::regex does not give its pattern back, so failures with it say `the regex` where a pattern
// passed as text would be quoted.
std::regex const digits("[0-9]+");

// A null text is kept apart from an empty one. The empty text is part of "abc" and starts it, but
// null does not even contain "", and "" does not contain null; null in null is the one such pair
// that passes. In the texts null shows as nullptr without quotes.
TEST(TextChecks, PartsOfTextsAndWholeMatches)
{
    // Some rows catch a search that ignores position: "ab" occurs in "xab" but not at its start,
    // ".cpp" in "a.cpp.bak" but not at its end. In others the part is longer than the text; for
    // ".cpp" against "pp" a start computed as 2 - 4 in unsigned arithmetic would wrap round.
    // MATCHES covers the whole text, so "[0-9]+" fails on "id 42", and the digits regex on "42"
    // followed by a line break.
    row const fatal_rows[] = {
        {"contains", [] { TAVO_CHECK_CONTAINS(std::string("hello world"), "lo w"); }, nullptr},
        {"contains a std::string in a view",
         [] { TAVO_CHECK_CONTAINS(std::string_view("hello world"), std::string("world")); }, nullptr},
        {"contains in a char array", [] { TAVO_CHECK_CONTAINS(abc_buffer, "bc"); }, nullptr},
        {"contains the empty text", [] { TAVO_CHECK_CONTAINS("abc", ""); }, nullptr},
        {"contains fails", [] { TAVO_CHECK_CONTAINS(std::string("hello"), "world"); },
         R"(TAVO_CHECK_CONTAINS(std::string("hello"), "world"): "hello" does not contain "world")"},
        {"contains shows both texts escaped", [] { TAVO_CHECK_CONTAINS("line\none", "\t\""); },
         R"(TAVO_CHECK_CONTAINS("line\none", "\t\""): "line\none" does not contain "\t\"")"},
        {"an unterminated array ends at its end", [] { TAVO_CHECK_CONTAINS(unterminated, "abcd"); },
         R"(TAVO_CHECK_CONTAINS(unterminated, "abcd"): "abc" does not contain "abcd")"},
        {"an array ends at its first NUL", [] { TAVO_CHECK_CONTAINS(with_nul, "cd"); },
         R"(TAVO_CHECK_CONTAINS(with_nul, "cd"): "ab" does not contain "cd")"},
        {"a null text contains no text", [] { TAVO_CHECK_CONTAINS(null_text, ""); },
         R"(TAVO_CHECK_CONTAINS(null_text, ""): nullptr does not contain "")"},
        {"a null part is in no text", [] { TAVO_CHECK_CONTAINS("", null_text); },
         R"(TAVO_CHECK_CONTAINS("", null_text): "" does not contain nullptr)"},
        {"null in null", [] { TAVO_CHECK_CONTAINS(null_text, null_text); }, nullptr},
        {"starts with", [] { TAVO_CHECK_STARTS_WITH(std::string("prefix-rest"), "prefix"); }, nullptr},
        {"starts with itself", [] { TAVO_CHECK_STARTS_WITH(abc_buffer, std::string("abc")); }, nullptr},
        {"starts with the empty text", [] { TAVO_CHECK_STARTS_WITH("abc", ""); }, nullptr},
        {"a prefix longer than the text", [] { TAVO_CHECK_STARTS_WITH("ab", "abc"); },
         R"(TAVO_CHECK_STARTS_WITH("ab", "abc"): "ab" does not start with "abc")"},
        {"a prefix found later", [] { TAVO_CHECK_STARTS_WITH("xab", "ab"); },
         R"(TAVO_CHECK_STARTS_WITH("xab", "ab"): "xab" does not start with "ab")"},
        {"a null text starts with no text", [] { TAVO_CHECK_STARTS_WITH(null_text, "a"); },
         R"(TAVO_CHECK_STARTS_WITH(null_text, "a"): nullptr does not start with "a")"},
        {"ends with", [] { TAVO_CHECK_ENDS_WITH(std::string_view("file.cpp"), ".cpp"); }, nullptr},
        {"ends with itself", [] { TAVO_CHECK_ENDS_WITH(".cpp", ".cpp"); }, nullptr},
        {"a suffix found earlier", [] { TAVO_CHECK_ENDS_WITH("a.cpp.bak", ".cpp"); },
         R"(TAVO_CHECK_ENDS_WITH("a.cpp.bak", ".cpp"): "a.cpp.bak" does not end with ".cpp")"},
        {"a suffix longer than the text", [] { TAVO_CHECK_ENDS_WITH("pp", ".cpp"); },
         R"(TAVO_CHECK_ENDS_WITH("pp", ".cpp"): "pp" does not end with ".cpp")"},
        {"a null suffix ends no text", [] { TAVO_CHECK_ENDS_WITH("abc", null_text); },
         R"(TAVO_CHECK_ENDS_WITH("abc", null_text): "abc" does not end with nullptr)"},
        {"matches a pattern", [] { TAVO_CHECK_MATCHES("2024-01-31", "[0-9]{4}-[0-9]{2}-[0-9]{2}"); }, nullptr},
        {"matches a regex", [] { TAVO_CHECK_MATCHES(std::string("42"), digits); }, nullptr},
        {"matches with commas outside parentheses",
         [] {
             // The comma in the braces splits the regex in two for the preprocessor, and the check
             // has to put it together again. Only with icase does a.c match ABC, so a lost second
             // argument would show as a failure.
             TAVO_CHECK_MATCHES(std::string("ABC"), std::regex{"a.c", std::regex::icase});
         },
         nullptr},
        {"a pattern matches the whole text", [] { TAVO_CHECK_MATCHES("id 42", "[0-9]+"); },
         R"(TAVO_CHECK_MATCHES("id 42", "[0-9]+"): "id 42" does not match "[0-9]+" as a whole)"},
        {"a regex matches the whole text", [] { TAVO_CHECK_MATCHES(std::string_view("42\n"), digits); },
         R"(TAVO_CHECK_MATCHES(std::string_view("42\n"), digits): "42\n" does not match the regex as a whole)"},
        {"a null text matches no regex", [] { TAVO_CHECK_MATCHES(null_text, std::regex(".*")); },
         "TAVO_CHECK_MATCHES(null_text, std::regex(\".*\")): nullptr does not match the regex as a whole"},
        {"a null text matches no pattern", [] { TAVO_CHECK_MATCHES(null_text, ".*"); },
         R"(TAVO_CHECK_MATCHES(null_text, ".*"): nullptr does not match ".*" as a whole)"},
    };
    for (row const& r : fatal_rows)
        run_fatal(r);
    // Each text check has a passing and a failing row here, enough to show that the soft form
    // gives the same wording under its own name.
    row const soft_rows[] = {
        {"contains", [] { TAVO_EXPECT_CONTAINS("abc", "b"); }, nullptr},
        {"contains fails", [] { TAVO_EXPECT_CONTAINS("abc", "d"); },
         R"(TAVO_EXPECT_CONTAINS("abc", "d"): "abc" does not contain "d")"},
        {"starts with", [] { TAVO_EXPECT_STARTS_WITH("abc", "a"); }, nullptr},
        {"starts with fails", [] { TAVO_EXPECT_STARTS_WITH("abc", "b"); },
         R"(TAVO_EXPECT_STARTS_WITH("abc", "b"): "abc" does not start with "b")"},
        {"ends with", [] { TAVO_EXPECT_ENDS_WITH("abc", "c"); }, nullptr},
        {"ends with fails", [] { TAVO_EXPECT_ENDS_WITH("abc", "b"); },
         R"(TAVO_EXPECT_ENDS_WITH("abc", "b"): "abc" does not end with "b")"},
        {"matches", [] { TAVO_EXPECT_MATCHES("abc", "a.c"); }, nullptr},
        {"matches fails", [] { TAVO_EXPECT_MATCHES("abc", digits); },
         R"(TAVO_EXPECT_MATCHES("abc", digits): "abc" does not match the regex as a whole)"},
    };
    for (row const& r : soft_rows)
        run_soft(r);
}

// A pattern that is no regular expression is a fault of the test, not of what it checks.
TEST(TextChecks, APatternThatIsNoRegexIsAnError)
{
    tavo::detail::failed_checks::clear();
    // The unclosed bracket makes the construction of the regex throw std::regex_error. It has to
    // leave the check unchanged, and not be turned into a test_failure.
    EXPECT_THROW(TAVO_CHECK_MATCHES("a", "[a"), std::regex_error);
    // Even the soft form lets this exception out, although it returns after an ordinary mismatch.
    // Nothing may have been recorded by then, as the count of zero below shows.
    EXPECT_THROW(TAVO_EXPECT_MATCHES("a", "(a"), std::regex_error);
    EXPECT_EQ(tavo::detail::failed_checks::count(), 0U);
}

// A by-value parameter drops const and volatile, a reference keeps them: each operand must still
// reach exactly one check.
enum class level { low, high };
// These are variables because the qualifiers have to sit on the operand itself. fixed_seven has
// both, volatile_seven only volatile, and they are compared with each other to mix the two.
int volatile volatile_seven = 7;
int const volatile fixed_seven = 7;
double volatile volatile_half = 0.5;
// No values are given to the enumerators, so low is 0 and high is 1; that is the 1 in the expected
// text.
level volatile volatile_level = level::high;
char volatile volatile_letter = 'q';
// The pointer is volatile, not the characters it points to, so once read it is an ordinary C
// string and compares by its text.
char const* volatile volatile_text = "abc";
// Here the characters are volatile. A char volatile* does not convert to char const*, so it cannot
// be read as a C string, and the rows expect it to compare and show as an address.
char volatile volatile_buffer[] = "abc";

TEST(ValueChecks, CvQualifiedOperandsShowTheirValues)
{
    // Dropping the qualifiers must not change how a value is treated: the character is still
    // quoted as 'q', the pointer to text still shows its text, and 7 against 8U is still compared
    // as numbers. 0.5 against the integer 7 gives the difference 6.5, so CLOSE takes operands of
    // two types.
    row const fatal_rows[] = {
        {"volatile", [] { TAVO_CHECK_EQUAL(7, volatile_seven); }, nullptr},
        {"volatile fails", [] { TAVO_CHECK_EQUAL(8, volatile_seven); }, "TAVO_CHECK_EQUAL(8, volatile_seven): 8 vs 7"},
        {"const volatile on both sides", [] { TAVO_CHECK_LESS(fixed_seven, volatile_seven); },
         "TAVO_CHECK_LESS(fixed_seven, volatile_seven): 7 vs 7"},
        {"const volatile against unsigned", [] { TAVO_CHECK_GREATER(fixed_seven, 8U); },
         "TAVO_CHECK_GREATER(fixed_seven, 8U): 7 vs 8"},
        {"volatile enumeration", [] { TAVO_CHECK_NOT_EQUAL(volatile_level, level::high); },
         "TAVO_CHECK_NOT_EQUAL(volatile_level, level::high): 1 vs 1"},
        {"volatile character", [] { TAVO_CHECK_EQUAL(volatile_letter, 'r'); },
         "TAVO_CHECK_EQUAL(volatile_letter, 'r'): 'q' vs 'r'"},
        {"volatile floating point", [] { TAVO_CHECK_GREATER_EQUAL(volatile_half, 0.75); },
         "TAVO_CHECK_GREATER_EQUAL(volatile_half, 0.75): 0.5 vs 0.75"},
        {"volatile close", [] { TAVO_CHECK_CLOSE(volatile_half, fixed_seven, 1.0); },
         "TAVO_CHECK_CLOSE(volatile_half, fixed_seven, 1.0): 0.5 vs 7, difference 6.5"},
        {"volatile pointer to a text", [] { TAVO_CHECK_EQUAL(volatile_text, "abd"); },
         R"(TAVO_CHECK_EQUAL(volatile_text, "abd"): "abc" vs "abd")"},
        {"volatile characters compare as a pointer", [] { TAVO_CHECK_EQUAL(&volatile_buffer[0], &volatile_buffer[0]); },
         nullptr},
    };
    for (row const& r : fatal_rows)
        run_fatal(r);
    // This failure stands outside the table because its text holds an address known only at run
    // time.
    tavo::test_failure const f =
        failure_of([] { TAVO_CHECK_EQUAL(&volatile_buffer[0], static_cast<char volatile*>(nullptr)); });
    // The expected text is built from the same address. The cast to void const volatile* makes
    // format_value show it as a pointer, which is what the check is expected to do with a char
    // volatile*.
    EXPECT_EQ(f.reason, "TAVO_CHECK_EQUAL(&volatile_buffer[0], static_cast<char volatile*>(nullptr)): " +
                            tavo::format_value(static_cast<void const volatile*>(&volatile_buffer[0])) + " vs nullptr");
    tavo::detail::failed_checks::clear();
    row const soft_rows[] = {
        {"volatile", [] { TAVO_EXPECT_EQUAL(volatile_seven, fixed_seven); }, nullptr},
        {"volatile fails", [] { TAVO_EXPECT_LESS_EQUAL(volatile_seven, 6); },
         "TAVO_EXPECT_LESS_EQUAL(volatile_seven, 6): 7 vs 6"},
        {"const volatile close", [] { TAVO_EXPECT_CLOSE(fixed_seven, 7.25, 0.125); },
         "TAVO_EXPECT_CLOSE(fixed_seven, 7.25, 0.125): 7 vs 7.25, difference 0.25"},
    };
    for (row const& r : soft_rows)
        run_soft(r);
}

namespace custom {
// The extra namespace gives the type a qualified name, which the text must show in full:
// `(anonymous namespace)::custom::parse_error`. Through std::runtime_error it is also a
// std::exception, which the rows on derived types rely on.
struct parse_error : std::runtime_error {
    using std::runtime_error::runtime_error;
};
} // namespace custom

// A what() that breaks its promise of a text.
struct says_null : std::exception {
    // Building a std::string from this result, or passing it to strcmp, would be undefined, so
    // THROWS_WITH has to look for null before it compares. The rows expect it to equal a wanted
    // null and to differ from "".
    char const* what() const noexcept override { return nullptr; }
};

void nothing() {}
// Throws std::out_of_range for a vector of fewer than six elements, as the one in the table is.
int throws_at_five(std::vector<int> const& v) { return v.at(5); }
// Takes two arguments so that the checked expression has a comma of its own; throw_sum(1, 2)
// carries the message "3".
void throw_sum(int a, int b) { throw std::out_of_range(std::to_string(a + b)); }
// Throws a tavo::test_failure from within the expression another check is looking at. The outer
// check must let it through as it is: the rows want the reason "1 == 2", and run_fatal wants a
// single entry, so the outer check may not record a failure of its own.
void fails_a_check_inside() { TAVO_CHECK(1 == 2); }

TEST(ExceptionChecks, SayWhatCameInstead)
{
    // What was thrown is shown by its type, with the message or text in quotes where it has one: a
    // std::exception, a std::string and a C string do, an int does not. A thrown literal decays to
    // a pointer, hence `char const*("lit")`. Messages are escaped to stay on one line. In
    // THROWS_WITH the message must be equal as a whole, so "ab" does not do for "abc". THROWS_ANY
    // accepts an int but not the failure of an inner check. TAVO_FAIL escapes line breaks too and
    // shows a null text as (null).
    row const rows[] = {
        {"the type itself", [] { TAVO_CHECK_THROWS(throw custom::parse_error("p"), custom::parse_error); }, nullptr},
        {"a derived type", [] { TAVO_CHECK_THROWS(throw custom::parse_error("p"), std::exception); }, nullptr},
        {"commas in the expression",
         [] {
             // The call's parentheses protect the comma in the braces, so this arrives as two
             // arguments. The next row has no such protection.
             TAVO_CHECK_THROWS(throws_at_five(std::vector<int>{1, 2}), std::out_of_range);
         },
         nullptr},
        {"braces in the expression",
         [] {
             // Without parentheses the comma in the braces splits the expression, and three pieces
             // arrive. The type is the last of them, so taking it from the second place would give
             // `2}.at(5)`.
             TAVO_CHECK_THROWS(std::vector<int>{1, 2}.at(5), std::out_of_range);
         },
         nullptr},
        {"nothing thrown", [] { TAVO_CHECK_THROWS(nothing(), std::runtime_error); },
         "TAVO_CHECK_THROWS(nothing(), std::runtime_error): nothing was thrown"},
        {"another std::exception",
         [] { TAVO_CHECK_THROWS(throw custom::parse_error("bad\n\"x\""), std::out_of_range); },
         "TAVO_CHECK_THROWS(throw custom::parse_error(\"bad\\n\\\"x\\\"\"), std::out_of_range): threw "
         "(anonymous namespace)::custom::parse_error(\"bad\\n\\\"x\\\"\")"},
        {"an int", [] { TAVO_CHECK_THROWS(throw 42, std::exception); },
         "TAVO_CHECK_THROWS(throw 42, std::exception): threw int"},
        {"a std::string", [] { TAVO_CHECK_THROWS(throw std::string("s"), int); },
         R"(TAVO_CHECK_THROWS(throw std::string("s"), int): threw std::string("s"))"},
        {"a literal", [] { TAVO_CHECK_THROWS(throw "lit", int); },
         R"(TAVO_CHECK_THROWS(throw "lit", int): threw char const*("lit"))"},
        {"nothrow", [] { TAVO_CHECK_NOTHROW(nothing()); }, nullptr},
        {"nothrow fails", [] { TAVO_CHECK_NOTHROW(throw std::runtime_error("disk full")); },
         R"(TAVO_CHECK_NOTHROW(throw std::runtime_error("disk full")): threw std::runtime_error("disk full"))"},
        {"nothrow with commas",
         [] {
             // With no type to split off, everything between the outer parentheses is the
             // expression. Index 1 exists in a vector of two, so at does not throw.
             TAVO_CHECK_NOTHROW(std::vector<int>{1, 2}.at(1));
         },
         nullptr},
        {"a failed check inside stays that check's failure", [] { TAVO_CHECK_THROWS(fails_a_check_inside(), int); },
         "1 == 2"},
        {"also under nothrow", [] { TAVO_CHECK_NOTHROW(fails_a_check_inside()); }, "1 == 2"},
        {"with: the type and its message",
         [] { TAVO_CHECK_THROWS_WITH(throw std::invalid_argument("empty"), std::invalid_argument, "empty"); }, nullptr},
        {"with: a derived type", [] { TAVO_CHECK_THROWS_WITH(throw custom::parse_error("p"), std::exception, "p"); },
         nullptr},
        {"with: a std::string message",
         [] { TAVO_CHECK_THROWS_WITH(throw std::runtime_error("p"), std::runtime_error, std::string("p")); }, nullptr},
        {"with: a char array message",
         [] { TAVO_CHECK_THROWS_WITH(throw std::runtime_error("abc"), std::runtime_error, abc_buffer); }, nullptr},
        {"with: commas in the expression", [] { TAVO_CHECK_THROWS_WITH(throw_sum(1, 2), std::out_of_range, "3"); },
         nullptr},
        {"with: another type", [] { TAVO_CHECK_THROWS_WITH(throw std::runtime_error("x"), std::logic_error, "x"); },
         R"(TAVO_CHECK_THROWS_WITH(throw std::runtime_error("x"), std::logic_error, "x"): threw std::runtime_error("x") but expected std::logic_error)"},
        {"with: not a std::exception", [] { TAVO_CHECK_THROWS_WITH(throw 42, std::exception, "x"); },
         R"(TAVO_CHECK_THROWS_WITH(throw 42, std::exception, "x"): threw int but expected std::exception)"},
        {"with: another message",
         [] { TAVO_CHECK_THROWS_WITH(throw std::runtime_error("abc"), std::runtime_error, "abd"); },
         R"(TAVO_CHECK_THROWS_WITH(throw std::runtime_error("abc"), std::runtime_error, "abd"): message "abc" is not "abd")"},
        {"with: the message escaped",
         [] { TAVO_CHECK_THROWS_WITH(throw std::runtime_error("a\nb"), std::runtime_error, "a b"); },
         R"(TAVO_CHECK_THROWS_WITH(throw std::runtime_error("a\nb"), std::runtime_error, "a b"): message "a\nb" is not "a b")"},
        {"with: a prefix is not the message",
         [] { TAVO_CHECK_THROWS_WITH(throw std::runtime_error("abc"), std::runtime_error, "ab"); },
         R"(TAVO_CHECK_THROWS_WITH(throw std::runtime_error("abc"), std::runtime_error, "ab"): message "abc" is not "ab")"},
        {"with: a null message wanted",
         [] { TAVO_CHECK_THROWS_WITH(throw std::runtime_error(""), std::runtime_error, null_text); },
         R"(TAVO_CHECK_THROWS_WITH(throw std::runtime_error(""), std::runtime_error, null_text): message "" is not nullptr)"},
        {"with: a null what() is only a null text",
         [] { TAVO_CHECK_THROWS_WITH(throw says_null(), says_null, null_text); }, nullptr},
        {"with: a null what() is no empty text", [] { TAVO_CHECK_THROWS_WITH(throw says_null(), says_null, ""); },
         R"(TAVO_CHECK_THROWS_WITH(throw says_null(), says_null, ""): message nullptr is not "")"},
        {"with: nothing thrown", [] { TAVO_CHECK_THROWS_WITH(nothing(), std::exception, "x"); },
         R"(TAVO_CHECK_THROWS_WITH(nothing(), std::exception, "x"): nothing was thrown)"},
        {"with: a failed check inside stays that check's failure",
         [] { TAVO_CHECK_THROWS_WITH(fails_a_check_inside(), std::exception, "x"); }, "1 == 2"},
        {"any: a std::exception", [] { TAVO_CHECK_THROWS_ANY(throw std::runtime_error("x")); }, nullptr},
        {"any: an int", [] { TAVO_CHECK_THROWS_ANY(throw 42); }, nullptr},
        {"any: braces in the expression",
         [] {
             // Here too the whole argument list is the expression. Index 5 is past the two
             // elements, so at throws and the check passes.
             TAVO_CHECK_THROWS_ANY(std::vector<int>{1, 2}.at(5));
         },
         nullptr},
        {"any: nothing thrown", [] { TAVO_CHECK_THROWS_ANY(nothing()); },
         "TAVO_CHECK_THROWS_ANY(nothing()): nothing was thrown"},
        {"any: a failed check inside is no exception of the expression",
         [] { TAVO_CHECK_THROWS_ANY(fails_a_check_inside()); }, "1 == 2"},
        {"fail", [] { TAVO_FAIL("unreachable"); }, "unreachable"},
        {"fail keeps one line", [] { TAVO_FAIL(std::string("line one\nline two\r")); }, "line one\\nline two\\r"},
        {"fail with a null text", [] { TAVO_FAIL(static_cast<char const*>(nullptr)); }, "(null)"},
    };
    for (row const& r : rows)
        run_fatal(r);
}

TEST(ValueChecks, EvaluateEachOperandOnce)
{
    // The counters rise together: 1 equals 1, then 2 < 2 fails, then 3 and 4 are close with a
    // tolerance of 0. A macro that named an operand twice, once to compare and once to print,
    // would push its counter past 4. The failing LESS is needed for that, as values are only shown
    // on failure, and it is soft so that the test goes on.
    int left = 0;
    int right = 0;
    TAVO_CHECK_EQUAL(++left, ++right);
    TAVO_EXPECT_LESS(++left, ++right); // fails: 2 vs 2
    TAVO_CHECK_CLOSE(++left * 1.0, ++right * 1.0, 0.0);
    TAVO_CHECK_CLOSE_FRACTION(++left * 1.0, ++right * 1.0, 0.0);
    EXPECT_EQ(left, 4);
    EXPECT_EQ(right, 4);
    // thrown goes to 1 under THROWS, 2 under NOTHROW, 3 under THROWS_WITH and 4 under THROWS_ANY.
    int thrown = 0;
    TAVO_CHECK_THROWS(throw ++thrown, int);
    TAVO_CHECK_NOTHROW(++thrown);
    int asked = 0;
    // The wanted message is read after the expression has run: by then thrown is 3 and both texts
    // are "3". Read earlier it would be "2" and the check would fail. The comma operator counts in
    // asked how often the message operand is evaluated, and its parentheses keep it one macro
    // argument.
    TAVO_CHECK_THROWS_WITH(throw std::runtime_error(std::to_string(++thrown)), std::exception,
                           (++asked, std::to_string(thrown)));
    TAVO_CHECK_THROWS_ANY(throw ++thrown);
    EXPECT_EQ(thrown, 4);
    EXPECT_EQ(asked, 1);
    // The failed LESS is still in the record and would be counted by a later case that does not
    // clear first.
    tavo::detail::failed_checks::clear();
}

// A macro argument is expanded when one macro hands it on to another, and stays as written only
// where # is applied to it directly. The text must say SEVEN while the value is 7, so the check
// has to take its text before passing the operand on.
#define SEVEN 7

TEST(ValueChecks, TextShowsOperandsAsWrittenAndTheSite)
{
    int line = 0;
    tavo::test_failure const f = failure_of([&] {
        line = __LINE__ + 1;
        TAVO_CHECK_EQUAL(SEVEN, 8);
    });
    EXPECT_EQ(f.reason, "TAVO_CHECK_EQUAL(SEVEN, 8): 7 vs 8");
    EXPECT_EQ(f.filename, __FILE__);
    EXPECT_EQ(f.lineno, line);
    tavo::detail::failed_checks::clear();
}

// An expansion that ends in a semicolon of its own would not compile before an else, and one that
// leaves an if open would take the else that follows. The case does not clear the record, so the
// zero count at its end needs the cases before it to have left the record empty, as the one above
// does with its last line.
TEST(ValueChecks, EachIsOneStatementInAnUnbracedIfElse)
{
    // Staying 0 through the chain, this sends control past every check to the last else. Checks
    // that would fail if they ran, such as 1 against 2, therefore leave no entry.
    int taken = 0;
    if (taken != 0)
        TAVO_CHECK_EQUAL(1, 2);
    else if (taken != 0)
        TAVO_EXPECT_EQUAL(1, 2);
    else if (taken != 0)
        TAVO_EXPECT(false);
    else if (taken != 0)
        TAVO_CHECK_CLOSE(1.0, 2.0, 0.1);
    else if (taken != 0)
        TAVO_CHECK_THROWS(nothing(), int);
    else if (taken != 0)
        TAVO_CHECK_NOTHROW(throw 1);
    else if (taken != 0)
        TAVO_CHECK_THROWS_WITH(nothing(), std::exception, "x");
    else if (taken != 0)
        TAVO_EXPECT_THROWS_ANY(nothing());
    else if (taken != 0)
        TAVO_EXPECT_CLOSE_FRACTION(1.0, 2.0, 0.1);
    else if (taken != 0)
        TAVO_CHECK_CONTAINS("a", "b");
    else if (taken != 0)
        TAVO_EXPECT_MATCHES("a", "b");
    else if (taken != 0)
        TAVO_FAIL("no");
    else
        taken = 1;
    EXPECT_EQ(taken, 1);
    EXPECT_EQ(tavo::detail::failed_checks::count(), 0U);
}

// Equal to everything, and impossible to print: formatting must not turn its failure into an error.
struct unprintable {
    // The answer that == gives when this object is on the left.
    bool equal;
};
// The right operand is ignored, so unprintable{false} on the left is unequal to anything, and
// unprintable{true} equal to anything. With the != below as its opposite, the test can make both
// EQUAL and NOT_EQUAL fail and so force the values to be printed.
bool operator==(unprintable const& a, unprintable const&) { return a.equal; }
bool operator!=(unprintable const& a, unprintable const&) { return !a.equal; }
std::ostream& operator<<(std::ostream&, unprintable const&) { throw std::runtime_error("cannot print"); }

TEST(ValueChecks, ThrowingOperatorStreamStillFailsWithTheOperandsText)
{
    // Both sides show {format threw}, so an exception from the first operand may not keep the
    // second from being tried, and the exception itself may not replace the failure.
    tavo::test_failure const f = failure_of([] { TAVO_CHECK_EQUAL(unprintable{false}, unprintable{true}); });
    EXPECT_EQ(f.reason, "TAVO_CHECK_EQUAL(unprintable{false}, unprintable{true}): {format threw} vs {format threw}");
    tavo::detail::failed_checks::clear();
    // The soft form has to absorb the exception as well. The count of one shows that the failure
    // was kept and not lost along with the text of its values.
    EXPECT_NO_THROW(TAVO_EXPECT_NOT_EQUAL(unprintable{true}, unprintable{true}));
    EXPECT_EQ(tavo::detail::failed_checks::count(), 1U);
    tavo::detail::failed_checks::clear();
}

// A destructor is noexcept, and may still check, with the soft form.
struct checks_when_destroyed {
    int value;
    // NOLINTNEXTLINE(bugprone-exception-escape): only a throwing comparison could throw, and ints do not
    ~checks_when_destroyed() { TAVO_EXPECT_EQUAL(value, 0); }
};

TEST(ValueChecks, SoftChecksWorkInDestructors)
{
    tavo::detail::failed_checks::clear();
    {
        // The block ends the life of c before the count is read; its destructor then compares 4
        // with 0 and records one failure. A fatal check there would throw out of a noexcept
        // function and end the program.
        checks_when_destroyed const c{4};
    }
    EXPECT_EQ(tavo::detail::failed_checks::count(), 1U);
    tavo::detail::failed_checks::clear();
}

// Numbers, characters, bools and enumerations reach the formatter as a kind and an address; each
// kind must come back as its own type, so the text is the one that type's value has everywhere.
enum class byte_code : unsigned char { low = 1, high = 200 };
// A negative value on top of a long: read back as an unsigned type it would lose its sign.
enum plain_enum : long { minus = -5, plus = 7 };

template <class T>
void expect_text_of_own_type(char const* what, T l, T r)
{
    tavo::detail::failed_checks::clear();
    TAVO_EXPECT_EQUAL(l, r);
    recorded_failures const recorded = take_recorded();
    ASSERT_EQ(recorded.total, 1U) << what;
    std::string const site = "TAVO_EXPECT_EQUAL(l, r): ";
    EXPECT_EQ(recorded.reason(0), site + tavo::format_value(l) + " vs " + tavo::format_value(r)) << what;
}

TEST(ValueChecks, PlainValuesShowAsTheirOwnType)
{
    // The type is named in each call, so literals of another type, like the 1 for a short, convert
    // to it and both parameters agree.
    expect_text_of_own_type<bool>("bool", true, false);
    expect_text_of_own_type<char>("char", 'a', '\n');
    expect_text_of_own_type<signed char>("signed char", -3, 4);
    // 200 does not fit a signed char and would come out negative if the value were read back as
    // one.
    expect_text_of_own_type<unsigned char>("unsigned char", 200, 4);
    expect_text_of_own_type<wchar_t>("wchar_t", L'\u00e9', L'x');
    expect_text_of_own_type<char16_t>("char16_t", u'\u20ac', u'y');
    // This code point needs more than 16 bits, so reading it as a char16_t would cut it short.
    expect_text_of_own_type<char32_t>("char32_t", U'\U0001f600', U'z');
    expect_text_of_own_type<short>("short", -32768, 1);
    expect_text_of_own_type<unsigned short>("unsigned short", 65535, 1);
    // The limits of each integer type leave no room for error: a narrower read would lose bits and
    // a read with the other signedness would give another number.
    expect_text_of_own_type<int>("int", INT_MIN, 1);
    expect_text_of_own_type<unsigned>("unsigned", UINT_MAX, 1);
    expect_text_of_own_type<long>("long", LONG_MIN, 1);
    expect_text_of_own_type<unsigned long>("unsigned long", ULONG_MAX, 1);
    expect_text_of_own_type<long long>("long long", LLONG_MIN, 1);
    expect_text_of_own_type<unsigned long long>("unsigned long long", ULLONG_MAX, 1);
    // A float widened to double would show digits that belong to the double, so it has to be
    // formatted as a float.
    expect_text_of_own_type<float>("float", 0.1F, 0.2F);
    // 0.1 + 0.2 and 0.3 are different doubles, so the check fails as it must, and their texts
    // differ only if enough digits are shown.
    expect_text_of_own_type<double>("double", 0.1 + 0.2, 0.3);
    expect_text_of_own_type<long double>("long double", 0.1L, 1e300L);
    expect_text_of_own_type<byte_code>("scoped enumeration of bytes", byte_code::low, byte_code::high);
    expect_text_of_own_type<plain_enum>("unscoped enumeration", minus, plus);
    // The calls above only show that the two ways agree; this line fixes what the text is.
    EXPECT_EQ(tavo::format_value(byte_code::high), "200"); // a number, not a character
}

// A check in a program that never included the runner has nobody to report to: it ends the
// program rather than let the failure pass unseen. Nothing catches it there, as the death test's
// own handler would: noexcept stands for a main with no try.
template <class Check>
void with_no_runner(Check check) noexcept // NOLINT(bugprone-exception-escape): ending there is the point
{
    // The hooks are global and stay null after this function returns. A caller that lives on has
    // to set them again before a check can fail.
    tavo::detail::on_check_failed = nullptr;
    tavo::detail::on_soft_check_failed = nullptr;
    tavo::detail::on_compare_failed = nullptr;
    check();
}

TEST(ValueChecksDeathTest, WithNoRunnerAFailedCheckEndsTheProgram)
{
    // EXPECT_DEATH runs the statement in a child process, so the hooks set to null there are
    // untouched in this one. The second argument has to be found in what the child writes to its
    // standard error.
    EXPECT_DEATH(with_no_runner([] { TAVO_CHECK(fifteen == 16); }), "check_failed_with_no_runner");
    EXPECT_DEATH(with_no_runner([] { TAVO_CHECK_EQUAL(fifteen, 16); }), "check_failed_with_no_runner");
    // A soft check has to end the program as well, since without a runner there is nobody to look
    // at its record.
    EXPECT_DEATH(with_no_runner([] { TAVO_EXPECT_LESS(fifteen, 15); }), "check_failed_with_no_runner");
    // This call runs in the test's own process and comes back, leaving the hooks null here.
    with_no_runner([] { TAVO_CHECK_EQUAL(fifteen, 15); }); // a passing check needs nobody
    // Puts back all three hooks that with_no_runner has cleared. Without this, the next failing
    // check in a later case would end the whole test program.
    tavo::detail::on_check_failed = &tavo::detail::throw_failed_check;
    tavo::detail::on_soft_check_failed = &tavo::detail::record_failed_check;
    tavo::detail::on_compare_failed = &tavo::detail::plain_failed;
}

// With the failure record but without the runner's formatting (a program of its own that
// includes tavo_base.hpp), plain comparisons fail as TAVO_CHECK and TAVO_EXPECT do: the check's
// text, fatal or soft as the check says.
TEST(ValueChecks, WithoutTheRunnersFormattingAFailureIsItsText)
{
    tavo::detail::on_compare_failed = nullptr;
    tavo::detail::failed_checks::clear();
    bool threw = false;
    try {
        TAVO_CHECK_EQUAL(fifteen, 16);
    } catch (tavo::test_failure const& f) {
        threw = true;
        EXPECT_EQ(f.reason, "TAVO_CHECK_EQUAL(fifteen, 16)");
    }
    TAVO_EXPECT_LESS(fifteen, 15); // recorded, and the test goes on
    tavo::detail::on_compare_failed = &tavo::detail::plain_failed;
    EXPECT_TRUE(threw);
    recorded_failures const recorded = take_recorded();
    ASSERT_EQ(recorded.kept.size(), 2U);
    EXPECT_EQ(recorded.reason(1), "TAVO_EXPECT_LESS(fifteen, 15)");
}

} // namespace

// Every check counts once as it runs, passing or not, for the reports' count of checks.
TEST(CheckCounts, EachCheckCountsOnceWhetherItPassesOrNot)
{
    // The lambdas below that capture by reference use these locals, which stay alive until the
    // loop has run them.
    std::string const text = "hello";
    std::vector<int> const v{1, 2};
    auto const thrower = [] { throw std::runtime_error("x"); };
    // Passing and failing checks are mixed, and those that fail are soft: 2 == 3, 2 < 1, 100
    // against 200 at a fraction of 0.1, and THROWS_ANY on an expression that throws nothing. A
    // fatal one that failed would throw out of the loop and end the case. A new row has to keep to
    // this.
    std::vector<std::pair<char const*, std::function<void()>>> const checks = {
        {"TAVO_CHECK", [] { TAVO_CHECK(1 + 1 == 2); }},
        {"TAVO_EXPECT", [] { TAVO_EXPECT(1 + 1 == 3); }},
        {"TAVO_CHECK_EQUAL plain", [] { TAVO_CHECK_EQUAL(2, 1 + 1); }},
        {"TAVO_EXPECT_LESS plain", [] { TAVO_EXPECT_LESS(2, 1); }},
        {"TAVO_CHECK_EQUAL ranges", [&] { TAVO_CHECK_EQUAL(v, v); }},
        {"TAVO_CHECK_CLOSE", [] { TAVO_CHECK_CLOSE(1.0, 1.05, 0.1); }},
        {"TAVO_CHECK_CLOSE_FRACTION", [] { TAVO_EXPECT_CLOSE_FRACTION(100.0, 200.0, 0.1); }},
        {"TAVO_CHECK_CONTAINS", [&] { TAVO_CHECK_CONTAINS(text, "ell"); }},
        {"TAVO_CHECK_MATCHES", [&] { TAVO_CHECK_MATCHES(text, "h.*o"); }},
        {"TAVO_CHECK_THROWS", [&] { TAVO_CHECK_THROWS(thrower(), std::runtime_error); }},
        {"TAVO_CHECK_THROWS_WITH", [&] { TAVO_CHECK_THROWS_WITH(thrower(), std::runtime_error, "x"); }},
        {"TAVO_EXPECT_THROWS_ANY", [] { TAVO_EXPECT_THROWS_ANY(1 + 1); }},
        {"TAVO_CHECK_NOTHROW", [] { TAVO_CHECK_NOTHROW(1 + 1); }},
    };
    for (auto const& [name, check] : checks) {
        // The count runs on from check to check, so only the difference says anything. Both calls
        // to clear lie between the two readings, which means that clearing failures may not reset
        // the count of checks.
        unsigned long long const before = tavo::detail::checks_so_far();
        tavo::detail::failed_checks::clear();
        check();
        tavo::detail::failed_checks::clear();
        EXPECT_EQ(tavo::detail::checks_so_far() - before, 1u) << name;
    }
}

namespace {
// Counts how often it is shown, to prove context is read only when a check fails.
struct shown_count {
    // A pointer, because the object is taken by const reference when shown and the count has to be
    // seen from outside.
    int* times;
};
// Raises the count before it is written, so the number in the text tells how often the context has
// been read so far.
std::ostream& operator<<(std::ostream& os, shown_count const& s) { return os << "shown " << ++*s.times; }
} // namespace

// Context joins the failures of the checks in its scope, as it stands when they fail, and only then.
TEST(Context, FailuresInScopeCarryIt)
{
    int times = 0;
    std::string const name = "x";
    std::string reason;
    {
        TAVO_INFO("outer " << shown_count{&times});
        for (int i = 0; i < 50; ++i) {
            TAVO_CAPTURE(i, name);
            TAVO_CHECK(i < 50);
            if (i == 40)
                reason = failure_of([&] { TAVO_CHECK_EQUAL(i, 7); }).reason;
        }
        EXPECT_EQ(times, 1);
        EXPECT_EQ(reason, "TAVO_CHECK_EQUAL(i, 7): 40 vs 7 | with: outer shown 1, i = 40, name = \"x\"");

        // A soft check records the same text; a later one in the scope reads the values anew.
        tavo::detail::failed_checks::clear();
        TAVO_CAPTURE(std::pair<int, int>(1, 2).first, name.size());
        TAVO_EXPECT(times == 0);
        recorded_failures const got = take_recorded();
        ASSERT_EQ(got.kept.size(), 1u);
        EXPECT_EQ(got.reason(0),
                  "TAVO_EXPECT(times == 0): 1 == 0 | with: outer shown 2, std::pair<int, int>(1, 2).first = 1, "
                  "name.size() = 1");
    }
    // Out of scope, nothing is left.
    EXPECT_EQ(failure_of([] { TAVO_CHECK(1 == 2); }).reason, "1 == 2");
    EXPECT_EQ(times, 2);
}
