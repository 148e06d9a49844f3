// Each report's escape rule on the same awkward texts: a rule that changed would change what a
// reader of that report sees.
#include <string>

#include <gtest/gtest.h>

#include <tavo/detail/text.hpp>

namespace {

struct escapes {
    std::string in;
    std::string one_line;      // plain and ostream fields, the IDE's reasons and messages
    std::string ide_name;      // a name in the IDE's outcome records
    std::string blanks_masked; // maskBlanks
    std::string listed;        // --list, --run, CTest names
    std::string tap_name;      // a TAP result's description
    std::string quoted;        // a value of a failed check, TAP's YAML scalars
};

TEST(Text, EveryReportKeepsItsOwnRule)
{
    escapes const rows[] = {
        {"plain", "plain", "plain", "plain", "plain", "plain", "\"plain\""},
        {"a b", "a b", "a_b", "a_b", "a b", "a b", "\"a b\""},
        {"l1\nl2\r", R"(l1\nl2\r)", R"(l1\nl2\r)", "l1\nl2\r", R"(l1\nl2\r)", R"(l1\nl2\r)", R"("l1\nl2\r")"},
        {"t\tx", "t\tx", "t\tx", "t\tx", R"(t\tx)", "t\tx", R"("t\tx")"},
        {R"(back\slash)", R"(back\slash)", R"(back\slash)", R"(back\slash)", R"(back\\slash)", R"(back\\slash)",
         R"("back\\slash")"},
        {"# not a directive", "# not a directive", "#_not_a_directive", "#_not_a_directive", "# not a directive",
         R"(\# not a directive)", "\"# not a directive\""},
        {"say \"hi\"", "say \"hi\"", "say_\"hi\"", "say_\"hi\"", "say \"hi\"", "say \"hi\"", R"("say \"hi\"")"},
        {std::string("nul\0\x01\x7f", 6), std::string("nul\0\x01\x7f", 6), std::string("nul\0\x01\x7f", 6),
         std::string("nul\0\x01\x7f", 6), R"(nul\x00\x01\x7f)", std::string("nul\0\x01\x7f", 6), R"("nul\0\x01\x7f")"},
        {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9_\xE2\x82\xAC", "caf\xC3\xA9_\xE2\x82\xAC",
         "caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC", "\"caf\xC3\xA9 \xE2\x82\xAC\""},
        {"", "", "", "", "", "", "\"\""},
    };
    for (escapes const& r : rows) {
        EXPECT_EQ(tavo::detail::one_line(r.in), r.one_line) << r.in;
        std::string ide = "#";
        tavo::detail::append_one_line(ide, r.in, true);
        EXPECT_EQ(ide, "#" + r.ide_name) << r.in;
        EXPECT_EQ(tavo::detail::blanks_masked(r.in), r.blanks_masked) << r.in;
        EXPECT_EQ(tavo::detail::listed(r.in), r.listed) << r.in;
        EXPECT_EQ(tavo::detail::tap_name(r.in), r.tap_name) << r.in;
        EXPECT_EQ(tavo::detail::quoted(r.in.data(), r.in.size()), r.quoted) << r.in;
    }
}

TEST(Text, WideTextsAreQuotedAsCodePoints)
{
    std::u32string const wide = U"\u00e9\U0001d11e\n";
    EXPECT_EQ(tavo::detail::quoted(wide.data(), wide.size()), R"("\u00e9\U0001d11e\n")");
}

TEST(Text, NullTextsAndTimesReadTheSameEverywhere)
{
    EXPECT_STREQ(tavo::detail::printable(nullptr), "(null)");
    EXPECT_STREQ(tavo::detail::printable("x"), "x");
    EXPECT_EQ(tavo::detail::seconds_text(0), "0.000");
    EXPECT_EQ(tavo::detail::seconds_text(12034), "12.034");
    EXPECT_EQ(tavo::detail::timed_out_after("0.5 s"), "timed out after 0.5 s");
}

} // namespace
