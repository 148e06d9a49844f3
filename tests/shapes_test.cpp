// Tests defined by their text, with sections, over fixtures and type lists, skipped or hidden:
// what each runs, how often, and the one record it ends in.
#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <tavo/detail/crash_site.hpp>
#include <tavo/tavo_checks.hpp>
#include <tavo/tavo_isolation.hpp>
#include <tavo/tavo_registry.hpp>
#include <tavo/tavo_runner.hpp>
#include <tavo/tavo_suite.hpp>

#include "recording_listener.hpp"
#include "registered_test.hpp"
#include "run_main.hpp"

namespace {
// Test bodies push marks here, and run() empties it before each test and copies it afterwards. It
// lives in this process's memory, so marks pushed by a test in a child process don't appear in it.
std::vector<std::string> trail;
// Anchor for the expected positions: a check marked "here + 20" stands twenty lines below this
// one. Adding or removing a line in between means changing both the mark and the expectation that
// uses the number.
int const here = __LINE__;
} // namespace

// There are three innermost sections, a/x, a/y and b, so the body runs three times. Section a is
// entered twice, once for each section inside it, and "top" and "bottom" are pushed on all three
// runs.
TAVO_CASE("paths", "[sections]")
{
    trail.emplace_back("top");
    TAVO_SECTION("a")
    {
        trail.emplace_back("a");
        TAVO_SECTION("x") { trail.emplace_back("a/x"); }
        TAVO_SECTION("y") { trail.emplace_back("a/y"); }
    }
    TAVO_SECTION("b") { trail.emplace_back("b"); }
    trail.emplace_back("bottom");
}

// Two of the three paths fail in different ways and the middle one passes, so the record has to
// gather failures across runs and name the path of each.
TAVO_CASE("failing paths")
{
    TAVO_SECTION("outer")
    {
        TAVO_SECTION("one") { TAVO_CHECK(1 == 2); } // here + 20
        TAVO_SECTION("two") { trail.emplace_back("two"); }
        TAVO_SECTION("three")
        {
            // A failed TAVO_EXPECT is noted and the body carries on, which the mark on the next
            // line proves.
            TAVO_EXPECT(false); // here + 24
            trail.emplace_back("three goes on");
        }
    }
}

// What follows a section that threw is met on a later run.
TAVO_CASE("erring path")
{
    // The exception leaves the body before "after" is reached, so the first run can't know that a
    // second section exists.
    TAVO_SECTION("throws") { throw std::runtime_error("boom"); }
    TAVO_SECTION("after")
    {
        trail.emplace_back("after");
        TAVO_CHECK(false); // here + 37
    }
}

// Names made at run time are sections of their own, with no registration.
TAVO_CASE("run-time names")
{
    // Pushed at the start of each run, so the trail shows one run per name rather than one run
    // entering all three.
    trail.emplace_back("top");
    // One source line gives three sections here because the names differ: n0, n1 and n2.
    for (int i = 0; i < 3; ++i)
        TAVO_SECTION(("n" + std::to_string(i)).c_str()) { trail.push_back("n" + std::to_string(i)); }
}

// One site met again in the same run is the same section, entered once.
TAVO_CASE("a section in a loop")
{
    // The name stays the same on all three passes, so only the first pass enters and the trail
    // holds "each 0" alone.
    for (int i = 0; i < 3; ++i)
        TAVO_SECTION("each") { trail.push_back("each " + std::to_string(i)); }
}

// A statement macro: the if's own else stays the user's.
TAVO_CASE("a section under an if")
{
    // True only because run() has just emptied the trail. A second run would find "then" in it and
    // push "else", so the single expected entry also shows that the body ran once.
    bool const yes = trail.empty();
    if (yes)
        TAVO_SECTION("then") { trail.emplace_back("then"); }
    else
        trail.emplace_back("else");
}

// The text given here ends the record, after "skipped: ".
TAVO_CASE("skips") { TAVO_SKIP("no network"); }
TAVO_CASE("fails, then skips")
{
    // The failure doesn't stop the body, so the skip below is reached; the record must still be a
    // failure.
    TAVO_EXPECT(false);
    TAVO_SKIP("late");
}
// A skip is no exception that a check of exceptions takes.
TAVO_CASE("skips inside checks of exceptions")
{
    // The skip passes straight through this check and ends the test, so "went on" must never reach
    // the trail.
    TAVO_CHECK_THROWS_ANY(TAVO_SKIP("inside"));
    trail.emplace_back("went on");
}
TAVO_CASE("skips in a path")
{
    TAVO_SECTION("a") { trail.emplace_back("a"); }
    // Ends only this path: c still runs afterwards, and the one record for the test is the skip.
    TAVO_SECTION("b") { TAVO_SKIP("b needs a disk"); }
    TAVO_SECTION("c") { trail.emplace_back("c"); }
}

namespace {
// Marks its construction and destruction in the trail, so a test can see how many objects were
// made and when each one went.
struct counted {
    // Starts at 1 in each new object. A test sets 2 to show that the change doesn't reach the next
    // path, or 20 to make the destructor's check fail.
    int value = 1;
    counted() { trail.emplace_back("built"); }
    // NOLINTNEXTLINE(bugprone-exception-escape): a failed check here is meant to reach the runner
    ~counted() noexcept(false)
    {
        // Pushed before the check, so the trail shows the destruction even when the check fails.
        trail.emplace_back("destroyed");
        // Values 1 and 2 pass, 20 fails. An exception leaving a destructor during unwinding ends
        // the program, so a failure of the body has to be caught before the fixture is destroyed.
        TAVO_CHECK(value < 10); // here + 93
    }
};
// The constructor never completes, so there is no object for a body to run on and none to destroy.
struct refuses {
    refuses() { throw std::runtime_error("no database"); }
};
} // namespace

// Two paths need two runs, each with its own object: the first pushes "a 2", the second "b 1".
TAVO_TEST_F(counted, "a fixture for each path", "[fixture]")
{
    TAVO_SECTION("a")
    {
        value = 2;
        trail.push_back("a " + std::to_string(value));
    }
    TAVO_SECTION("b") { trail.push_back("b " + std::to_string(value)); }
}
// The body itself passes; the only failure is the destructor's, as 20 is not below 10.
TAVO_TEST_F(counted, "tear-down fails") { value = 20; }
TAVO_TEST_F(counted, "body and tear-down fail")
{
    // Breaks both checks, 20 == 1 in the body and 20 < 10 in the destructor, and both must end up
    // in one record.
    value = 20;
    TAVO_CHECK(value == 1); // here + 114
}
TAVO_TEST_F(refuses, "set-up throws") { trail.emplace_back("body ran"); }

namespace {
// A type in the list below without its own specialization would leave "?" in the trail.
template <class T>
char const* const type_tag = "?";
// The specializations have to stand before the typed test, since a template may not be specialized
// after a use has instantiated it.
template <>
char const* const type_tag<char> = "char";
template <>
char const* const type_tag<std::pair<int, long>> = "pair";
template <>
char const* const type_tag<std::string> = "string";
} // namespace

TAVO_TEST_TEMPLATE("typed", T, char, std::pair<int, long>, std::string) { trail.emplace_back(type_tag<T>); }
TAVO_TEMPLATE_CASE("tagged", "[typed][Kind]", T, char, std::pair<int, long>)
{
    trail.emplace_back(type_tag<T>);
    TAVO_EXPECT(sizeof(T) == 1); // fails for the pair
}

// The "[.]" tag keeps the test out of a plain listing, while "[slow]" is a tag that a filter can
// ask for.
TAVO_CASE("hidden", "[.][slow]") { trail.emplace_back("hidden ran"); }

// Sections by the ten thousand, side by side and each inside the last: each runs once, and a
// failure names its path. The last section to run checks, in whatever process runs the test,
// that every one before it ran once.
namespace {
std::size_t const many = 10000;
std::vector<std::string> const many_names = [] {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < many; ++i)
        names.push_back("s" + std::to_string(i));
    return names;
}();
std::vector<int> many_ran;
int leaves_ran[2] = {};
std::size_t const fails_at[] = {1234, many - 1};

bool every_one_ran(int times)
{
    for (int n : many_ran)
        if (n != times)
            return false;
    return true;
}

// A crash here would be told with the path's names as far as the crash record's block holds them.
bool crash_site_is_cut()
{
    std::string want = " (in section '";
    for (std::string const& name : many_names)
        want += name + " / ";
    want.resize(tavo::detail::crash_site::size / 2);
    std::size_t length = 0;
    char const* const text = tavo::detail::crash_site::text(length);
    return std::string(text, length) == want;
}

// Every depth is entered on both runs, one for each leaf at the bottom.
void nest(std::size_t at)
{
    TAVO_SECTION(many_names[at].c_str())
    {
        ++many_ran[at];
        if (at + 1 < many) {
            nest(at + 1);
            // Back from ten thousand sections within, on the run that reached the last leaf.
            if (at == many / 2)
                TAVO_EXPECT(leaves_ran[1] == 0);
            return;
        }
        TAVO_SECTION("leaf a") { ++leaves_ran[0]; }
        TAVO_SECTION("leaf b")
        {
            ++leaves_ran[1];
            TAVO_EXPECT(every_one_ran(2) && leaves_ran[0] == 1 && leaves_ran[1] == 1);
            TAVO_EXPECT(crash_site_is_cut());
            TAVO_EXPECT(false); // the deepest path in the record
        }
    }
}
} // namespace

TAVO_CASE("at scale: side by side")
{
    if (many_ran.size() != many)
        many_ran.assign(many, 0);
    for (std::size_t i = 0; i < many; ++i)
        TAVO_SECTION(many_names[i].c_str())
        {
            ++many_ran[i];
            TAVO_EXPECT(i != fails_at[0] && i != fails_at[1]);
            if (i == many - 1)
                TAVO_EXPECT(every_one_ran(1));
        }
}

TAVO_CASE("at scale: deep")
{
    if (many_ran.size() != many)
        many_ran.assign(many, 0);
    nest(0);
}

namespace {

// Failure records carry the path as the compiler was given it, so expectations are built from this
// and not from a fixed path.
std::string const file = __FILE__;

// The records of one test run on its own, and what it left in the trail.
struct ran {
    // Holds "start <name>" first and the outcome second, which is why the tests below look at
    // log[1].
    log_t log;
    std::vector<std::string> trail;
};

ran run(std::string const& name, bool isolated = false)
{
    trail.clear();
    recording_listener l;
    tavo::runner<recording_listener> r(l);
    if (isolated)
        tavo::run_isolated(r, registered_test(name), tavo::isolation{});
    else
        r(registered_test(name));
    return {*l.log, trail};
}

using strings = std::vector<std::string>;

} // namespace

TEST(Sections, EachInnermostSectionRunsOnceFromTheTop)
{
    ran const r = run("paths");
    EXPECT_EQ(r.trail, (strings{"top", "a", "a/x", "bottom", "top", "a", "a/y", "bottom", "top", "b", "bottom"}));
    EXPECT_EQ(r.log, (log_t{"start paths", "success paths OK"}));

    // Three names give three runs from the top, while the loop with one name and the section under
    // an if give one run each.
    EXPECT_EQ(run("run-time names").trail, (strings{"top", "n0", "top", "n1", "top", "n2"}));
    EXPECT_EQ(run("a section in a loop").trail, (strings{"each 0"}));
    EXPECT_EQ(run("a section under an if").trail, (strings{"then"}));
}

TEST(Sections, EveryPathRunsAndTheOneRecordTellsEachFailedPath)
{
    ran const r = run("failing paths");
    EXPECT_EQ(r.trail, (strings{"two", "three goes on"}));
    EXPECT_EQ(r.log, (log_t{"start failing paths", "failure failing paths " + file + ':' + std::to_string(here + 20) +
                                                       " outer / one: 1 == 2 | line " + std::to_string(here + 24) +
                                                       ": outer / three: TAVO_EXPECT(false): false"}));
}

TEST(Sections, AnErrorIsToldWithItsPathAfterTheOtherPathsRan)
{
    ran const r = run("erring path");
    EXPECT_EQ(r.trail, (strings{"after"}));
    // The exception decides the kind of record even though a check failed on a later run; that
    // failure is added behind it.
    EXPECT_EQ(r.log, (log_t{"start erring path", "error erring path throws: boom | after failed checks: " + file + ':' +
                                                     std::to_string(here + 37) + ": after: false"}));
}

// Catch2's -c: at each depth given, only the section of that name runs; below the last, all do.
TEST(Sections, OnePathRunsWhenTheCommandLineNamesIt)
{
    tavo::suite const all = tavo::registered();
    struct path_case {
        std::vector<std::string> args;
        strings trail;
    };
    // With "-c a" only the first depth is fixed, so x and y both run; "--section y" fixes the
    // second as well. A name that matches nothing still runs the body once, without any section.
    path_case const cases[] = {
        {{"-c", "a"}, {"top", "a", "a/x", "bottom", "top", "a", "a/y", "bottom"}},
        {{"-c", "a", "--section", "y"}, {"top", "a", "a/y", "bottom"}},
        {{"-c", "b"}, {"top", "b", "bottom"}},
        {{"-c", "none"}, {"top", "bottom"}},
    };
    for (path_case const& c : cases) {
        trail.clear();
        std::vector<std::string> args = c.args;
        // The run has to stay in this process, or the marks would be pushed to a worker's trail
        // and not to the one compared below.
        for (char const* a : {"paths", "--in-process", "--reporter", "plain"})
            args.emplace_back(a);
        main_outcome const o = run_main_of(args, all, "Shapes");
        EXPECT_EQ(o.status, 0) << c.args.back() << o.err;
        EXPECT_EQ(trail, c.trail) << c.args.back();
    }
}

// Catch2's XML shows the same sections whether the test ran here or in a worker, which sends them.
TEST(Sections, TheXmlReportShowsThemFromAWorkerToo)
{
    tavo::suite const all = tavo::registered();
    // This local hides the line anchor of the same name, so no position can be worked out from it
    // in this test.
    main_outcome const here = run_main_of({"paths", "failing paths", "-r", "xml", "--in-process"}, all, "Shapes");
    main_outcome const there = run_main_of({"paths", "failing paths", "-r", "xml"}, all, "Shapes");
    EXPECT_EQ(there.out, here.out);
    // Two reports that both lacked sections would be equal too, so one section is looked for by
    // name.
    EXPECT_NE(here.out.find("<Section name=\"y\""), std::string::npos) << here.out;
}

TEST(Sections, AChildProcessRunsEveryPathToo)
{
    // The child's marks stay in the child, so only the logs are compared.
    ran const r = run("failing paths", true);
    ASSERT_EQ(r.log.size(), 2u);
    EXPECT_EQ(r.log[1], run("failing paths").log[1]);
}

// Ten thousand sections side by side and as deep, in process and in a worker: the same record.
TEST(Sections, TenThousandRunOnceEachAndFailuresNameTheirPath)
{
    tavo::suite const all = tavo::registered();
    std::string deep_path, half_path;
    for (std::size_t i = 0; i < many; ++i) {
        deep_path += many_names[i] + " / ";
        if (i == many / 2)
            half_path = deep_path.substr(0, deep_path.size() - 3);
    }
    struct scale_case {
        char const* name;
        std::vector<std::string> failed; // each failure's path, in order
        std::vector<int> ran;            // how often each section ran, here
    };
    scale_case const cases[] = {
        {"at scale: side by side", {"s1234", "s9999"}, std::vector<int>(many, 1)},
        {"at scale: deep", {deep_path + "leaf b", half_path}, std::vector<int>(many, 2)},
    };
    for (scale_case const& c : cases) {
        many_ran.assign(many, 0);
        leaves_ran[0] = leaves_ran[1] = 0;
        ran const r = run(c.name);
        ASSERT_EQ(r.log.size(), 2u) << c.name;
        std::string const& record = r.log[1];
        EXPECT_EQ(record.rfind(std::string("failure ") + c.name + ' ', 0), 0u) << c.name;
        // One failure for each path, and no other: the checks that every section ran once pass.
        std::size_t from = 0;
        for (std::string const& path : c.failed) {
            std::size_t const at = record.find(' ' + path + ": ", from);
            ASSERT_NE(at, std::string::npos) << c.name << ": " << path;
            from = at + path.size();
        }
        EXPECT_EQ(std::count(record.begin(), record.end(), '|'), static_cast<long>(c.failed.size() - 1)) << c.name;
        EXPECT_EQ(many_ran, c.ran) << c.name;

        // A worker's record tells the same paths; its counts stay in the worker.
        main_outcome const there = run_main_of({c.name, "--reporter", "plain"}, all, "Shapes");
        EXPECT_EQ(there.status, 1) << c.name;
        for (std::string const& path : c.failed)
            EXPECT_NE(there.out.find(' ' + path + ": "), std::string::npos) << c.name << ": " << path;
        EXPECT_NE(there.out.find("0 passed, 1 failed"), std::string::npos) << c.name;
    }
}

// A listener without the optional operation is told of a skip as a success that says so.
TEST(Skips, AreToldAsSuccessesToListenersThatKnowNoSkip)
{
    EXPECT_EQ(run("skips").log, (log_t{"start skips", "success skips skipped: no network"}));
    EXPECT_EQ(run("skips", true).log, (log_t{"start skips", "success skips skipped: no network"}));
    ran const late = run("fails, then skips");
    ASSERT_EQ(late.log.size(), 2u);
    // rfind with position 0 matches only at the start, so this tests for a prefix.
    EXPECT_EQ(late.log[1].rfind("failure fails, then skips ", 0), 0u) << late.log[1];

    ran const inside = run("skips inside checks of exceptions");
    EXPECT_EQ(inside.log[1], "success skips inside checks of exceptions skipped: inside");
    EXPECT_EQ(inside.trail, strings{});

    ran const path = run("skips in a path");
    EXPECT_EQ(path.trail, (strings{"a", "c"}));
    EXPECT_EQ(path.log[1], "success skips in a path skipped: b needs a disk");
}

TEST(Fixtures, AreBuiltAndDestroyedForEachRun)
{
    ran const r = run("a fixture for each path");
    EXPECT_EQ(r.trail, (strings{"built", "a 2", "destroyed", "built", "b 1", "destroyed"}));
    EXPECT_EQ(r.log[1], "success a fixture for each path OK");

    std::string const teardown = file + ':' + std::to_string(here + 93) + " value < 10";
    EXPECT_EQ(run("tear-down fails").log[1], "failure tear-down fails " + teardown);
    // The body's failure first, then the destructor's, and the destructor runs once.
    ran const both = run("body and tear-down fail");
    EXPECT_EQ(both.trail, (strings{"built", "destroyed"}));
    // Failures are told in the order they happened, not by line: the body's check stands further
    // down the file than the destructor's but comes first.
    EXPECT_EQ(both.log[1], "failure body and tear-down fail " + file + ':' + std::to_string(here + 114) +
                               " value == 1 | line " + std::to_string(here + 93) + ": value < 10");

    ran const refused = run("set-up throws");
    EXPECT_EQ(refused.trail, strings{});
    EXPECT_EQ(refused.log[1], "error set-up throws no database");
}

TEST(TypeLists, MakeOneTestPerTypeNamedAsWritten)
{
    strings names;
    for (tavo::test const& t : tavo::registered())
        if (t.name().rfind("typed", 0) == 0)
            names.push_back(t.name());
    EXPECT_EQ(names, (strings{"typed<char>", "typed<std::pair<int, long>>", "typed<std::string>"}));
    EXPECT_EQ(run("typed<char>").trail, strings{"char"});
    EXPECT_EQ(run("typed<std::pair<int, long>>").trail, strings{"pair"});
    EXPECT_EQ(run("typed<std::string>").trail, strings{"string"});
}

// Every test of a tagged type list carries its tags: listings, filters and reports have them.
TEST(TypeLists, TaggedOnesGiveEveryTestTheTags)
{
    tavo::suite const all = tavo::registered();
    std::string const site = file + ':' + std::to_string(here + 130);
    std::string const failed_at = file + ':' + std::to_string(here + 133);
    struct tag_case {
        std::vector<std::string> args;
        std::string out; // all of it, or a part of it where `part`
        bool part;
    };
    tag_case const cases[] = {
        {{"--list", "--filter", "[typed]"}, "tagged<char>\ntagged<std::pair<int, long>>\n", false},
        {{"--list", "--filter", "[Kind]"}, "tagged<char>\ntagged<std::pair<int, long>>\n", false},
        {{"--list", "--filter", "tagged*", "--filter", "-[typed]"}, "", false},
        {{"--list", "--verbose", "--filter", "[typed]"},
         "tagged<char>\t[typed][Kind]\t" + site + "\ntagged<std::pair<int, long>>\t[typed][Kind]\t" + site + "\n",
         false},
        {{"--list-tags", "[typed]"}, "Tags for matching test cases:\n   2  [Kind]\n   2  [typed]\n2 tags\n\n", false},
        {{"--filter", "[typed]", "-r", "xml"},
         R"(<TestCase name="tagged&lt;std::pair&lt;int, long&gt;&gt;" tags="[Kind][typed]")",
         true},
        {{"--filter", "[typed]", "-r", "xml", "--in-process"},
         R"(<TestCase name="tagged&lt;char&gt;" tags="[Kind][typed]")",
         true},
        {{"--filter", "[typed]", "-r", "plain"},
         failed_at + ": failure: tagged<std::pair<int, long>>: TAVO_EXPECT(sizeof(T) == 1): 16 == 1\n\n1 passed, 1 "
                     "failed, 0 errors, 0 "
                     "skipped, 2 checks\n",
         true},
    };
    for (tag_case const& c : cases) {
        main_outcome const o = run_main_of(c.args, all, "Shapes");
        if (c.part)
            EXPECT_NE(o.out.find(c.out), std::string::npos) << c.args.back() << '\n' << o.out << o.err;
        else
            EXPECT_EQ(o.out, c.out) << c.args.back() << '\n' << o.err;
    }
    EXPECT_EQ(run("tagged<char>").trail, strings{"char"});
}

TEST(Hidden, RunOnlyWhenAskedForByNameOrPattern)
{
    tavo::suite const all = tavo::registered();
    main_outcome const every = run_main_of({"--list"}, all, "Shapes");
    // Searches the whole listing, so a visible test with "hidden" anywhere in its name would break
    // this.
    EXPECT_EQ(every.out.find("hidden"), std::string::npos) << every.out;
    EXPECT_EQ(run_main_of({"--list", "--run", "hidden"}, all, "Shapes").out, "hidden\n");
    // The output must be this one name, so giving another registered test the "[slow]" tag, or a
    // name starting with "hid", breaks these lines.
    EXPECT_EQ(run_main_of({"--list", "--filter", "[slow]"}, all, "Shapes").out, "hidden\n");
    EXPECT_EQ(run_main_of({"--list", "--filter", "hid*"}, all, "Shapes").out, "hidden\n");
}

// The closing count gives the checks that ran, here and in child processes alike.
TEST(Counts, TheClosingLineCountsChecksAndSkips)
{
    tavo::suite const all = tavo::registered();
    // Picks the two-path fixture test and the three tests whose names start with "skips"; "fails,
    // then skips" doesn't match. The three checks are the fixture destructor's, once per path, and
    // the one check of exceptions.
    std::vector<std::string> const args = {"--reporter", "plain", "--filter", "[fixture]", "--filter", "skips*"};
    std::string const closing = "\n1 passed, 0 failed, 0 errors, 3 skipped, 3 checks\n";
    main_outcome const here_run = run_main_of(args, all, "Shapes");
    // Sizes are unsigned, so the subtraction below would wrap round if the output were shorter
    // than the closing text.
    ASSERT_GE(here_run.out.size(), closing.size());
    EXPECT_EQ(here_run.out.substr(here_run.out.size() - closing.size()), closing) << here_run.out;
    std::vector<std::string> isolated = args;
    isolated.emplace_back("--isolate");
    main_outcome const there = run_main_of(isolated, all, "Shapes");
    EXPECT_EQ(there.out, here_run.out);
}

// CI views group a JUnit document's tests by class: a test defined in place is classed by its file.
TEST(Counts, JunitCountsChecksAndClassesTestsBySource)
{
    tavo::suite all = tavo::registered();
    // Added without the registration macros, so it has no source file and falls back to the
    // suite's name as its class.
    all.emplace_back([] {}, "built by hand");
    main_outcome const o =
        run_main_of({"--reporter", "junit", "--filter", "paths", "--filter", "built*"}, all, "Shapes");
    EXPECT_NE(o.out.find("<property name=\"assertions\" value=\"0\"/>"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("<testcase name=\"paths\" classname=\"" + file + "\""), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("<testcase name=\"built by hand\" classname=\"Shapes\""), std::string::npos) << o.out;
    // The attribute is left out when nothing was skipped; the run below is the opposite case.
    EXPECT_EQ(o.out.find("skipped="), std::string::npos) << o.out;

    main_outcome const skips = run_main_of({"--reporter", "junit", "--run", "skips"}, all, "Shapes");
    EXPECT_NE(skips.out.find(" skipped=\"1\""), std::string::npos) << skips.out;
    EXPECT_NE(skips.out.find("<skipped message=\"no network\"/>"), std::string::npos) << skips.out;
}
