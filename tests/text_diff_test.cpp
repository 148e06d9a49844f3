// The difference of two texts a failed equality shows: the unified diff of multi-line texts, cut
// to its first lines, and the column where two long lines part.
#include <initializer_list>
#include <string>

#include <gtest/gtest.h>

#include <tavo/detail/text_diff.hpp>

namespace {

struct change {
    int line;
    char const* text;
};

// "1\n2\n...\nn\n", with the lines asked for replaced.
std::string numbered(int n, std::initializer_list<change> changes = {})
{
    std::string out;
    for (int k = 1; k <= n; ++k) {
        std::string line = std::to_string(k);
        for (change const& c : changes)
            if (c.line == k)
                line = c.text;
        out += line + '\n';
    }
    return out;
}

struct diff_case {
    char const* what;
    std::string expected, actual, diff;
};

TEST(TextDiff, ShowsEachChangeWithThreeLinesOfContext)
{
    std::string const head = "--- expected\n+++ actual\n";
    diff_case const cases[] = {
        {"the same", "a\nb\n", "a\nb\n", ""},
        {"one line changed", "a\nb\nc\nd", "a\nb\nX\nd", head + "@@ -1,4 +1,4 @@\n a\n b\n-c\n+X\n d\n"},
        {"context cut to three lines", numbered(10), numbered(10, {{5, "five"}}),
         head + "@@ -2,7 +2,7 @@\n 2\n 3\n 4\n-5\n+five\n 6\n 7\n 8\n"},
        {"a line added at the end", "a\nb", "a\nb\nc", head + "@@ -1,2 +1,3 @@\n a\n b\n+c\n"},
        {"a line removed at the start", "a\nb\nc", "b\nc", head + "@@ -1,3 +1,2 @@\n-a\n b\n c\n"},
        {"from nothing", "", "a\nb", head + "@@ -0,0 +1,2 @@\n+a\n+b\n"},
        {"changes six lines apart share a hunk", numbered(12), numbered(12, {{2, "two"}, {9, "nine"}}),
         head + "@@ -1,12 +1,12 @@\n 1\n-2\n+two\n 3\n 4\n 5\n 6\n 7\n 8\n-9\n+nine\n 10\n 11\n 12\n"},
        {"changes seven lines apart are hunks of their own", numbered(20), numbered(20, {{2, "b"}, {10, "q"}}),
         head + "@@ -1,5 +1,5 @@\n 1\n-2\n+b\n 3\n 4\n 5\n@@ -7,7 +7,7 @@\n 7\n 8\n 9\n-10\n+q\n 11\n 12\n 13\n"},
        {"a line moved", "a\nb\nc\nd", "b\nc\nd\na", head + "@@ -1,4 +1,4 @@\n-a\n b\n c\n d\n+a\n"},
    };
    for (diff_case const& c : cases)
        EXPECT_EQ(tavo::detail::unified_diff(c.expected, c.actual), c.diff) << c.what;
}

TEST(TextDiff, ShowsFortyLinesAndCountsTheRest)
{
    std::string a, b;
    for (int k = 0; k < 100; ++k) {
        a += "old " + std::to_string(k) + '\n';
        b += "new " + std::to_string(k) + '\n';
    }
    std::string const diff = tavo::detail::unified_diff(a, b);
    // The two heads, forty lines (the hunk's head and 39 removed), then the count of the other 161.
    std::string const last = "... and 161 more lines of the diff\n";
    ASSERT_GE(diff.size(), last.size());
    EXPECT_EQ(diff.substr(diff.size() - last.size()), last) << diff;
    std::size_t lines = 0;
    for (char c : diff)
        lines += c == '\n' ? 1 : 0;
    EXPECT_EQ(lines, 2u + 40u + 1u) << diff;
    EXPECT_NE(diff.find("\n-old 38\n"), std::string::npos) << diff;
    EXPECT_EQ(diff.find("-old 39"), std::string::npos) << diff;
}

// Between the common head and tail, texts too long for the table of common runs are shown as all
// removed, then all added: still a diff of what changed, in a bounded time.
TEST(TextDiff, LongTextsStayDiffsOfWhatChanged)
{
    std::string a = "same\n", b = "same\n";
    for (int k = 0; k < 3000; ++k) {
        a += "a" + std::to_string(k) + '\n';
        b += "b" + std::to_string(k) + '\n';
    }
    a += "end\n";
    b += "end\n";
    std::string const diff = tavo::detail::unified_diff(a, b);
    EXPECT_EQ(diff.rfind("--- expected\n+++ actual\n@@ -1,3002 +1,3002 @@\n same\n-a0\n-a1\n", 0), 0u) << diff;
}

TEST(TextDiff, TellsTheColumnOfLongSingleLines)
{
    std::string const long_a(50, 'a');
    struct column_case {
        std::string expected, actual, added;
        bool diff;
    } const cases[] = {
        {"short", "shirt", "", false},
        {long_a, long_a + "b", ", first difference at column 51", false},
        {long_a + "x" + long_a, long_a + "y" + long_a, ", first difference at column 51", false},
        {"b" + long_a, "c" + long_a, ", first difference at column 1", false},
        {long_a, long_a, "", false},
        {"one\ntwo", "one\nthree", "", true},
        {long_a, long_a + "\n", ", only one ends with a line end", false},
        {"a\nb\n", "a\nb", ", only one ends with a line end", false},
    };
    for (column_case const& c : cases) {
        std::string diff;
        EXPECT_EQ(tavo::detail::text_difference(c.expected, c.actual, diff), c.added) << c.expected << c.actual;
        EXPECT_EQ(!diff.empty(), c.diff) << c.expected << c.actual;
    }
}

} // namespace
