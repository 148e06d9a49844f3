// Checks of one's own: helpers that fail at their caller's line with their own text.
#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <tavo/tavo_info.hpp>
#include <tavo/tavo_runner.hpp>
#include <tavo/tavo_site.hpp>

#include "failure_of.hpp"
#include "recording_listener.hpp"

namespace {

using row_t = std::vector<std::string>;

// The helpers as a user writes them: the site last, defaulted to where each call stands.
bool expect_fields(row_t const& r, std::size_t n, tavo::site where = tavo::site::here())
{
    return tavo::expect_at(where, r.size() == n,
                           "a row of " + std::to_string(r.size()) + " fields, not " + std::to_string(n));
}

void check_fields(row_t const& r, std::size_t n, tavo::site where = tavo::site::here())
{
    tavo::check_at(where, r.size() == n, "a row of " + std::to_string(r.size()) + " fields, not " + std::to_string(n));
}

void check_first(row_t const& r, std::string const& want, tavo::site where = tavo::site::here())
{
    if (r.empty())
        tavo::fail_at(where, "an empty row");
    if (r[0] != want)
        tavo::fail_at(where, "the first field is \"" + r[0] + "\", not \"" + want + "\"");
}

// A helper that calls another passes its own site on, so the failure is at the test's line.
void check_row(row_t const& r, std::size_t n, std::string const& first, tavo::site where = tavo::site::here())
{
    if (expect_fields(r, n, where))
        check_first(r, first, where);
}

row_t const ab = {"a", "b"};
row_t const no_fields;

struct site_row {
    char const* what;
    void (*check)(int& line);
    bool fatal;
    char const* macro;
    char const* text; // nullptr: the check passes
};

site_row const rows[] = {
    {"expect_at holds",
     [](int& line) {
         line = __LINE__ + 1;
         expect_fields(ab, 2);
     },
     false, nullptr, nullptr},
    {"expect_at fails and goes on",
     [](int& line) {
         line = __LINE__ + 1;
         expect_fields(ab, 3);
     },
     false, "tavo::expect_at", "a row of 2 fields, not 3"},
    {"check_at holds",
     [](int& line) {
         line = __LINE__ + 1;
         check_fields(ab, 2);
     },
     true, nullptr, nullptr},
    {"check_at fails and ends the test",
     [](int& line) {
         line = __LINE__ + 1;
         check_fields(no_fields, 1);
     },
     true, "tavo::check_at", "a row of 0 fields, not 1"},
    {"fail_at",
     [](int& line) {
         line = __LINE__ + 1;
         check_first(no_fields, "a");
     },
     true, "tavo::fail_at", "an empty row"},
    {"passed on through another helper",
     [](int& line) {
         line = __LINE__ + 1;
         check_row(ab, 2, "b");
     },
     true, "tavo::fail_at", R"(the first field is "a", not "b")"},
    {"a text made one line",
     [](int& line) {
         line = __LINE__ + 1;
         check_first({"two\nlines"}, "one");
     },
     true, "tavo::fail_at", R"(the first field is "two\nlines", not "one")"},
    {"a site given by hand",
     [](int& line) {
         line = 77;
         tavo::expect_at({"elsewhere.cpp", 77}, false, "by hand");
     },
     false, "tavo::expect_at", "by hand"},
};

TEST(CustomChecks, FailAtTheCallersLineWithTheirOwnText)
{
    for (site_row const& r : rows) {
        tavo::detail::failed_checks::clear();
        int line = 0;
        if (r.text == nullptr) {
            EXPECT_NO_THROW(r.check(line)) << r.what;
            EXPECT_EQ(tavo::detail::failed_checks::count(), 0U) << r.what;
            continue;
        }
        if (r.fatal) {
            tavo::test_failure const f = failure_of([&] { r.check(line); });
            EXPECT_EQ(f.reason, r.text) << r.what;
            EXPECT_EQ(f.lineno, line) << r.what;
            EXPECT_EQ(f.filename, __FILE__) << r.what;
        } else {
            EXPECT_NO_THROW(r.check(line)) << r.what;
        }
        recorded_failures const recorded = take_recorded();
        ASSERT_EQ(recorded.total, 1U) << r.what;
        tavo::detail::failure const& f = recorded.kept[0];
        EXPECT_EQ(f.shape, tavo::detail::failure::form::message) << r.what;
        EXPECT_EQ(f.macro, r.macro) << r.what;
        EXPECT_EQ(f.message, r.text) << r.what;
        EXPECT_EQ(f.line, line) << r.what;
        EXPECT_EQ(f.file, line == 77 ? "elsewhere.cpp" : __FILE__) << r.what;
    }
}

TEST(CustomChecks, ExpectAtGivesBackWhetherItHeld)
{
    tavo::detail::failed_checks::clear();
    EXPECT_TRUE(tavo::expect_at(tavo::site::here(), true, "never"));
    EXPECT_FALSE(tavo::expect_at(tavo::site::here(), false, "always"));
    EXPECT_EQ(tavo::detail::failed_checks::count(), 1U);
    tavo::detail::failed_checks::clear();
}

int const test_line = __LINE__ + 5;
void a_test_of_rows()
{
    int const row_number = 3;
    TAVO_INFO("row " << row_number);
    expect_fields(ab, 1);
    check_row(ab, 2, "x");
    check_fields(ab, 5); // not reached
}

// Through the runner: the test's record is at the first failure's line, each failure with its
// own line and the context in scope there.
TEST(CustomChecks, ReportsShowTheCallersLinesAndContext)
{
    recording_listener rec;
    tavo::makeRunner(rec)(tavo::test(&a_test_of_rows, "rows"));
    std::string const here = __FILE__;
    EXPECT_EQ(*rec.log, (log_t{"start rows", "failure rows " + here + ':' + std::to_string(test_line) +
                                                 " a row of 2 fields, not 1 | with: row 3 | line " +
                                                 std::to_string(test_line + 1) +
                                                 R"(: the first field is "a", not "x" | with: row 3)"}));
}

} // namespace
