// GoogleTest's command line in a tavo program: the name rule, the filter, the listing, the console
// report and the exit statuses, through tavo::main with standard output and error captured.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <tavo/detail/gtest_names.hpp>
#include <tavo/tavo_checks.hpp>
#include <tavo/tavo_main.hpp>
#include <tavo/tavo_skip.hpp>

#include "run_main.hpp"

namespace {
std::vector<std::string> ran;
int const fails_line = __LINE__ + 11; // the check in "fails: badly"
struct fixture {
    int value = 1;
};
} // namespace

TAVO_CASE("passes") { ran.emplace_back("passes"); }
TAVO_CASE("Group.First") { ran.emplace_back("Group.First"); }
TAVO_CASE("fails: badly")
{
    ran.emplace_back("fails: badly");
    TAVO_CHECK(1 + 1 == 3);
}
TAVO_CASE("skips")
{
    ran.emplace_back("skips");
    TAVO_SKIP("not here");
}
TAVO_CASE("hidden", "[.]") { ran.emplace_back("hidden"); }
TAVO_TEST_F(fixture, "in a fixture")
{
    ran.emplace_back("in a fixture");
    TAVO_EXPECT(value == 1);
}
TAVO_CASE("Group.Second") { ran.emplace_back("Group.Second"); }

namespace {

main_outcome run(std::vector<std::string> args)
{
    ran.clear();
    return run_main_of(std::move(args), tavo::registered(), "facet");
}

// The console report without its times, which differ from run to run, and with its skip tag
// spelt <SKIPPED>: CTest's GoogleTest discovery takes a test whose output holds the tag for a
// skipped one, which would hide this test's failure.
std::string untimed(std::string text)
{
    for (std::string::size_type at = 0; (at = text.find("[  SKIPPED ]", at)) != std::string::npos;)
        text.replace(at, 12, "<SKIPPED>");
    for (std::string::size_type at = 0; (at = text.find(" ms", at)) != std::string::npos; ++at) {
        std::string::size_type from = at;
        while (from > 0 && text[from - 1] >= '0' && text[from - 1] <= '9')
            --from;
        if (from < at && from > 0 && text[from - 1] == '(') {
            text.replace(from, at - from, "N");
            at = from;
        }
    }
    return text;
}

TEST(GtestNames, FollowTheRule)
{
    struct row {
        char const* name;
        char const* fixture;
        char const* file;
        bool hidden;
        char const* expected;
    };
    row const rows[] = {
        {"plain name", nullptr, "src/parser.test.cpp", false, "parser%2Etest.plain name"},
        {"Suite.Name", nullptr, "a.cpp", false, "Suite.Name"},
        {"Suite.Name with blank", nullptr, "a.cpp", false, "a.Suite.Name with blank"},
        {"a.b.c", nullptr, "a.cpp", false, "a.a.b.c"},
        {"in it", "my_fixture", "a.cpp", false, "my_fixture.in it"},
        {"in it", "ns::fixture", "a.cpp", false, "ns%3A%3Afixture.in it"},
        {"x:y-z*w?v", nullptr, "a.cpp", false, "a.x%3Ay%2Dz%2Aw%3Fv"},
        {"50% #1; [b] \\", nullptr, "a.cpp", false, "a.50%25 %231%3B %5Bb%5D %5C"},
        {" edges ", nullptr, "a.cpp", false, "a.%20edges%20"},
        {"line\nend", nullptr, "a.cpp", false, "a.line%0Aend"},
        {"é ü", nullptr, "a.cpp", false, "a.é ü"},
        {"hidden", nullptr, "a.cpp", true, "a.DISABLED_hidden"},
        {"DISABLED_already", nullptr, "a.cpp", true, "a.DISABLED_already"},
        {"by hand", nullptr, nullptr, false, "the suite.by hand"},
        {"by hand", nullptr, nullptr, false, "the suite.by hand"},
    };
    for (row const& r : rows)
        EXPECT_EQ(tavo::detail::gtest_name_of(r.name, r.fixture, r.file, r.hidden, "the suite").full(), r.expected)
            << r.name;
}

// Every name the rule gives is matched, as a filter, by itself alone among its neighbours.
TEST(GtestNames, EachNameFiltersItselfAlone)
{
    std::vector<std::string> names;
    for (char const* n : {"x:y", "x-y", "x*y", "x?y", "xay", "x y", "x%y", "x.y", " x", "x ", "x#y", "x;y", "x[y]"})
        names.push_back(tavo::detail::gtest_name_of(n, nullptr, "f.cpp", false, "s").full());
    for (std::string const& filter : names)
        for (std::string const& name : names)
            EXPECT_EQ(tavo::detail::gtest_filter_selects(filter, name), filter == name) << filter << " on " << name;
}

TEST(GtestFilter, MatchesAsGoogleTestDoes)
{
    struct row {
        char const* filter;
        char const* name;
        bool selected;
    };
    row const rows[] = {
        {"", "a.b", true},
        {"*", "a.b", true},
        {"a.*", "a.b", true},
        {"a.*", "ab.c", false},
        {"a.?", "a.b", true},
        {"a.?", "a.bc", false},
        {"x.*:a.b", "a.b", true},
        {"x.*:a.c", "a.b", false},
        {"-a.b", "a.b", false},
        {"-a.b", "a.c", true},
        {"a.*-a.b", "a.b", false},
        {"a.*-a.b", "a.c", true},
        {"a.*-x.*:a.c", "a.c", false},
        {"*b", "a.b", true},
        {"*c", "a.b", false},
        {"a.b*", "a.b", true},
        {"**.b", "a.b", true},
        {"a.b:", "a.b", true},
    };
    for (row const& r : rows)
        EXPECT_EQ(tavo::detail::gtest_filter_selects(r.filter, r.name), r.selected) << r.filter << " on " << r.name;
}

TEST(GtestCommandLine, ListsEachSuiteWithItsTests)
{
    main_outcome const o = run({"--gtest_list_tests"});
    EXPECT_EQ(o.out, "gtest_facet_test.\n  passes\n  fails%3A badly\n  skips\n  DISABLED_hidden\nGroup.\n  First\n"
                     "  Second\nfixture.\n  in a fixture\n");
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "");
    EXPECT_TRUE(ran.empty());
    main_outcome const some = run({"--gtest_list_tests", "--gtest_filter=Group.*:*fixture*-*Second"});
    EXPECT_EQ(some.out, "Group.\n  First\nfixture.\n  in a fixture\n");
}

TEST(GtestCommandLine, ReportsAsGoogleTest)
{
    main_outcome const o = run({"--gtest_filter=-*Second", "--in-process"});
    EXPECT_EQ(untimed(o.out), "Note: Google Test filter = -*Second\n"
                              "[==========] Running 5 tests from 3 test suites.\n"
                              "[----------] Global test environment set-up.\n"
                              "[----------] 3 tests from gtest_facet_test\n"
                              "[ RUN      ] gtest_facet_test.passes\n"
                              "[       OK ] gtest_facet_test.passes (N ms)\n"
                              "[ RUN      ] gtest_facet_test.fails%3A badly\n" +
                                  std::string(__FILE__) + ':' + std::to_string(fails_line) + ": Failure\n1 + 1 == 3\n" +
                                  "[  FAILED  ] gtest_facet_test.fails%3A badly (N ms)\n"
                                  "[ RUN      ] gtest_facet_test.skips\n"
                                  "Skipped\nnot here\n"
                                  "<SKIPPED> gtest_facet_test.skips (N ms)\n"
                                  "[ DISABLED ] gtest_facet_test.DISABLED_hidden\n"
                                  "[----------] 3 tests from gtest_facet_test (N ms total)\n\n"
                                  "[----------] 1 test from Group\n"
                                  "[ RUN      ] Group.First\n"
                                  "[       OK ] Group.First (N ms)\n"
                                  "[----------] 1 test from Group (N ms total)\n\n"
                                  "[----------] 1 test from fixture\n"
                                  "[ RUN      ] fixture.in a fixture\n"
                                  "[       OK ] fixture.in a fixture (N ms)\n"
                                  "[----------] 1 test from fixture (N ms total)\n\n"
                                  "[----------] Global test environment tear-down\n"
                                  "[==========] 5 tests from 3 test suites ran. (N ms total)\n"
                                  "[  PASSED  ] 3 tests.\n"
                                  "<SKIPPED> 1 test, listed below:\n"
                                  "<SKIPPED> gtest_facet_test.skips\n"
                                  "[  FAILED  ] 1 test, listed below:\n"
                                  "[  FAILED  ] gtest_facet_test.fails%3A badly\n\n"
                                  " 1 FAILED TEST\n"
                                  "  YOU HAVE 1 DISABLED TEST\n\n");
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(ran, (std::vector<std::string>{"passes", "fails: badly", "skips", "Group.First", "in a fixture"}));
}

TEST(GtestCommandLine, ExitsAsGoogleTest)
{
    struct row {
        std::vector<std::string> args;
        int status;
        std::vector<std::string> ran;
    };
    row const rows[] = {
        {{"--gtest_filter=nothing.*"}, 0, {}},
        {{"--gtest_filter=Group.*"}, 0, {"Group.First", "Group.Second"}},
        {{"--gtest_filter=*skips"}, 0, {"skips"}},
        {{"--gtest_filter=*hidden"}, 0, {}},
        {{"--gtest_filter=*hidden", "--gtest_also_run_disabled_tests"}, 0, {"hidden"}},
        {{"--gtest_filter=*hidden", "--gtest_also_run_disabled_tests=0"}, 0, {}},
        {{"--gtest_filter=*fails*"}, 1, {"fails: badly"}},
        {{"--gtest_filter=Group.First:*fails*", "--gtest_fail_fast"}, 1, {"fails: badly"}},
        {{"--gtest_filter=Group.First:*fails*"}, 1, {"fails: badly", "Group.First"}},
        {{"--gtest_filter=Group.First", "--gtest_repeat=2"}, 0, {"Group.First", "Group.First"}},
        {{"--gtest_filter=Group.*", "--gtest_catch_exceptions=0", "--gtest_color=no"},
         0,
         {"Group.First", "Group.Second"}},
        {{"--gtest_repeat=-1"}, 2, {}},
        {{"--gtest_color=sometimes"}, 2, {}},
        {{"--gtest_random_seed=100000"}, 2, {}},
        {{"--gtest_no_such_option"}, 2, {}},
    };
    for (row const& r : rows) {
        std::vector<std::string> args = r.args;
        args.emplace_back("--in-process");
        main_outcome const o = run(args);
        EXPECT_EQ(o.status, r.status) << r.args[0] << "\n" << untimed(o.out) << o.err;
        EXPECT_EQ(ran, r.ran) << r.args[0];
    }
}

TEST(GtestCommandLine, BriefShowsOnlyFailuresAndTheSummary)
{
    main_outcome const o = run({"--gtest_brief=1", "--gtest_print_time=0", "--in-process"});
    EXPECT_EQ(untimed(o.out), std::string(__FILE__) + ':' + std::to_string(fails_line) + ": Failure\n1 + 1 == 3\n" +
                                  "[  FAILED  ] gtest_facet_test.fails%3A badly\n"
                                  "[==========] 6 tests from 3 test suites ran.\n"
                                  "[  PASSED  ] 4 tests.\n"
                                  "<SKIPPED> 1 test, listed below:\n"
                                  "<SKIPPED> gtest_facet_test.skips\n"
                                  "[  FAILED  ] 1 test, listed below:\n"
                                  "[  FAILED  ] gtest_facet_test.fails%3A badly\n\n"
                                  " 1 FAILED TEST\n");
}

TEST(GtestCommandLine, ColoursTheTagsWhenAsked)
{
    main_outcome const o = run({"--gtest_filter=Group.First:*fails*", "--gtest_color=yes", "--in-process"});
    EXPECT_NE(o.out.find("\033[0;32m[ RUN      ] \033[mGroup.First\n"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("\033[0;31m[  FAILED  ] \033[mgtest_facet_test.fails%3A badly"), std::string::npos);
    EXPECT_EQ(run({"--gtest_filter=Group.First", "--gtest_color=no"}).out.find('\033'), std::string::npos);
}

// GoogleTest's shards: the k-th selected test to shard k modulo the count, every test in one shard.
TEST(GtestCommandLine, ShardsByGoogleTestsEnvironment)
{
    std::vector<std::string> all;
    std::string const status_file = ::testing::TempDir() + "gtest_shard_status";
    std::remove(status_file.c_str());
    ::setenv("GTEST_SHARD_STATUS_FILE", status_file.c_str(), 1);
    for (char const* index : {"0", "1", "2"}) {
        ::setenv("GTEST_TOTAL_SHARDS", "3", 1);
        ::setenv("GTEST_SHARD_INDEX", index, 1);
        main_outcome const o = run({"--gtest_filter=*", "--in-process"});
        bool const failed = std::find(ran.begin(), ran.end(), "fails: badly") != ran.end();
        EXPECT_EQ(o.status, failed ? 1 : 0) << index;
        all.insert(all.end(), ran.begin(), ran.end());
        if (index[0] == '1') {
            EXPECT_EQ(ran, (std::vector<std::string>{"fails: badly", "Group.Second"}));
        }
    }
    ::unsetenv("GTEST_TOTAL_SHARDS");
    ::unsetenv("GTEST_SHARD_INDEX");
    ::unsetenv("GTEST_SHARD_STATUS_FILE");
    // The status file says the program shards, as GoogleTest's runners ask.
    std::FILE* const told = std::fopen(status_file.c_str(), "r");
    EXPECT_NE(told, nullptr);
    if (told != nullptr)
        std::fclose(told);
    std::remove(status_file.c_str());
    EXPECT_EQ(all.size(), 6U);
}

} // namespace

namespace {

std::string read_file(std::string const& path)
{
    std::string text;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
            text.append(buf, n);
        std::fclose(f);
    }
    return text;
}

// --gtest_output's file: as named, in a folder under the program's name, or GoogleTest's default;
// the document's kind by the word before the colon, with the console report beside it.
TEST(GtestCommandLine, WritesTheDocumentWhereAsked)
{
    std::string const dir = ::testing::TempDir();
    struct row {
        std::string value, file, opening;
    };
    row const rows[] = {
        {"xml:" + dir + "named.xml", dir + "named.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites tests=\"2\" "},
        {"json:" + dir, dir + "program.json", "{\n  \"tests\": 2,\n"},
        {"xml", "test_detail.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites tests=\"2\" "},
    };
    for (row const& r : rows) {
        std::remove(r.file.c_str());
        main_outcome const o = run({"--gtest_output=" + r.value, "--gtest_filter=Group.*", "--in-process"});
        std::string const doc = read_file(r.file);
        EXPECT_EQ(doc.substr(0, r.opening.size()), r.opening) << r.value;
        EXPECT_NE(doc.find("Second"), std::string::npos) << r.value;
        EXPECT_NE(o.out.find("[       OK ] Group.Second"), std::string::npos) << r.value;
        std::remove(r.file.c_str());
    }
    main_outcome const listed = run({"--gtest_list_tests", "--gtest_output=xml:" + dir + "listed.xml"});
    EXPECT_EQ(read_file(dir + "listed.xml").find("status="), std::string::npos);
    EXPECT_NE(read_file(dir + "listed.xml").find("<testcase name=\"in a fixture\" file=\""), std::string::npos);
    EXPECT_EQ(run({"--gtest_output=html"}).status, 2);
}

} // namespace

namespace {

// The command lines VS Code's C++ TestMate gives a GoogleTest program, as far as this tree knows
// them: discovery lists the tests with their document for the sites, and a run names the tests
// chosen, without colour, disabled ones included.
TEST(GtestCommandLine, TakesTestMatesCommandLines)
{
    std::string const listing = ::testing::TempDir() + "testmate_list.xml";
    main_outcome const listed = run({"--gtest_list_tests", "--gtest_output=xml:" + listing});
    EXPECT_EQ(listed.status, 0);
    EXPECT_NE(
        read_file(listing).find("<testcase name=\"fails%3A badly\" file=\"" + std::string(__FILE__) + "\" line=\""),
        std::string::npos);
    std::remove(listing.c_str());
    main_outcome const o = run({"--gtest_color=no", "--gtest_filter=gtest_facet_test.DISABLED_hidden:Group.First",
                                "--gtest_also_run_disabled_tests", "--in-process"});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(ran, (std::vector<std::string>{"hidden", "Group.First"}));
    EXPECT_EQ(o.out.find('\033'), std::string::npos);
    EXPECT_NE(o.out.find("[       OK ] gtest_facet_test.DISABLED_hidden"), std::string::npos);
}

} // namespace
