// The command line of a test program, through tavo::main with standard output and error captured.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <unistd.h>

#include <tavo/detail/catalog.hpp>
#include <tavo/detail/command_line.hpp>
#include <tavo/tavo_checks.hpp>
#include <tavo/tavo_main.hpp>
#include <tavo/tavo_skip.hpp>
#include <tavo/tavo_table.hpp>
#include <tavo/tavo_version.hpp>

#include "run_main.hpp"

namespace {
std::vector<std::string> ran;
int const fails_line = __LINE__ + 10; // the check in `fails`
int const passes_line = __LINE__ + 5;
int const sums_line = __LINE__ + 20, errs_line = __LINE__ + 10;
} // namespace

// Definition order is run order; the table's rows come between, where the table stands.
TAVO_TEST(passes) { ran.emplace_back("passes"); }
TAVO_TEST(fails, "[slow]")
{
    ran.emplace_back("fails");
    TAVO_CHECK_EQUAL(1, 2);
}
TAVO_TEST_NAMED(errs, "throws an error", "[slow][io]")
{
    ran.emplace_back("errs");
    throw std::runtime_error("boom");
}
namespace {
struct sum_case {
    int a, b, sum;
};
// The body holds what cannot be copied; the suite's tests refer to the table.
tavo::table<sum_case> const sums("sums", "[math]", {{"zero", {0, 0, 0}}, {"one", {1, 0, 1}}},
                                 [offset = std::make_unique<int>(0)](sum_case const& c) {
                                     ran.push_back("sums " + std::to_string(c.sum));
                                     TAVO_CHECK_EQUAL(c.a + c.b + *offset, c.sum);
                                 });
} // namespace
TAVO_TEST_NAMED(awkward, "a\\b\n\t*?[x] é") { ran.emplace_back("awkward"); }
// Kept out of the suite below: only a suite that holds it must refuse its tags.
TAVO_TEST_NAMED(badlyTagged, "badly tagged", "slow") {}
// Kept out too: two tests of one text compile, and only a suite that holds both refuses them.
namespace {
int const twice_line = __LINE__ + 1;
TAVO_CASE("twice named") {}
TAVO_CASE("twice named") {}
} // namespace

namespace {

std::string const all_listed = "passes\nfails\nthrows an error\nsums/zero\nsums/one\na\\\\b\\n\\t*?[x] é\n";

tavo::suite under_test()
{
    tavo::suite s;
    for (tavo::test const& t : tavo::registered())
        if (t.name() != "badly tagged" && t.name() != "twice named")
            s.push_back(t);
    return s;
}

tavo::suite registered_but(std::string const& name)
{
    tavo::suite s;
    for (tavo::test const& t : tavo::registered())
        if (t.name() != name)
            s.push_back(t);
    return s;
}

using outcome = main_outcome;

outcome run_main(std::vector<std::string> args, tavo::suite const& s = under_test())
{
    ran.clear();
    return run_main_of(std::move(args), s, "Suite");
}

std::string const failure_line = "\n" + std::string(__FILE__) + ':' + std::to_string(fails_line) +
                                 ": failure: fails: TAVO_CHECK_EQUAL(1, 2): 1 vs 2\n";
// An error reads as a diagnostic at its test's registration.
std::string const error_line =
    "\n" + std::string(__FILE__) + ':' + std::to_string(errs_line) + ": error: throws an error: boom\n";

struct run_case {
    std::vector<std::string> args;
    int status;
    std::string out;
    std::vector<std::string> ran;
};

TEST(Main, SelectsReportsAndExits)
{
    run_case const cases[] = {
        {{"--list"}, 0, all_listed, {}},
        {{"--run", "passes", "--reporter", "plain"},
         0,
         "\n1 passed, 0 failed, 0 errors, 0 skipped, 0 checks\n",
         {"passes"}},
        {{"--run=passes", "--run", "sums/one", "--reporter=plain", "--verbose"},
         0,
         "ok passes\nok sums/one\n\n2 passed, 0 failed, 0 errors, 0 skipped, 1 checks\n",
         {"passes", "sums 1"}},
        {{"--run", "fails", "--reporter", "plain"},
         1,
         failure_line + "\n0 passed, 1 failed, 0 errors, 0 skipped, 1 checks\n",
         {"fails"}},
        {{"--run", "throws an error", "--reporter", "plain"},
         1,
         error_line + "\n0 passed, 0 failed, 1 errors, 0 skipped, 0 checks\n",
         {"errs"}},
        // The listed form runs exactly the test whatever it holds.
        {{"--run", "a\\\\b\\n\\t*?[x] é", "--reporter", "plain"},
         0,
         "\n1 passed, 0 failed, 0 errors, 0 skipped, 0 checks\n",
         {"awkward"}},
        {{"--filter", "[slow]", "--list"}, 0, "fails\nthrows an error\n", {}},
        {{"--filter", "*", "--filter", "-[slow]", "--list"},
         0,
         "passes\nsums/zero\nsums/one\na\\\\b\\n\\t*?[x] é\n",
         {}},
        {{"--filter", "sums/*", "--filter", "pa??es", "--list"}, 0, "passes\nsums/zero\nsums/one\n", {}},
        {{"--filter", R"(a\\b\n\t\*\?[x] ?)", "--list"}, 0, "a\\\\b\\n\\t*?[x] é\n", {}},
        {{"--filter", "*\\*", "--list"}, 2, "", {}},
        {{"--filter", "[[]*", "--list"}, 2, "", {}},
        {{"--run", "passes", "--filter", "-passes", "--list"}, 2, "", {}},
        {{"--fail-fast", "--reporter", "plain"},
         1,
         failure_line + "\n1 passed, 1 failed, 0 errors, 0 skipped, 1 checks\n",
         {"passes", "fails"}},
        {{"--repeat", "3", "--run", "passes", "--reporter", "plain"},
         0,
         "\n3 passed, 0 failed, 0 errors, 0 skipped, 0 checks\n",
         {"passes", "passes", "passes"}},
        {{"--run", "passes", "--reporter", "tap"}, 0, "TAP version 13\n1..1\n# Suite\n\nok 1 - passes\n", {"passes"}},
        {{"--run", "passes"},
         0,
         "\n#beginning Suite 1\n\n#starting passes\n\n#success passes OK\n\n#ending Suite\n",
         {"passes"}},
        {{"--reporter", "plain"},
         1,
         failure_line + error_line + "\n4 passed, 1 failed, 1 errors, 0 skipped, 3 checks\n",
         {"passes", "fails", "errs", "sums 0", "sums 1", "awkward"}},
        // On three workers, the reports are written in run order: the same as on one.
        {{"--jobs", "3", "--reporter", "plain"},
         1,
         failure_line + error_line + "\n4 passed, 1 failed, 1 errors, 0 skipped, 3 checks\n",
         {}},
        {{"--jobs=2", "--repeat", "2", "--run", "passes", "--run", "sums/one", "--reporter", "plain", "--verbose"},
         0,
         "ok passes\nok sums/one\nok passes\nok sums/one\n\n4 passed, 0 failed, 0 errors, 0 skipped, 2 checks\n",
         {}},
        // Isolated, each test runs in a worker of its own: the reports are the same.
        {{"--isolate", "--reporter", "plain"},
         1,
         failure_line + error_line + "\n4 passed, 1 failed, 1 errors, 0 skipped, 3 checks\n",
         {}},
        {{"--isolate", "--timeout", "30", "--fail-fast", "--reporter=plain"},
         1,
         failure_line + "\n1 passed, 1 failed, 0 errors, 0 skipped, 1 checks\n",
         {}},
        {{"--timeout=0.5", "--isolate", "--run", "passes"},
         0,
         "\n#beginning Suite 1\n\n#starting passes\n\n#success passes OK\n\n#ending Suite\n",
         {}},
        {{"--timeout", "30", "--run", "passes", "--reporter", "plain"},
         0,
         "\n1 passed, 0 failed, 0 errors, 0 skipped, 0 checks\n",
         {"passes"}},
    };
    // Each case under the supervisor, where the tests run in workers and nothing runs here, and in
    // this process: the same reports either way.
    for (run_case const& c : cases) {
        bool const elsewhere = std::any_of(c.args.begin(), c.args.end(), [](std::string const& a) {
            return a == "--isolate" || a.rfind("--jobs", 0) == 0;
        });
        for (bool const in_process : {false, true}) {
            if (in_process && elsewhere)
                continue;
            std::vector<std::string> args = c.args;
            if (in_process)
                args.emplace_back("--in-process");
            std::string all;
            for (std::string const& a : args)
                all += a + ' ';
            outcome const o = run_main(args);
            EXPECT_EQ(o.status, c.status) << all << o.err;
            EXPECT_EQ(o.out, c.out) << all;
            EXPECT_EQ(ran, in_process ? c.ran : std::vector<std::string>{}) << all;
            if (c.status == 2)
                EXPECT_EQ(o.err, "tavo: no test matches the selection; nothing was run\n") << all;
            else
                EXPECT_EQ(o.err, "") << all;
        }
    }
}

// Every spelling of when to stop, in this process and under the supervisor: no test starts after
// the Nth that fails or errs, and the report still ends. Of two spellings, the last given wins.
TEST(Main, StopsAfterTheAskedNumberOfFailedTests)
{
    std::string const after_fails = failure_line + "\n1 passed, 1 failed, 0 errors, 0 skipped, 1 checks\n";
    std::string const after_errs = failure_line + error_line + "\n1 passed, 1 failed, 1 errors, 0 skipped, 1 checks\n";
    std::string const everything = failure_line + error_line + "\n4 passed, 1 failed, 1 errors, 0 skipped, 3 checks\n";
    std::vector<std::string> const to_fails = {"passes", "fails"}, to_errs = {"passes", "fails", "errs"},
                                   all = {"passes", "fails", "errs", "sums 0", "sums 1", "awkward"};
    struct stop_case {
        std::vector<std::string> args;
        std::string out;
        std::vector<std::string> ran;
    };
    stop_case const cases[] = {
        {{"--fail-fast"}, after_fails, to_fails},
        {{"-a"}, after_fails, to_fails},
        {{"--abort"}, after_fails, to_fails},
        {{"--max-failures", "1"}, after_fails, to_fails},
        {{"--max-failures", "2"}, after_errs, to_errs},
        {{"--max-failures=2"}, after_errs, to_errs},
        {{"-x", "2"}, after_errs, to_errs},
        {{"-x=2"}, after_errs, to_errs},
        {{"--abortx", "2"}, after_errs, to_errs},
        {{"--max-failures", "3"}, everything, all},
        {{"--max-failures", "18446744073709551615"}, everything, all},
        {{"--max-failures", "2", "--fail-fast"}, after_fails, to_fails},
        {{"-a", "--abortx", "2"}, after_errs, to_errs},
        {{"--isolate", "--max-failures", "2"}, after_errs, {}},
        {{"--jobs", "1", "-x", "2"}, after_errs, {}},
    };
    for (stop_case const& c : cases) {
        bool const elsewhere = c.args[0] == "--isolate" || c.args[0] == "--jobs";
        for (bool const in_process : {false, true}) {
            if (in_process && elsewhere)
                continue;
            std::vector<std::string> args = c.args;
            args.insert(args.end(), {"--reporter", "plain"});
            if (in_process)
                args.emplace_back("--in-process");
            std::string named;
            for (std::string const& a : args)
                named += a + ' ';
            outcome const o = run_main(args);
            EXPECT_EQ(o.status, 1) << named;
            EXPECT_EQ(o.out, c.out) << named;
            EXPECT_EQ(o.err, "") << named;
            EXPECT_EQ(ran, in_process ? c.ran : std::vector<std::string>{}) << named;
        }
    }

    // A skip is no failure: two skipped tests before the two that fail do not stop the run.
    tavo::suite skipping;
    skipping.emplace_back([] { TAVO_SKIP("not here"); }, "skips");
    skipping.emplace_back([] { TAVO_CHECK(1 == 2); }, "fails");
    skipping.emplace_back([] { TAVO_SKIP("not here either"); }, "skips again");
    skipping.emplace_back([] { throw std::runtime_error("boom"); }, "errs");
    skipping.emplace_back([] {}, "passes");
    for (char const* mode : {"--in-process", "--jobs=1"}) {
        outcome const o = run_main({mode, "--max-failures", "2", "--reporter", "plain"}, skipping);
        EXPECT_EQ(o.status, 1) << mode;
        std::string const count = "\n0 passed, 1 failed, 1 errors, 2 skipped, 1 checks\n";
        ASSERT_GE(o.out.size(), count.size()) << mode;
        EXPECT_EQ(o.out.substr(o.out.size() - count.size()), count) << mode << o.out;
    }

    // On two workers the test running beside the one that stops the run still ends and is
    // reported, and no other starts: of eight that fail, three or four are reported.
    outcome const o =
        run_main({"--run", "fails", "--repeat", "8", "--jobs", "2", "--max-failures", "3", "--reporter", "plain"});
    EXPECT_EQ(o.status, 1);
    std::string const counted = o.out.substr(o.out.rfind("\n\n") + 2);
    EXPECT_TRUE(counted == "0 passed, 3 failed, 0 errors, 0 skipped, 3 checks\n" ||
                counted == "0 passed, 4 failed, 0 errors, 0 skipped, 4 checks\n")
        << o.out;
}

// A run whose every test skipped passed nothing: status 4, as Catch2 3 gives it and CTest's
// SKIP_RETURN_CODE reads; one test that ran to its end, or failed, decides as ever. The same in
// this process, under the supervisor and on two workers, and with every reporter.
TEST(Main, ARunOfSkipsAloneExitsWithFour)
{
    tavo::suite s;
    s.emplace_back([] { TAVO_SKIP("not here"); }, "skips");
    s.emplace_back([] { TAVO_SKIP("nor here"); }, "skips again");
    s.emplace_back([] {}, "passes");
    s.emplace_back([] { TAVO_CHECK(1 == 2); }, "fails");
    struct status_case {
        std::vector<std::string> selected;
        int status;
    } const cases[] = {
        {{"--run", "skips"}, 4},
        {{"--run", "skips", "--run", "skips again"}, 4},
        {{"--run", "skips", "--repeat", "3"}, 4},
        {{"--run", "skips", "--run", "passes"}, 0},
        {{"--run", "skips", "--run", "fails"}, 1},
        {{"--run", "passes"}, 0},
    };
    for (status_case const& c : cases)
        for (std::vector<std::string> const& how : {std::vector<std::string>{"--in-process"},
                                                    {"--jobs=1"},
                                                    {"--jobs=2"},
                                                    {"--reporter", "xml"},
                                                    {"--reporter", "junit", "--reporter", "tap"}}) {
            std::vector<std::string> args = c.selected;
            args.insert(args.end(), how.begin(), how.end());
            outcome const o = run_main(args, s);
            EXPECT_EQ(o.status, c.status) << ::testing::PrintToString(args) << o.out << o.err;
        }
    // Catch2 3's XML: a Skip with why, and a result that counts the skip, not a pass.
    outcome const xml = run_main({"--run", "skips", "--reporter", "xml"}, s);
    EXPECT_NE(xml.out.find("<Skip>\nnot here\n      </Skip>\n      <OverallResult success=\"true\" skips=\"1\"/>"),
              std::string::npos)
        << xml.out;
    EXPECT_NE(xml.out.find("<OverallResultsCases successes=\"0\" failures=\"0\" expectedFailures=\"0\" skips=\"1\"/>"),
              std::string::npos)
        << xml.out;
}

// The three command lines VS Code's C++ TestMate runs on a Catch2 3 program: its listing (status
// 0, the XML listing), a run in the XML report, and a debug run in the console report that stops
// at a failed check when a debugger is attached, which runs in this process.
TEST(Main, TakesTestMatesCommandLines)
{
    outcome const list = run_main({"--list-tests", "--verbosity", "high", "--reporter", "xml"});
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_NE(list.out.find("<MatchingTests>\n    <TestCase>\n      <Name>passes</Name>"), std::string::npos)
        << list.out;
    outcome const run = run_main({"fails", "--reporter", "xml", "--durations", "yes"});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.out.find("<TestCase name=\"fails\" tags=\"[slow]\""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("durationInSeconds=\""), std::string::npos) << run.out;
    ran.clear();
    outcome const debug = run_main({"fails", "--reporter", "console", "--durations", "yes", "--break"});
    EXPECT_EQ(debug.status, 1) << debug.err;
    EXPECT_EQ(debug.out.rfind(failure_line, 0), 0u) << debug.out;
    EXPECT_EQ(ran, std::vector<std::string>{"fails"}); // in this process, where `ran` is
}

// A failed equality of two multi-line texts shows the diff of their lines below the failure in the
// plain report, in JUnit's failure text and in the XML report's Expanded, in this process and from
// a worker alike; the IDE's one-line records go without it. A long single line tells its column.
TEST(Main, ShowsTheDiffOfTwoTexts)
{
    tavo::suite s;
    s.emplace_back([] { TAVO_CHECK_EQUAL(std::string("a\nb\nc"), std::string("a\nB\nc")); }, "lines");
    s.emplace_back(
        [] {
            TAVO_EXPECT_EQUAL(std::string(45, 'x') + "1", std::string(45, 'x') + "2");
            TAVO_CHECK_NOT_EQUAL(std::string("a\nb"), std::string("a\nb"));
        },
        "columns");
    std::string const diff = "--- expected\n+++ actual\n@@ -1,3 +1,3 @@\n a\n-b\n+B\n c\n";
    std::string indented;
    for (std::size_t from = 0; from < diff.size();) {
        std::size_t const end = diff.find('\n', from);
        indented += "    " + diff.substr(from, end - from + 1);
        from = end + 1;
    }
    // In XML text, each line end as a character reference, which every reader takes as a line end.
    std::string in_xml;
    for (char c : diff)
        in_xml += c == '\n' ? std::string("&#10;") : std::string(1, c);
    struct report_case {
        char const* reporter;
        std::string holds, lacks;
    } const cases[] = {
        {"plain",
         R"(: "a\nb\nc" vs "a\nB\nc")"
         "\n" +
             indented,
         "--- expected\n--- expected"},
        {"junit", R"(&quot;a\nb\nc&quot; vs &quot;a\nB\nc&quot;&#10;)" + in_xml + "</failure>", ""},
        {"xml",
         "<Expanded>\n"
         R"(&quot;a\nb\nc&quot; vs &quot;a\nB\nc&quot;&#10;)" +
             in_xml + "\n        </Expanded>",
         ""},
        {"ide", R"(#failure lines )", "\n--- expected"},
    };
    for (char const* mode : {"--in-process", "--jobs=1"})
        for (report_case const& c : cases) {
            outcome const o = run_main({mode, "--run", "lines", "--reporter", c.reporter}, s);
            EXPECT_EQ(o.status, 1) << mode << ' ' << c.reporter;
            EXPECT_NE(o.out.find(c.holds), std::string::npos) << mode << ' ' << c.reporter << '\n' << o.out;
            if (!c.lacks.empty()) {
                EXPECT_EQ(o.out.find(c.lacks), std::string::npos) << mode << ' ' << c.reporter << '\n' << o.out;
            }
        }
    // Sequences of numbers and of texts show the diff of their elements, one a line; others do not.
    tavo::suite seqs;
    seqs.emplace_back(
        [] {
            TAVO_CHECK_EQUAL((std::vector<int>{1, 2, 3, 4}), (std::vector<int>{1, 2, 9, 4}));
        },
        "numbers");
    seqs.emplace_back(
        [] {
            TAVO_CHECK_EQUAL((std::vector<std::string>{"a", "b"}), (std::vector<std::string>{"a", "c", "b"}));
        },
        "texts");
    seqs.emplace_back([] { TAVO_CHECK_EQUAL((std::vector<bool>{true}), (std::vector<bool>{false})); }, "bools");
    for (char const* mode : {"--in-process", "--jobs=1"}) {
        outcome const numbers = run_main({mode, "--run", "numbers", "--reporter", "plain"}, seqs);
        EXPECT_NE(numbers.out.find(", first difference at [2]: 3 vs 9\n    --- expected\n    +++ actual\n"
                                   "    @@ -1,4 +1,4 @@\n     1\n     2\n    -3\n    +9\n     4\n"),
                  std::string::npos)
            << mode << numbers.out;
        outcome const texts = run_main({mode, "--run", "texts", "--reporter", "plain"}, seqs);
        EXPECT_NE(texts.out.find("    @@ -1,2 +1,3 @@\n     \"a\"\n    +\"c\"\n     \"b\"\n"), std::string::npos)
            << mode << texts.out;
        outcome const bools = run_main({mode, "--run", "bools", "--reporter", "plain"}, seqs);
        EXPECT_EQ(bools.out.find("--- expected"), std::string::npos) << mode << bools.out;
    }

    // Only equality tells where texts part: a failed inequality of the same texts has no diff.
    outcome const o = run_main({"--run", "columns", "--reporter", "plain"}, s);
    EXPECT_NE(o.out.find("\"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx2\", first difference at column 46"),
              std::string::npos)
        << o.out;
    EXPECT_EQ(o.out.find("--- expected"), std::string::npos) << o.out;
}

// TeamCity's flows: each test's messages carry the flowId of the worker that ran it, the suite's
// the run's; in process every message is the run's. What a test writes is filed with it.
TEST(Main, GivesTeamCityAFlowPerWorker)
{
    tavo::suite s;
    for (char const* n : {"a", "b", "c", "d", "e", "f"})
        s.emplace_back(
            [n] {
                std::printf("said %s\n", n);
                std::fflush(stdout);
            },
            n);
    outcome const two = run_main({"--jobs", "2", "--reporter", "teamcity"}, s);
    EXPECT_EQ(two.status, 0) << two.err;
    EXPECT_EQ(two.out.rfind("##teamcity[testSuiteStarted name='Suite' flowId='tavo']\n", 0), 0u) << two.out;
    EXPECT_NE(two.out.find("flowId='tavo-1'"), std::string::npos) << two.out;
    EXPECT_NE(two.out.find("flowId='tavo-2'"), std::string::npos) << two.out;
    EXPECT_NE(two.out.find("##teamcity[testStdOut name='c' out='said c|n' flowId='tavo-"), std::string::npos)
        << two.out;
    for (char const* n : {"a", "b", "c", "d", "e", "f"}) {
        // A test's start, output and end in one flow.
        std::string const started =
            std::string("##teamcity[testStarted name='") + n + "' captureStandardOutput='false' flowId='";
        std::size_t const at = two.out.find(started);
        ASSERT_NE(at, std::string::npos) << n << two.out;
        std::string const flow =
            two.out.substr(at + started.size(), two.out.find('\'', at + started.size()) - at - started.size());
        EXPECT_NE(two.out.find(std::string("##teamcity[testFinished name='") + n + "' duration='"), std::string::npos);
        std::size_t const finished = two.out.find(std::string("##teamcity[testFinished name='") + n + "'");
        EXPECT_NE(two.out.find("flowId='" + flow + "']", finished), std::string::npos) << n << two.out;
    }
    outcome const here = run_main({"--in-process", "--reporter", "teamcity"}, s);
    EXPECT_EQ(here.out.find("flowId='tavo-"), std::string::npos) << here.out;
}

// GitLab's report goes to the file named after the reporter, and is JSON GitLab reads: each
// failure an issue with its path relative to the working directory and its line.
TEST(Main, WritesGitLabsCodeQualityReportToItsFile)
{
    std::string const file = ::testing::TempDir() + "tavo_codequality.json";
    outcome const o = run_main({"--run", "fails", "--run", "throws an error", "--reporter",
                                "gitlab-codequality:" + file, "--reporter", "plain"});
    EXPECT_EQ(o.status, 1);
    std::ifstream in(file);
    std::string const json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(file.c_str());
    EXPECT_EQ(json.rfind("[\n  {\n    \"type\": \"issue\",\n    \"check_name\": \"tavo\",\n    \"description\": "
                         "\"fails: TAVO_CHECK_EQUAL(1, 2): 1 vs 2\"",
                         0),
              0u)
        << json;
    EXPECT_NE(json.find("\"begin\": " + std::to_string(fails_line) + "\n"), std::string::npos) << json;
    EXPECT_NE(json.find("\"description\": \"throws an error: boom\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"begin\": " + std::to_string(errs_line) + "\n"), std::string::npos) << json;
    EXPECT_EQ(json.substr(json.size() - 4), "}\n]\n") << json;
}
// The version, from the one header that holds it, and the help line an IDE may match for the Catch2
// command line's version, with the pattern the documentation gives.
TEST(Main, TellsItsVersion)
{
    outcome const o = run_main({"--version"});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, "tavo " + std::to_string(TAVO_VERSION_MAJOR) + '.' + std::to_string(TAVO_VERSION_MINOR) + '.' +
                         std::to_string(TAVO_VERSION_PATCH) + '\n');
    EXPECT_EQ(o.out, std::string("tavo ") + TAVO_VERSION_STRING + '\n');
    std::string const help = tavo::detail::usage();
    EXPECT_NE(help.substr(0, help.find('\n')).find(TAVO_VERSION_STRING), std::string::npos) << help;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(help, m, std::regex(R"(the command line of Catch2 v(\d+)\.(\d+)\.(\d+))"))) << help;
    EXPECT_EQ(m[1], "3");
}

// JUnit's classname of a test registered in place is its source file relative to the working
// directory when it lies below it, so reports from two checkouts read the same; elsewhere as given.
TEST(Main, ClassesJUnitCasesByTheirSourceBelowTheWorkingDirectory)
{
    std::string const source = __FILE__;
    std::string const folder = source.substr(0, source.rfind('/'));
    std::string const file = source.substr(source.rfind('/') + 1);
    std::string const before = tavo::detail::platform::current_directory();
    ASSERT_FALSE(before.empty());
    struct case_ {
        std::string directory, classname;
    } const cases[] = {{folder, file}, {folder.substr(0, folder.rfind('/')), "tests/" + file}, {"/", source}};
    for (case_ const& c : cases) {
        ASSERT_EQ(chdir(c.directory.c_str()), 0) << c.directory;
        outcome const o = run_main({"--run", "passes", "--reporter", "junit"});
        ASSERT_EQ(chdir(before.c_str()), 0);
        EXPECT_NE(o.out.find("<testcase name=\"passes\" classname=\"" + c.classname + "\""), std::string::npos)
            << c.directory << '\n'
            << o.out;
    }
}

// Catch2 3's listing for its catch_discover_tests: with --verbosity quiet the names alone, each as
// it is, and status 0 whatever the count; --list-test-names-only keeps Catch2 2's count.
TEST(Main, ListsTestsForBothCatch2Modules)
{
    tavo::suite s;
    s.emplace_back([] {}, "plain");
    s.emplace_back([] {}, "semi;colon, back\\slash [x]");
    s.emplace_back([] {}, "two\nlines");
    struct listing_case {
        std::vector<std::string> args;
        int status;
        std::string out;
    } const cases[] = {
        {{"--list-tests", "--verbosity", "quiet"}, 0, "plain\nsemi;colon, back\\slash [x]\ntwo\\nlines\n"},
        {{"-l", "-v", "quiet", "plain"}, 0, "plain\n"},
        {{"--list-tests", "--verbosity", "quiet", "nothing"}, 0, ""},
        {{"--list-test-names-only"}, 3, "plain\nsemi\\x3bcolon, back\\\\slash [x]\ntwo\\nlines\n"},
        {{"--list-tests", "--verbosity", "quiet", "--shard-count", "2", "--shard-index", "1"},
         0,
         "semi;colon, back\\slash [x]\n"},
    };
    for (listing_case const& c : cases) {
        outcome const o = run_main(c.args, s);
        EXPECT_EQ(o.status, c.status) << ::testing::PrintToString(c.args);
        EXPECT_EQ(o.out, c.out) << ::testing::PrintToString(c.args);
    }
    EXPECT_NE(run_main({"--list-tests"}, s).out.find("All available test cases:\n  plain\n"), std::string::npos);
}

// Catch2 3's shards: every selected test in exactly one of them, and a shard past the count refused.
TEST(Main, RunsTheShardItIsGiven)
{
    tavo::suite s;
    for (char const* n : {"a", "b", "c", "d", "e"})
        s.emplace_back([n] { ran.emplace_back(n); }, n);
    for (std::size_t count : {1u, 2u, 3u, 7u}) {
        std::multiset<std::string> seen;
        for (std::size_t index = 0; index < count; ++index) {
            ran.clear();
            outcome const o = run_main(
                {"--in-process", "--shard-count", std::to_string(count), "--shard-index", std::to_string(index)}, s);
            EXPECT_TRUE(o.status == 0 || o.status == 2) << count << ' ' << index << o.err;
            seen.insert(ran.begin(), ran.end());
        }
        EXPECT_EQ(seen, (std::multiset<std::string>{"a", "b", "c", "d", "e"})) << count;
    }
    for (std::vector<std::string> const& refused :
         {std::vector<std::string>{"--shard-count", "2", "--shard-index", "2"},
          {"--shard-count", "0"},
          {"--shard-index", "x"}}) {
        outcome const o = run_main(refused, s);
        EXPECT_EQ(o.status, 2) << ::testing::PrintToString(refused);
        EXPECT_EQ(o.err.rfind("tavo: ", 0), 0u) << o.err;
    }
}

// A count of failed tests is a whole number above 0, told by the spelling that gave it.
TEST(Main, MaxFailuresRefusesWhatIsNoCount)
{
    struct refused_case {
        std::vector<std::string> args;
        std::string err;
    };
    refused_case const cases[] = {
        {{"--max-failures", "0"}, "--max-failures needs a whole number above 0, not '0'"},
        {{"--max-failures", "-1"}, "--max-failures needs a whole number above 0, not '-1'"},
        {{"--max-failures", "two"}, "--max-failures needs a whole number above 0, not 'two'"},
        {{"--max-failures="}, "--max-failures needs a whole number above 0, not ''"},
        {{"--max-failures", "99999999999999999999999"},
         "--max-failures needs a whole number above 0, not '99999999999999999999999'"},
        {{"-x", "0"}, "--abortx needs a whole number above 0, not '0'"},
        {{"--abortx", "1.5"}, "--abortx needs a whole number above 0, not '1.5'"},
        {{"--max-failures"}, "option --max-failures needs a value"},
        {{"-x"}, "option -x needs a value"},
        {{"--abort=yes"}, "option --abort takes no value"},
        {{"-a=1"}, "option -a takes no value"},
    };
    for (refused_case const& c : cases) {
        outcome const o = run_main(c.args);
        EXPECT_EQ(o.status, 2) << c.args[0];
        EXPECT_EQ(o.out, "") << c.args[0];
        EXPECT_TRUE(ran.empty()) << c.args[0];
        EXPECT_EQ(o.err, "tavo: " + c.err + " (see --help)\n") << c.args[0];
    }
}

// Each name, its tags and where it is defined, tab-separated, for tools that lead to the test.
TEST(Main, VerboseListingGivesTagsAndSites)
{
    outcome const o = run_main({"--list", "--verbose"});
    std::string const at = '\t' + std::string(__FILE__) + ':';
    std::string const before_sums = "passes\t" + at + std::to_string(passes_line) + "\nfails\t[slow]" + at +
                                    std::to_string(fails_line - 3) + "\nthrows an error\t[slow][io]" + at +
                                    std::to_string(fails_line + 2) + '\n';
    ASSERT_EQ(o.out.substr(0, before_sums.size()), before_sums);
    // A table's site is its definition's, which compilers place on its first or its last line.
    std::string const rest = o.out.substr(before_sums.size());
    std::size_t const colon = rest.find(':', rest.find(at) + 2);
    int const table_line = std::stoi(rest.substr(colon + 1));
    EXPECT_TRUE(table_line >= sums_line && table_line <= sums_line + 4) << table_line;
    std::string const table_at = at + std::to_string(table_line) + '\n';
    EXPECT_EQ(rest, "sums/zero\t[math]" + table_at + "sums/one\t[math]" + table_at + "a\\\\b\\n\\t*?[x] é\t" + at +
                        std::to_string(sums_line + 6) + '\n');
    EXPECT_EQ(o.status, 0);
}

TEST(Main, UsageErrorsRunNothing)
{
    std::vector<std::string> const cases[] = {
        {"--bogus"},
        {"stray"},
        {"--run"},
        {"--list=yes"},
        {"--reporter", "yaml"},
        {"--reporter", "plain:"},
        {"--repeat", "0"},
        {"--repeat", "-1"},
        {"--seed", "x"},
        {"--seed", "99999999999999999999999"},
        {"--filter", ""},
        {"--filter", "-"},
        {"--filter", "a\\"},
        {"--filter", "\\q"},
        {"--run", "\\x4"},
        {"--run", "no such test"},
        {"--reporter", "junit:/nonexistent/dir/report.xml"},
        {"--isolate=yes"},
        {"--timeout"},
        {"--timeout", "0"},
        {"--timeout", "0.0"},
        {"--timeout", "-1"},
        {"--timeout", "x"},
        {"--timeout", ".5"},
        {"--timeout", "5."},
        {"--timeout", "1e3"},
        {"--timeout", "1.2.3"},
        {"--timeout", "1,5"},
        {"--timeout", " 1"},
        {"--timeout=", "--isolate"},
        {"--timeout", std::string(400, '9')}, // past the largest double
        {"--break", "--isolate"},
        {"--break=yes"},
        {"--break", "--jobs", "2"},
        {"--in-process", "--isolate"},
        {"--in-process", "--jobs=3"},
        {"--jobs", "0"},
        {"--jobs", "many"},
        {"--jobs", "4097"},
        {"--repeat", "99999999999"},
        {"--repeat", "9223372036854775808"},
        {"--repeat", "50000000"},       // times the suite's six tests
        {"-l", "--repeat", "50000000"}, // a listing too, before it would list them
        {"--timeout", "0.0000001"},
        {"--timeout", "0.0009"},
    };
    for (auto const& args : cases) {
        outcome const o = run_main(args);
        EXPECT_EQ(o.status, 2) << args[0];
        EXPECT_EQ(o.out, "") << args[0];
        EXPECT_TRUE(ran.empty()) << args[0];
        ASSERT_FALSE(o.err.empty()) << args[0];
        EXPECT_EQ(o.err.rfind("tavo: ", 0), 0u) << o.err;
        EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << o.err;
    }
}

std::vector<std::string> lines(std::string const& text)
{
    std::vector<std::string> r;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        r.push_back(line);
    return r;
}

// "ide (the default), plain, tap or junit": the catalog's names as a sentence, read off the catalog.
std::string catalog_sentence()
{
    std::string out;
    std::size_t const n = std::size(tavo::detail::reporter_catalog);
    for (std::size_t i = 0; i < n; ++i)
        out += (i == 0       ? ""
                : i + 1 == n ? " or "
                             : ", ") +
               std::string(tavo::detail::reporter_catalog[i].name) + (i == 0 ? " (the default)" : "");
    return out;
}

// Where --help's paragraphs begin: the column of the text beside the first option.
std::size_t help_column(std::string const& help)
{
    std::size_t const line = help.find("\n  -") + 1;
    std::size_t const blank = help.find("  ", help.find(' ', line + 2));
    return help.find_first_not_of(' ', blank) - line;
}

// The paragraph of --help that starts with `head`: its lines joined again, or "" when no line
// starts so. A paragraph goes on over the lines indented to the help's column.
std::string help_paragraph(std::string const& help, std::string const& head, std::size_t column)
{
    std::size_t at = help.find("\n" + head + ' ');
    if (at == std::string::npos)
        return {};
    at += 1;
    std::size_t const text_at = std::max(head.size() + 1, column);
    if (help.find_first_not_of(' ', at + head.size()) != at + text_at)
        return "(not at column " + std::to_string(text_at) + ")";
    std::size_t end = help.find('\n', at);
    std::string text = help.substr(at + text_at, end - at - text_at);
    std::string const indent = "\n" + std::string(column, ' ');
    while (help.compare(end, indent.size(), indent) == 0 && help[end + indent.size()] != ' ') {
        std::size_t const next = help.find('\n', end + 1);
        text += ' ' + help.substr(end + indent.size(), next - end - indent.size());
        end = next;
    }
    return text;
}

// Every row of the option table stands in --help, once and in the table's order, with its spellings,
// its value and its whole paragraph, the reporters named from the catalog.
TEST(Main, HelpNamesEveryOption)
{
    outcome const o = run_main({"--help"});
    EXPECT_EQ(o.status, 0);
    for (char const* option :
         {"--list", "--run", "--filter", "--reporter", "--shuffle", "--seed", "--repeat", "--fail-fast", "--isolate",
          "--timeout", "--break", "--verbose", "--durations", "--help", "--jobs", "--in-process"})
        EXPECT_TRUE(o.out.find("\n  " + std::string(option) + ' ') != std::string::npos ||
                    o.out.find(", " + std::string(option) + ' ') != std::string::npos)
            << option;
    std::size_t const column = help_column(o.out);
    std::size_t count = 0;
    tavo::detail::option const* const table = tavo::detail::options_table(count);
    std::size_t last = 0;
    for (std::size_t k = 0; k < count; ++k) {
        tavo::detail::option const& row = table[k];
        std::string head = "  " + (row.alias != nullptr ? std::string(row.alias) + ", " : "") + row.name;
        if (row.value != nullptr)
            head += ' ' + std::string(row.value);
        std::string help = row.help;
        std::string::size_type const names = help.find("{reporters}");
        if (names != std::string::npos)
            help.replace(names, std::strlen("{reporters}"), catalog_sentence());
        EXPECT_EQ(help_paragraph(o.out, head, column), help) << row.name;
        std::size_t const at = o.out.find("\n" + head + ' ');
        EXPECT_GT(at, last) << row.name;
        last = at;
    }
    // No option is told that the table does not hold, nor one twice.
    std::string const options = o.out.substr(0, o.out.find("\nReporters:\n"));
    std::size_t told = 0;
    for (std::size_t at = 0; (at = options.find("\n  -", at)) != std::string::npos; ++at)
        ++told;
    EXPECT_EQ(told, count);
}

// Each kind of the catalog is one entry: the command line takes it, --help explains it, and a
// reporter it makes writes a report.
TEST(Main, EveryReporterOfTheCatalogRuns)
{
    std::string const help = run_main({"--help"}).out;
    std::size_t const column = help_column(help);
    for (tavo::detail::reporter_kind const& kind : tavo::detail::reporter_catalog) {
        EXPECT_EQ(help_paragraph(help, "  " + std::string(kind.name), column), kind.help) << kind.name;
        if (kind.make == nullptr) { // a listing alone
            EXPECT_EQ(run_main({"--run", "passes", "--reporter", kind.name}).status, 2) << kind.name;
            EXPECT_EQ(run_main({"passes", "--list-tests", "--reporter", kind.name}).out.rfind("{\n", 0), 0u);
            continue;
        }
        outcome const o = run_main({"--run", "passes", "--reporter", kind.name, "--in-process"});
        EXPECT_EQ(o.status, 0) << kind.name;
        EXPECT_FALSE(o.out.empty()) << kind.name;
        EXPECT_EQ(ran, std::vector<std::string>{"passes"}) << kind.name;
    }
    outcome const unknown = run_main({"--reporter", "yaml"});
    EXPECT_EQ(unknown.err, "tavo: unknown reporter 'yaml' (" + catalog_sentence() + ") (see --help)\n");
}

// As Catch2 lists its reporters: every kind of the catalog, one a line, with its help in one
// column past the longest name, and as the status how many there are.
TEST(Main, ListsEveryReporterOfTheCatalog)
{
    outcome const o = run_main({"--list-reporters"});
    std::vector<std::string> const listed = lines(o.out);
    std::size_t const n = std::size(tavo::detail::reporter_catalog);
    ASSERT_EQ(listed.size(), n + 2) << o.out;
    EXPECT_EQ(listed.front(), "Available reporters:");
    EXPECT_EQ(listed.back(), "");
    std::size_t longest = 0;
    for (tavo::detail::reporter_kind const& kind : tavo::detail::reporter_catalog)
        longest = std::max(longest, std::strlen(kind.name));
    for (std::size_t i = 0; i < n; ++i) {
        tavo::detail::reporter_kind const& kind = tavo::detail::reporter_catalog[i];
        std::string const& line = listed[i + 1];
        std::string const head = "  " + std::string(kind.name) + ':';
        EXPECT_EQ(line.substr(0, head.size()), head) << line;
        EXPECT_EQ(line.find_first_not_of(' ', head.size()), longest + 5) << line;
        EXPECT_EQ(line.substr(std::min(line.size(), longest + 5)), kind.help) << line;
    }
    EXPECT_EQ(o.status, static_cast<int>(n));
    EXPECT_EQ(o.err, "");
}

// What the run loop is given: --timeout is kept whether or not --isolate is there.
TEST(Main, ParsesIsolationAndTimeout)
{
    struct parse_case {
        std::vector<std::string> args;
        bool isolate;
        double timeout;
    };
    parse_case const cases[] = {
        {{}, false, 0},
        {{"--isolate"}, true, 0},
        {{"--timeout", "0.5"}, false, 0.5},
        {{"--timeout=2", "--isolate"}, true, 2},
        {{"--timeout", "007.250"}, false, 7.25},
        {{"--timeout", "1", "--timeout", "0.3"}, false, 0.3},
    };
    for (parse_case c : cases) {
        c.args.insert(c.args.begin(), "program");
        std::vector<char*> argv;
        for (std::string& a : c.args)
            argv.push_back(&a[0]);
        tavo::detail::run_options cl;
        EXPECT_EQ(tavo::detail::parse(static_cast<int>(argv.size()), argv.data(), cl), "") << c.args.size();
        EXPECT_EQ(cl.isolate, c.isolate) << c.args.size();
        EXPECT_EQ(cl.timeout, c.timeout) << c.args.size();
    }
}

// Read once from the registry: where each test stands and its tags; a test built by hand has neither.
TEST(Main, TheSuiteViewKnowsWhereEachTestIsDefined)
{
    tavo::suite s = under_test();
    s.emplace_back([] {}, "by hand");
    tavo::detail::suite_view view;
    ASSERT_EQ(view.read(s), "");
    ASSERT_EQ(view.facts.size(), 7U);
    struct fact_case {
        std::size_t at;
        char const* name;
        char const* file;
        int line;
        tavo::detail::lean_vector<std::string> tags;
    };
    fact_case const cases[] = {
        {0, "passes", __FILE__, passes_line, {}},
        {2, "throws an error", __FILE__, passes_line + 6, {"[slow]", "[io]"}},
        {4, "sums/one", __FILE__, sums_line, {"[math]"}},
        {6, "by hand", nullptr, 0, {}},
    };
    for (fact_case const& c : cases) {
        tavo::detail::test_facts const& f = view.facts[c.at];
        EXPECT_EQ(f.name, c.name);
        EXPECT_EQ(f.file == nullptr ? "" : std::string(f.file), c.file == nullptr ? "" : c.file) << c.name;
        // A table's site is its definition's, which compilers place on its first or its last line.
        if (c.line == sums_line)
            EXPECT_TRUE(f.line >= sums_line && f.line <= sums_line + 4) << f.line;
        else
            EXPECT_EQ(f.line, c.line) << c.name;
        EXPECT_EQ(f.tag_list, c.tags) << c.name;
        EXPECT_EQ(view.find(std::string(c.name)), static_cast<long long>(c.at)) << c.name;
    }
    EXPECT_EQ(view.find("no such test"), -1);

    // Of three tests with one name, the second in suite order is the one told.
    tavo::suite thrice;
    for (char const* n : {"b", "a", "b", "c", "a", "b"})
        thrice.emplace_back([] {}, n);
    EXPECT_EQ(view.read(thrice), "two tests are named 'b'; --run needs every name once");
}

TEST(Main, NamesMustBeUniqueAndTagsWellFormed)
{
    tavo::suite twice = under_test();
    twice.push_back(twice[1]);
    outcome const dup = run_main({"--list"}, twice);
    EXPECT_EQ(dup.status, 2);
    EXPECT_EQ(dup.err, "tavo: two tests are named 'fails' (" + std::string(__FILE__) + ':' +
                           std::to_string(fails_line - 3) + "); --run needs every name once (see --help)\n");

    // Both places are told, where the two were defined in place.
    outcome const both = run_main({"--list"}, registered_but("badly tagged"));
    EXPECT_EQ(both.status, 2);
    std::string const here = __FILE__;
    EXPECT_EQ(both.err, "tavo: two tests are named 'twice named' (" + here + ':' + std::to_string(twice_line) + ", " +
                            here + ':' + std::to_string(twice_line + 1) +
                            "); --run needs every name once (see --help)\n");

    outcome const bad = run_main({"--list"}, registered_but("twice named"));
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.err, "tavo: test 'badly tagged' has tags 'slow'; write them as [tag][tag] (see --help)\n");
}

TEST(Main, ShuffleReplaysFromItsSeed)
{
    outcome const a = run_main({"--shuffle", "--seed", "7", "--list"});
    outcome const b = run_main({"--seed=7", "--list"});
    outcome const c = run_main({"--shuffle", "--seed", "8", "--list"});
    EXPECT_EQ(a.err, "tavo: shuffled with --seed 7\n");
    EXPECT_EQ(a.out, b.out);
    EXPECT_NE(a.out, c.out);
    std::vector<std::string> shuffled = lines(a.out), plain = lines(all_listed);
    EXPECT_NE(shuffled, plain);
    std::sort(shuffled.begin(), shuffled.end());
    std::sort(plain.begin(), plain.end());
    EXPECT_EQ(shuffled, plain);

    // Without a seed one is drawn, and told, so the order can be replayed.
    outcome const drawn = run_main({"--shuffle", "--list"});
    std::string const prefix = "tavo: shuffled with --seed ";
    ASSERT_EQ(drawn.err.rfind(prefix, 0), 0u);
    std::string const seed = drawn.err.substr(prefix.size(), drawn.err.size() - prefix.size() - 1);
    EXPECT_EQ(run_main({"--seed", seed, "--list"}).out, drawn.out);

    // Each round of a repeat is shuffled anew, and holds every test once.
    std::vector<std::string> const rounds = lines(run_main({"--seed", "7", "--repeat", "4", "--list"}).out);
    ASSERT_EQ(rounds.size(), 24u);
    std::set<std::vector<std::string>> orders;
    for (long r = 0; r < 4; ++r) {
        std::vector<std::string> round(rounds.begin() + 6 * r, rounds.begin() + 6 * (r + 1));
        orders.insert(round);
        std::sort(round.begin(), round.end());
        EXPECT_EQ(round, plain);
    }
    EXPECT_GT(orders.size(), 1u);

    // The draws are SplitMix64's own reference sequence, so a seed replays the same order whatever
    // the compiler and library.
    tavo::detail::shuffle_draw zero(0), other(1234567);
    EXPECT_EQ(zero(), 0xe220a8397b1dcdafULL);
    EXPECT_EQ(zero(), 0x6e789e6aa1b965f4ULL);
    EXPECT_EQ(zero(), 0x06c45d188009454fULL);
    EXPECT_EQ(other(), 6457827717110365317ULL);
}

std::string slurp(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string temp_path(char const* leaf) { return ::testing::TempDir() + "tavo_main_" + leaf; }

// No file is touched before the whole command line is known good, two reports never share a file,
// and a report that could not be written whole fails the run, whatever its tests did.
TEST(Main, ReportFilesAreOpenedOnlyForAGoodRun)
{
    std::string const first = temp_path("first.xml"), second = temp_path("second.tap");
    for (std::string const& f : {first, second})
        std::ofstream(f) << "kept";
    struct refused_case {
        std::vector<std::string> args;
        std::string err;
    };
    refused_case const cases[] = {
        {{"--reporter", "junit:" + first, "--reporter", "tap:" + first},
         "tavo: two reporters write to '" + first + "'; give each its own file (see --help)\n"},
        {{"--reporter", "junit:" + first, "--reporter", "tap:/nonexistent/dir/x.tap"},
         "tavo: cannot write the tap report to '/nonexistent/dir/x.tap' (see --help)\n"},
        {{"--reporter", "junit:" + first, "--reporter", "tap:" + second, "--run", "no such test"},
         "tavo: no test is named 'no such test' (see --help)\n"},
    };
    for (refused_case const& c : cases) {
        outcome const o = run_main(c.args);
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.err, c.err);
        EXPECT_EQ(slurp(first), "kept");
        EXPECT_EQ(slurp(second), "kept");
    }
    for (std::string const& f : {first, second})
        std::remove(f.c_str());

    outcome const full = run_main({"--run", "passes", "--reporter", "junit:/dev/full"});
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, "tavo: a report could not be written completely\n");
}

// The spellings of Catch2's command line, as IDEs and catch_discover_tests pass them: test specs
// select, listings read as Catch2 writes them, and what tavo cannot honour is refused by name.
TEST(Main, SpeaksCatch2sCommandLine)
{
    std::string const awkward = "a\\\\b\\n\\t*?[x] \xc3\xa9";
    struct spec_case {
        std::vector<std::string> specs;
        std::string names;
    };
    spec_case const cases[] = {
        {{"passes"}, "passes\n"},
        {{"PASSES"}, "passes\n"},
        {{"sums/*"}, "sums/zero\nsums/one\n"},
        {{"*s"}, "passes\nfails\n"},
        {{"[slow]"}, "fails\nthrows an error\n"},
        {{"[slow][io]"}, "throws an error\n"},
        {{"[slow],[math]"}, "fails\nthrows an error\nsums/zero\nsums/one\n"},
        {{"~[slow]"}, "passes\nsums/zero\nsums/one\n" + awkward + "\n"},
        {{"[slow]", "passes"}, "passes\nfails\nthrows an error\n"},
        {{"[SLOW]~fails"}, "throws an error\n"},
        {{"\"passes\""}, "passes\n"},
        {{"throws an error"}, "throws an error\n"},
        {{awkward}, awkward + "\n"}, // a name exactly as listed names its test, escapes and all
        {{"nothing"}, ""},
        {{"--order", "lex"}, awkward + "\nfails\npasses\nsums/one\nsums/zero\nthrows an error\n"},
    };
    for (spec_case const& c : cases) {
        std::vector<std::string> args = c.specs;
        args.emplace_back("--list-test-names-only");
        outcome const o = run_main(args);
        EXPECT_EQ(o.out, c.names) << c.specs[0];
        EXPECT_EQ(o.status, static_cast<int>(std::count(c.names.begin(), c.names.end(), '\n'))) << c.specs[0];
        EXPECT_EQ(o.err, "") << c.specs[0];
    }

    EXPECT_EQ(run_main({"[math]", "-l"}).out,
              "Matching test cases:\n  sums/zero\n      [math]\n  sums/one\n      [math]\n2 matching test cases\n\n");
    EXPECT_EQ(run_main({"passes", "--list-tests", "--verbosity", "high"}).out,
              "Matching test cases:\n  passes\n    " + std::string(__FILE__) + ':' + std::to_string(passes_line) +
                  "\n    (NO DESCRIPTION)\n1 matching test case\n\n");
    outcome const tags = run_main({"--list-tags"});
    EXPECT_EQ(tags.out, "All available tags:\n   1  [io]\n   2  [math]\n   2  [slow]\n3 tags\n\n");
    EXPECT_EQ(tags.status, 3);

    // Running: a test spec selects, -r and -o pick the report and its file, -d yes times it.
    std::string const file = temp_path("catch_out.tap");
    outcome const run = run_main({"[math]", "-r", "tap", "-o", file, "-d", "yes", "--in-process"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(ran, (std::vector<std::string>{"sums 0", "sums 1"}));
    EXPECT_EQ(slurp(file), "TAP version 13\n1..2\n# Suite\n\nok 1 - sums/zero\n\nok 2 - sums/one\n");
    std::remove(file.c_str());

    // Under the supervisor and on two workers, the same report as in process.
    outcome const here = run_main({"[slow],[math]", "-r", "xml", "--in-process"});
    for (char const* jobs : {"--jobs=1", "--jobs=2"}) {
        outcome const there = run_main({"[slow],[math]", "-r", "xml", jobs});
        EXPECT_EQ(there.status, here.status) << jobs;
        EXPECT_EQ(there.out, here.out) << jobs;
    }
    EXPECT_NE(here.out.find("<TestCase name=\"sums/one\" tags=\"[math]\""), std::string::npos) << here.out;

    for (std::vector<std::string> const& refused : {std::vector<std::string>{"--use-colour", "always"},
                                                    {"--order", "random"},
                                                    {"-v", "loud"},
                                                    {"[unclosed"},
                                                    {"trailing\\"},
                                                    {"\"open"},
                                                    {"-x"}}) {
        outcome const o = run_main(refused);
        EXPECT_EQ(o.status, 2) << refused[0];
        EXPECT_EQ(o.err.rfind("tavo: ", 0), 0u) << o.err;
    }
}

// What goes wrong where no test's record can hold it still fails the run, with one line saying what.
TEST(Main, TroubleOutsideAnyTestFailsTheRun)
{
    // A soft check that failed before the first test, as one on a thread a test left behind would
    // fail between tests: in process and under the supervisor alike.
    tavo::suite one;
    one.emplace_back([] {}, "passes");
    for (char const* mode : {"--in-process", "--jobs=1"}) {
        TAVO_EXPECT(1 == 2);
        outcome const o = run_main({mode, "--reporter", "plain"}, one);
        EXPECT_EQ(o.status, 1) << mode;
        EXPECT_EQ(o.out, "\n1 passed, 0 failed, 0 errors, 0 skipped, 0 checks\n") << mode;
        EXPECT_EQ(o.err.rfind("tavo: a check failed outside any test", 0), 0u) << mode << o.err;
        tavo::detail::failed_checks::clear();
    }

    tavo::suite ends_badly;
    ends_badly.emplace_back([] { std::atexit([] { ::_exit(3); }); }, "leaves an exit handler");
    outcome const o = run_main({"--reporter", "plain"}, ends_badly);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "\n1 passed, 0 failed, 0 errors, 0 skipped, 0 checks\n");
    EXPECT_EQ(o.err, "tavo: a worker ended outside any test: exited with status 3\n");
}

TEST(Main, ReportersWriteToFilesAndStandardOutputAtOnce)
{
    std::string const junit = temp_path("report.xml"), ide = temp_path("report.ide");
    outcome const o =
        run_main({"--run", "fails", "--reporter", "plain", "--reporter", "junit:" + junit, "--reporter=ide:" + ide});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, failure_line + "\n0 passed, 1 failed, 0 errors, 0 skipped, 1 checks\n");
    std::string const xml = slurp(junit);
    EXPECT_NE(xml.find("<testsuites name=\"Suite\" tests=\"1\" failures=\"1\" errors=\"0\""), std::string::npos) << xml;
    EXPECT_EQ(slurp(ide).find("\n#beginning Suite 1\n\n#starting fails\n\n#failure fails "), 0u);
    std::remove(junit.c_str());
    std::remove(ide.c_str());
}

class environment {
    std::vector<std::string> names;

public:
    void set(char const* name, std::string const& value)
    {
        setenv(name, value.c_str(), 1);
        names.emplace_back(name);
    }
    environment() = default;
    environment(environment const&) = delete;
    environment& operator=(environment const&) = delete;
    ~environment()
    {
        for (std::string const& n : names)
            unsetenv(n.c_str());
    }
};

bool exists(std::string const& path) { return std::ifstream(path).good(); }

TEST(Main, ShardsTogetherRunEveryTestOnce)
{
    std::vector<std::string> union_of_shards;
    for (int index = 0; index < 4; ++index) {
        environment env;
        env.set("TEST_TOTAL_SHARDS", "4");
        env.set("TEST_SHARD_INDEX", std::to_string(index));
        std::vector<std::string> const mine = lines(run_main({"--list"}).out);
        std::vector<std::string> const all = lines(all_listed);
        std::vector<std::string> expected;
        for (auto k = static_cast<std::size_t>(index); k < all.size(); k += 4)
            expected.push_back(all[k]);
        EXPECT_EQ(mine, expected) << index;
        union_of_shards.insert(union_of_shards.end(), mine.begin(), mine.end());
    }
    EXPECT_EQ(union_of_shards.size(), 6u);

    // An empty shard passes with an empty report; a selection that matches nothing still does not.
    environment env;
    env.set("TEST_TOTAL_SHARDS", "10");
    env.set("TEST_SHARD_INDEX", "9");
    outcome const empty = run_main({"--reporter", "plain"});
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(empty.out, "\n0 passed, 0 failed, 0 errors, 0 skipped, 0 checks\n");
    EXPECT_EQ(run_main({"--filter", "nothing"}).status, 2);
    env.set("TEST_SHARD_INDEX", "10");
    EXPECT_EQ(run_main({"--list"}).status, 2);
}

TEST(Main, FollowsTheBuildSystemsTestProtocol)
{
    std::string const status = temp_path("shard_status"), premature = temp_path("premature"),
                      xml = temp_path("test.xml"), other = temp_path("other.xml");
    std::remove(status.c_str());
    environment env;
    env.set("TEST_SHARD_STATUS_FILE", status);
    env.set("TEST_PREMATURE_EXIT_FILE", premature);
    env.set("XML_OUTPUT_FILE", xml);
    env.set("TESTBRIDGE_TEST_ONLY", "sums/*");

    outcome const o = run_main({"--reporter", "plain", "--in-process"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "\n2 passed, 0 failed, 0 errors, 0 skipped, 2 checks\n");
    EXPECT_EQ(ran, (std::vector<std::string>{"sums 0", "sums 1"}));
    EXPECT_TRUE(exists(status));
    EXPECT_FALSE(exists(premature));
    EXPECT_NE(slurp(xml).find("tests=\"2\" failures=\"0\""), std::string::npos);

    // With no reporter asked for, the log still gets the default report beside the file.
    outcome const both = run_main({});
    EXPECT_EQ(both.out.rfind("\n#beginning Suite 2\n", 0), 0u) << both.out;
    EXPECT_NE(slurp(xml).find("tests=\"2\" failures=\"0\""), std::string::npos);

    // The command line wins: its selection over the filter, its JUnit file over the variable's.
    std::remove(xml.c_str());
    outcome const own = run_main({"--run", "passes", "--reporter", "junit:" + other, "--in-process"});
    EXPECT_EQ(own.status, 0);
    EXPECT_EQ(ran, std::vector<std::string>{"passes"});
    EXPECT_FALSE(exists(xml));
    EXPECT_NE(slurp(other).find("tests=\"1\""), std::string::npos);
    for (std::string const& f : {status, other})
        std::remove(f.c_str());
}

TEST(MainDeathTest, ATestThatEndsTheProcessLeavesThePrematureExitFile)
{
    std::string const premature = temp_path("premature_exit");
    std::remove(premature.c_str());
    environment env;
    env.set("TEST_PREMATURE_EXIT_FILE", premature);
    tavo::suite exits;
    exits.emplace_back([] { std::exit(0); }, "exits");
    // In process, the test's exit(0) is not a pass: the run ends with status 1.
    EXPECT_EXIT(run_main({"--in-process"}, exits), ::testing::ExitedWithCode(1), "");
    EXPECT_TRUE(exists(premature));
    std::remove(premature.c_str());
    // Under the supervisor, the worker's end is the test's error, and the run ends as it should.
    outcome const supervised = run_main({"--reporter", "plain"}, exits);
    EXPECT_EQ(supervised.status, 1);
    EXPECT_EQ(supervised.out,
              "\nerror: exits: exited with status 0\n\n0 passed, 0 failed, 1 errors, 0 skipped, 0 checks\n");
    EXPECT_FALSE(exists(premature));
}

} // namespace
