// Properties: how often a property is tried, the smallest failing input shrinking finds for each
// kind of input, the one record a falsified property makes, and its replay.
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <tavo/tavo_checks.hpp>
#include <tavo/tavo_isolation.hpp>
#include <tavo/tavo_properties.hpp>
#include <tavo/tavo_registry.hpp>
#include <tavo/tavo_runner.hpp>
#include <tavo/tavo_suite.hpp>

#include "recording_listener.hpp"
#include "registered_test.hpp"
#include "run_main.hpp"

namespace {
// Whether each call of the property failed, in order: what the record's counts must say.
std::vector<bool> failed_calls;

bool noted(bool holds)
{
    failed_calls.push_back(!holds);
    return holds;
}

struct point {
    int x = 0, y = 0;
};
std::ostream& operator<<(std::ostream& os, point const& p) { return os << '<' << p.x << ' ' << p.y << '>'; }
} // namespace

// A user's type: made from two small numbers, shrunk by bringing either toward 0.
template <>
struct tavo::arbitrary<point> {
    static point generate(tavo::random& r, std::size_t size)
    {
        return {arbitrary<int>::generate(r, size), arbitrary<int>::generate(r, size)};
    }
    static std::vector<point> shrink(point const& p)
    {
        std::vector<point> out;
        for (int x : arbitrary<int>::shrink(p.x))
            out.push_back({x, p.y});
        for (int y : arbitrary<int>::shrink(p.y))
            out.push_back({p.x, y});
        return out;
    }
};

namespace {
// One that cannot shrink.
struct opaque {
    int v = 0;
};
} // namespace
template <>
struct tavo::arbitrary<opaque> {
    static opaque generate(tavo::random& r, std::size_t size) { return {arbitrary<int>::generate(r, size)}; }
};

namespace {
int const here = __LINE__;
} // namespace

TAVO_CASE("int below 100")
{
    tavo::for_all([](int x) { return noted(x < 100); });
}
TAVO_CASE("int above -50")
{
    tavo::for_all([](int x) { return noted(x > -50); });
}
TAVO_CASE("unsigned short below 1000")
{
    tavo::for_all([](unsigned short x) { return noted(x < 1000); });
}
TAVO_CASE("long long within 10^12")
{
    tavo::for_all([](long long x) { return noted(x > -1000000000000 && x < 1000000000000); });
}
TAVO_CASE("bool false")
{
    tavo::for_all([](bool b) { return noted(!b); });
}
TAVO_CASE("short vectors")
{
    tavo::for_all([](std::vector<int> const& v) {
        noted(v.size() < 3);
        TAVO_CHECK(v.size() < 3);
    });
}
TAVO_CASE("small elements")
{
    tavo::for_all([](std::vector<int> const& v) {
        bool small = true;
        for (int e : v)
            small = small && e < 10;
        return noted(small);
    });
}
TAVO_CASE("no x")
{
    tavo::for_all([](std::string const& s) {
        noted(s.find('x') == std::string::npos);
        TAVO_EXPECT(s.find('x') == std::string::npos);
    });
}
TAVO_CASE("short strings")
{
    tavo::for_all([](std::string const& s) { return noted(s.size() < 4); });
}
TAVO_CASE("optional below 3")
{
    tavo::for_all([](std::optional<int> o) { return noted(!o || *o < 3); });
}
TAVO_CASE("pair")
{
    tavo::for_all([](std::pair<bool, int> p) { return noted(p.second < 5); });
}
TAVO_CASE("tuple")
{
    tavo::for_all([](std::tuple<char, long> t) { return noted(std::get<0>(t) < 'c'); });
}
TAVO_CASE("two inputs")
{
    tavo::for_all([](int a, std::vector<bool> const& v) { return noted(a < 3 || v.empty()); });
}
TAVO_CASE("throws")
{
    tavo::for_all([](int x) {
        if (!noted(x <= 7))
            throw std::runtime_error("too big");
    });
}
TAVO_CASE("points")
{
    tavo::for_all([](point p) { return noted(p.x < 4 || p.y < 6); });
}
TAVO_CASE("opaque")
{
    tavo::for_all([](opaque o) { return noted(o.v < 4); });
}

// Properties that hold, over every kind of input.
TAVO_CASE("holds")
{
    tavo::for_all([](double d, std::string const& s, std::optional<std::vector<char>> o, std::tuple<bool, unsigned> t) {
        return noted(d == d && s.size() <= 100 && (!o || o->size() <= 100) && std::get<1>(t) % 2 < 2);
    });
}
TAVO_CASE("own failure kept")
{
    TAVO_EXPECT(1 == 2);
    tavo::for_all([](int x) { return noted(x + 0 == x); });
}
TAVO_CASE("skips")
{
    tavo::for_all([](int) -> bool { TAVO_SKIP("not today"); });
}

// Inputs that end the process trying them: under the supervisor they fail by it; here, with
// `for_real` false, they fail by returning false, so the two searches try the same inputs.
namespace {
bool for_real = false;

struct unmakeable {};
} // namespace
template <>
struct tavo::arbitrary<unmakeable> {
    static unmakeable generate(tavo::random&, std::size_t) { std::abort(); }
};

TAVO_CASE("aborts")
{
    tavo::for_all([](int x) {
        if (x >= 100 && for_real)
            std::abort();
        return noted(x < 100);
    });
}
TAVO_CASE("segfaults")
{
    tavo::for_all([](std::vector<int> const& v) {
        if (v.size() > 2 && for_real)
            std::raise(SIGSEGV); // as a bad access ends it, where a sanitizer would catch the access first
        return noted(v.size() <= 2);
    });
}
TAVO_CASE("exits")
{
    tavo::for_all([](std::string const& s) {
        if (s.size() > 3 && for_real)
            std::exit(3);
        return noted(s.size() <= 3);
    });
}
TAVO_CASE("crashes sometimes")
{
    tavo::for_all([](int x) {
        if (x >= 50 && x % 2 == 0 && for_real)
            std::abort();
        return noted(x < 50);
    });
}
// Shrinking from an input of 1000 or more that fails meets one below it that crashes.
TAVO_CASE("crashes while shrinking")
{
    tavo::for_all([](int x) {
        if (x >= 100 && x < 1000 && for_real)
            std::abort();
        return noted(x < 60);
    });
}
TAVO_CASE("cannot make an input")
{
    tavo::for_all([](unmakeable) { return true; });
}

namespace {

std::string const file = __FILE__;

log_t run(std::string const& name, std::uint64_t seed, std::size_t runs = 100)
{
    failed_calls.clear();
    tavo::detail::property_settings::current().seed = seed;
    tavo::detail::property_settings::current().runs = runs;
    recording_listener l;
    tavo::runner<recording_listener> r(l);
    r(registered_test(name));
    return *l.log;
}

// The counts the record must give, from the calls: the runs up to the first failing one, and
// the failing calls after it, each a step of shrinking.
std::string counts()
{
    std::size_t first = 0;
    while (first < failed_calls.size() && !failed_calls[first])
        ++first;
    std::size_t shrinks = 0;
    for (std::size_t i = first + 1; i < failed_calls.size(); ++i)
        shrinks += failed_calls[i] ? 1 : 0;
    return "after " + std::to_string(first + 1) + " runs and " + std::to_string(shrinks) + " shrinks";
}

} // namespace

// For each kind of input, on several seeds: the smallest failing input, whatever it started from.
TEST(Properties, ShrinkToTheSmallestFailingInput)
{
    struct shrink_case {
        char const* name;
        int line; // of the call, after `here`
        std::string input, because;
    };
    shrink_case const cases[] = {
        {"int below 100", 5, "(100)", "false"},
        {"int above -50", 9, "(-50)", "false"},
        {"unsigned short below 1000", 13, "(1000)", "false"},
        {"long long within 10^12", 17, "(1000000000000)", "false"},
        {"bool false", 21, "(true)", "false"},
        {"short vectors", 25, "({0, 0, 0})", "v.size() < 3"},
        {"small elements", 32, "({10})", "false"},
        {"no x", 41, "(\"x\")", "TAVO_EXPECT(s.find('x') == std::string::npos): 0 == 18446744073709551615"},
        {"short strings", 48, "(\"aaaa\")", "false"},
        {"optional below 3", 52, "(3)", "false"},
        {"pair", 56, "((false, 5))", "false"},
        {"tuple", 60, "(('c', 0))", "false"},
        {"two inputs", 64, "(3, {false})", "false"},
        {"throws", 68, "(8)", "threw: too big"},
        {"points", 75, "(<4 6>)", "false"},
    };
    for (std::uint64_t seed : {1u, 2u, 81234u}) {
        for (shrink_case const& c : cases) {
            log_t const log = run(c.name, seed);
            ASSERT_EQ(log.size(), 2u) << c.name;
            EXPECT_EQ(log[1], "failure " + std::string(c.name) + ' ' + file + ':' + std::to_string(here + c.line) +
                                  " property falsified " + counts() + ": " + c.input + "; replay: --seed " +
                                  std::to_string(seed) + " --run \"" + c.name + "\"; because: " + c.because)
                << c.name << ", seed " << seed;
        }
    }
}

// A property that holds is tried on as many inputs as asked, and the test passes; the test's own
// failures stay, and a skip in the property skips the test.
TEST(Properties, HoldOnEveryInputTried)
{
    struct hold_case {
        char const* name;
        std::size_t runs, calls;
        std::string record;
    };
    hold_case const cases[] = {
        {"holds", 100, 100, "success holds OK"},
        {"holds", 7, 7, "success holds OK"},
        {"holds", 1000, 1000, "success holds OK"},
        {"own failure kept", 100, 100,
         "failure own failure kept " + file + ':' + std::to_string(here + 91) + " TAVO_EXPECT(1 == 2): 1 == 2"},
        {"skips", 100, 0, "success skips skipped: not today"},
    };
    for (hold_case const& c : cases) {
        log_t const log = run(c.name, 5, c.runs);
        EXPECT_EQ(log, (log_t{std::string("start ") + c.name, c.record})) << c.name << ' ' << c.runs;
        EXPECT_EQ(failed_calls, std::vector<bool>(c.calls, false)) << c.name << ' ' << c.runs;
    }
}

// A type without shrink: the first failing input is the one told.
TEST(Properties, ATypeThatCannotShrinkIsToldAsFound)
{
    log_t const log = run("opaque", 3);
    ASSERT_EQ(log.size(), 2u);
    std::string const want = "failure opaque " + file + ':' + std::to_string(here + 79) + " property falsified " +
                             counts() + ": ({?}); replay";
    EXPECT_EQ(log[1].substr(0, want.size()), want) << log[1];
    EXPECT_EQ(counts().substr(counts().size() - 9), "0 shrinks");
}

// Through the command line: the seed given is the one drawn from and told, a seed told replays
// the same record, here and in a worker, and --property-runs sets the tries.
TEST(Properties, TheReplayGivesTheSameRecord)
{
    tavo::suite const all = tavo::registered();
    auto record_of = [&](std::vector<std::string> const& args) {
        main_outcome const o = run_main_of(args, all, "Properties");
        std::size_t const at = o.out.find(": failure: ");
        return at == std::string::npos ? o.out : o.out.substr(0, o.out.find('\n', at));
    };
    std::string const name = "small elements";
    std::string const given = record_of({"--seed", "42", "--run", name, "-r", "plain", "--in-process"});
    EXPECT_NE(given.find("; replay: --seed 42 --run \"small elements\"; because: false"), std::string::npos) << given;
    EXPECT_NE(given.find(": ({10}); "), std::string::npos) << given;
    EXPECT_EQ(record_of({"--seed", "42", "--run", name, "-r", "plain"}), given); // in a worker
    EXPECT_EQ(record_of({"--run", name, "-r", "plain", "--in-process", "--seed", "42"}), given);

    // Unseeded, each run draws anew and tells its seed, which replays it.
    std::string const told = record_of({"--run", name, "-r", "plain"});
    std::size_t const at = told.find("replay: --seed ");
    ASSERT_NE(at, std::string::npos) << told;
    std::string const seed = told.substr(at + 15, told.find(' ', at + 15) - at - 15);
    EXPECT_EQ(record_of({"--seed", seed, "--run", name, "-r", "plain", "--in-process"}), told);
    EXPECT_EQ(record_of({"--seed", seed, "--run", name, "-r", "plain"}), told);
    std::string const again = record_of({"--run", name, "-r", "plain", "--in-process"});
    EXPECT_EQ(again.find("replay: --seed " + seed + ' '), std::string::npos) << again;
}

TEST(Properties, PropertyRunsSetsHowManyInputs)
{
    tavo::suite const all = tavo::registered();
    struct runs_case {
        std::vector<std::string> args;
        std::size_t calls;
    };
    runs_case const cases[] = {
        {{"--property-runs", "7"}, 7},
        {{"--property-runs", "1"}, 1},
        {{}, 100},
        {{"--property-runs", "250", "--seed", "3"}, 250},
    };
    for (runs_case const& c : cases) {
        failed_calls.clear();
        std::vector<std::string> args = c.args;
        for (char const* a : {"--run", "holds", "--in-process", "-r", "plain"})
            args.emplace_back(a);
        main_outcome const o = run_main_of(args, all, "Properties");
        EXPECT_EQ(o.status, 0) << o.out << o.err;
        EXPECT_EQ(failed_calls, std::vector<bool>(c.calls, false)) << c.calls;
    }

    for (char const* value : {"0", "-1", "many", "", "99999999999999999999999"}) {
        main_outcome const o = run_main_of({"--property-runs", value, "--run", "holds"}, all, "Properties");
        EXPECT_EQ(o.status, 2) << value;
        EXPECT_EQ(o.err, "tavo: --property-runs needs a whole number above 0, not '" + std::string(value) +
                             "' (see --help)\n");
    }
}

// Under the supervisor an input that crashes, aborts or exits fails by it, and shrinking goes on
// in a new process: the search tries the inputs it tries here, where they fail by returning false.
TEST(Properties, AnInputThatEndsTheProcessFailsByItInAWorker)
{
    tavo::suite const all = tavo::registered();
    struct crash_case {
        char const* name;
        std::string input, cause; // the smallest input
    };
    crash_case const cases[] = {
        {"aborts", "(100)", "crashed: SIGABRT"},
        {"segfaults", "({0, 0, 0})", "crashed: SIGSEGV"},
        {"exits", R"(("aaaa"))", "exited with status 3"},
    };
    for (std::uint64_t seed : {4u, 9u}) {
        for (crash_case const& c : cases) {
            log_t const here = run(c.name, seed);
            ASSERT_EQ(here.size(), 2u) << c.name;
            // "failure NAME FILE:LINE TEXT" as the plain report writes it, "FILE:LINE: failure: NAME: TEXT"
            std::string const prefix = "failure " + std::string(c.name) + ' ';
            ASSERT_EQ(here[1].rfind(prefix, 0), 0u) << here[1];
            std::string record = here[1].substr(prefix.size());
            std::string::size_type const site_end = record.find(' ');
            record = record.substr(0, site_end) + ": failure: " + c.name + ": " + record.substr(site_end + 1) + '\n';
            EXPECT_NE(record.find(": " + c.input + "; replay: "), std::string::npos) << record;
            std::string::size_type const because = record.rfind("because: false\n");
            ASSERT_NE(because, std::string::npos) << record;
            record.replace(because + 9, 5, c.cause);

            for_real = true;
            main_outcome const there =
                run_main_of({"--seed", std::to_string(seed), "--run", c.name, "-r", "plain"}, all, "Properties");
            for_real = false;
            EXPECT_EQ(there.status, 1) << c.name;
            EXPECT_NE(there.out.find(record), std::string::npos) << c.name << ", seed " << seed << '\n' << there.out;
        }
    }

    // Some inputs fail by a crash, others by returning false: the search shrinks across both.
    for_real = true;
    main_outcome const mixed =
        run_main_of({"--seed", "4", "--run", "crashes sometimes", "-r", "plain"}, all, "Properties");
    for_real = false;
    EXPECT_TRUE(mixed.out.find(": (50); replay: --seed 4 --run \"crashes sometimes\"; because: crashed: SIGABRT\n") !=
                    std::string::npos ||
                mixed.out.find(": (51); replay: --seed 4 --run \"crashes sometimes\"; because: false\n") !=
                    std::string::npos)
        << mixed.out;

    main_outcome const unmade = run_main_of({"--run", "cannot make an input", "-r", "plain"}, all, "Properties");
    EXPECT_NE(unmade.out.find("error: cannot make an input: the property's search ended before it tried an input: "
                              "crashed: SIGABRT\n"),
              std::string::npos)
        << unmade.out;
}

// In a process of its own without a supervisor, as in process, a crash ends the test; its record
// tells the input being tried and the smallest that failed before it.
TEST(Properties, ACrashInProcessTellsTheInputsInItsRecord)
{
    std::size_t told = 0;
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        tavo::detail::property_settings::current().seed = seed;
        tavo::detail::property_settings::current().runs = 100;
        for_real = true;
        recording_listener l;
        tavo::runner<recording_listener> r(l);
        tavo::run_isolated(r, registered_test("crashes while shrinking"), tavo::isolation{});
        for_real = false;
        ASSERT_EQ(l.log->size(), 2u);
        std::string const& record = (*l.log)[1];
        if (record.rfind("failure ", 0) == 0) // the first input that failed was below 100
            continue;
        std::string const start = "error crashes while shrinking crashed: SIGABRT (in section 'tavo::for_all trying (";
        std::string const end = ")' at " + file + ':' + std::to_string(here + 146) + ')';
        ASSERT_EQ(record.rfind(start, 0), 0u) << record;
        ASSERT_GE(record.size(), start.size() + end.size()) << record;
        EXPECT_EQ(record.substr(record.size() - end.size()), end) << record;
        long long const tried = std::stoll(record.substr(start.size()));
        EXPECT_TRUE(tried >= 100 && tried < 1000) << record;
        std::string const so_far = "), the smallest failing so far (";
        std::string::size_type const at = record.find(so_far);
        if (at != std::string::npos) {
            EXPECT_GE(std::stoll(record.substr(at + so_far.size())), 1000) << record;
            ++told;
        }
    }
    EXPECT_GT(told, 0u); // some seeds meet an input that fails before one that crashes
}
