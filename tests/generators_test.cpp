// Generated values: which runs a test with generators makes, what each run sees, the one record
// it ends in, here and in a worker, and the sources of values on their own.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <tavo/tavo_checks.hpp>
#include <tavo/tavo_generators.hpp>
#include <tavo/tavo_isolation.hpp>
#include <tavo/tavo_registry.hpp>
#include <tavo/tavo_runner.hpp>
#include <tavo/tavo_suite.hpp>

#include "recording_listener.hpp"
#include "registered_test.hpp"
#include "run_main.hpp"

namespace {
std::vector<std::string> trail;

void note(std::string const& s) { trail.push_back(s); }
std::string str(int v) { return std::to_string(v); }
} // namespace

namespace {
int const soft_line = __LINE__ + 6;
} // namespace
TAVO_CASE("soft", "[gen]")
{
    int const x = TAVO_GENERATE(1, 2, 3);
    note("x" + str(x));
    TAVO_EXPECT(x != 2);
    note("after " + str(x));
}

namespace {
int const hard_line = __LINE__ + 6;
} // namespace
TAVO_CASE("hard", "[gen]")
{
    int const x = TAVO_GENERATE(1, 2, 3);
    note("x" + str(x));
    TAVO_CHECK(x % 2 == 0);
    note("after " + str(x));
}

TAVO_CASE("erring", "[gen]")
{
    int const x = TAVO_GENERATE(1, 2, 3);
    note("x" + str(x));
    if (x == 2)
        throw std::runtime_error("boom");
}

TAVO_CASE("sections per value", "[gen]")
{
    int const x = TAVO_GENERATE(1, 2);
    TAVO_SECTION("a") { note(str(x) + "/a"); }
    TAVO_SECTION("b") { note(str(x) + "/b"); }
}

TAVO_CASE("nested sections and values")
{
    TAVO_SECTION("outer")
    {
        int const x = TAVO_GENERATE(1, 2);
        TAVO_SECTION("in") { note("outer " + str(x) + " in"); }
    }
    TAVO_SECTION("other") { note("other"); }
}

namespace {
int const product_line = __LINE__ + 7;
} // namespace
TAVO_CASE("product", "[gen]")
{
    int const x = TAVO_GENERATE(tavo::range(0, 3));
    std::string const y = TAVO_GENERATE(tavo::values(std::vector<std::string>{"p", "q"}));
    note(str(x) + y);
    TAVO_EXPECT(!(x == 1 && y == "q"));
}

TAVO_CASE("mixed sources")
{
    long const v = TAVO_GENERATE(0, tavo::range(10L, 12L), tavo::values({7, 8}));
    note(std::to_string(v));
}

TAVO_CASE("in a loop")
{
    for (int i = 0; i < 3; ++i) {
        int const x = TAVO_GENERATE(1, 2);
        note(str(i) + ":" + str(x));
    }
}

TAVO_CASE("after a section")
{
    TAVO_SECTION("a") { note("a"); }
    int const x = TAVO_GENERATE(1, 2);
    note("x" + str(x));
    TAVO_SECTION("b") { note(str(x) + "/b"); }
}

TAVO_CASE("no values") { note(str(TAVO_GENERATE(tavo::range(3, 3)))); }
TAVO_CASE("a step of 0") { note(str(TAVO_GENERATE(tavo::range(0, 5, 0)))); }

namespace {
int const texts_line = __LINE__ + 5;
} // namespace
TAVO_CASE("texts")
{
    char const* const s = TAVO_GENERATE("plain", "two\nlines");
    TAVO_EXPECT(s[0] == '!');
}

namespace {

std::string const file = __FILE__;

using strings = std::vector<std::string>;

struct ran {
    log_t log;
    strings trail;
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

std::string at(int line) { return file + ':' + std::to_string(line); }

// A report without the times it gives, which differ from run to run.
std::string untimed(std::string const& report)
{
    return std::regex_replace(report, std::regex(" time=\"[0-9.]*\""), "");
}

} // namespace

// Each test run here, and in a child process, whose record must be the same.
TEST(Generators, EachValueRunsTheTestFromItsTopAndFailuresNameIt)
{
    struct run_case {
        char const* name;
        strings trail;
        std::string record;
    };
    std::string const ln = " | line ";
    run_case const cases[] = {
        {"soft",
         {"x1", "after 1", "x2", "after 2", "x3", "after 3"},
         "failure soft " + at(soft_line) + " generated value 2 of 3: 2: TAVO_EXPECT(x != 2): 2 != 2"},
        {"hard",
         {"x1", "x2", "after 2", "x3"},
         "failure hard " + at(hard_line) + " generated value 1 of 3: 1: x % 2 == 0" + ln + str(hard_line) +
             ": generated value 3 of 3: 3: x % 2 == 0"},
        {"erring", {"x1", "x2", "x3"}, "error erring generated value 2 of 3: 2: boom"},
        {"sections per value", {"1/a", "1/b", "2/a", "2/b"}, "success sections per value OK"},
        {"nested sections and values", {"outer 1 in", "outer 2 in", "other"}, "success nested sections and values OK"},
        {"product",
         {"0p", "0q", "1p", "1q", "2p", "2q"},
         "failure product " + at(product_line) +
             R"( generated value 2 of 3: 1 / generated value 2 of 2: "q": TAVO_EXPECT(!(x == 1 && y == "q")): false)"},
        {"mixed sources", {"0", "10", "11", "7", "8"}, "success mixed sources OK"},
        // Met again in the same run, a generator gives the value it gave, as a section runs once.
        {"in a loop", {"0:1", "1:1", "2:1", "0:2", "1:2", "2:2"}, "success in a loop OK"},
        // The run that entered the section before it takes the first value and enters none.
        {"after a section", {"a", "x1", "x1", "1/b", "x2", "2/b"}, "success after a section OK"},
        {"no values", {}, "error no values TAVO_GENERATE has no values"},
        {"a step of 0", {}, "error a step of 0 tavo::range with a step of 0"},
        {"texts",
         {},
         "failure texts " + at(texts_line) +
             " generated value 1 of 2: \"plain\": TAVO_EXPECT(s[0] == '!'): 'p' == '!'" + ln + str(texts_line) +
             R"(: generated value 2 of 2: "two\nlines": TAVO_EXPECT(s[0] == '!'): 't' == '!')"},
    };
    for (run_case const& c : cases) {
        ran const here = run(c.name);
        EXPECT_EQ(here.trail, c.trail) << c.name;
        EXPECT_EQ(here.log, (log_t{std::string("start ") + c.name, c.record})) << c.name;
        ran const there = run(c.name, true);
        EXPECT_EQ(there.log, here.log) << c.name;
    }
}

// Run by hand, with nothing to choose for it, a generator gives its first value.
TEST(Generators, WithNoRunnerGiveTheFirstValue)
{
    auto const saved = tavo::detail::on_generate;
    tavo::detail::on_generate = nullptr;
    int const x = TAVO_GENERATE(5, 6);
    std::string const s = TAVO_GENERATE(tavo::values(std::vector<std::string>{"a", "b"}));
    tavo::detail::on_generate = saved;
    EXPECT_EQ(x, 5);
    EXPECT_EQ(s, "a");
}

// -c names a value by its whole name or its text; a name that is no value's is for what follows.
TEST(Generators, TheCommandLineCanSelectOneValue)
{
    tavo::suite const all = tavo::registered();
    struct select_case {
        std::vector<std::string> args;
        strings trail;
    };
    select_case const cases[] = {
        {{"sections per value", "-c", "generated value 2 of 2: 2"}, {"2/a", "2/b"}},
        {{"sections per value", "-c", "1"}, {"1/a", "1/b"}},
        {{"sections per value", "-c", "2", "-c", "b"}, {"2/b"}},
        {{"sections per value", "-c", "b"}, {"1/b", "2/b"}},
        {{"sections per value", "-c", "generated value 2 of 3: 2"}, {}},
        {{"product", "-c", "1", "-c", "\"q\""}, {"1q"}},
        {{"product", "-c", "\"q\""}, {"0q", "1q", "2q"}},
        // A text is named as it is shown, quoted: q is no value's, so it limits nothing.
        {{"product", "-c", "1", "-c", "q"}, {"1p", "1q"}},
        {{"nested sections and values", "-c", "outer", "-c", "2"}, {"outer 2 in"}},
    };
    for (select_case const& c : cases) {
        trail.clear();
        std::vector<std::string> args = c.args;
        for (char const* a : {"--in-process", "--reporter", "plain"})
            args.emplace_back(a);
        main_outcome const o = run_main_of(args, all, "Generators");
        EXPECT_EQ(trail, c.trail) << c.args.back() << o.out << o.err;
    }

    // A worker runs the value chosen: only its failure is in the record.
    main_outcome const there =
        run_main_of({"product", "-c", "1", "-c", "\"q\"", "--reporter", "plain"}, all, "Generators");
    EXPECT_EQ(there.status, 1);
    EXPECT_NE(there.out.find(at(product_line) + ": failure: product: generated value 2 of 3: 1 / generated value 2 of "
                                                "2: \"q\": TAVO_EXPECT(!(x == 1 && y == \"q\")): false\n"),
              std::string::npos)
        << there.out;
    EXPECT_NE(there.out.find("0 passed, 1 failed, 0 errors, 0 skipped, 1 checks"), std::string::npos) << there.out;
}

// Each report shows a value as a section, the same whether the test ran here or in a worker.
TEST(Generators, ReportsShowTheValuesHereAndFromAWorker)
{
    tavo::suite const all = tavo::registered();
    struct report_case {
        char const* reporter;
        std::string shows; // a part of the report
    };
    report_case const cases[] = {
        {"xml", R"(<Section name="generated value 2 of 2: &quot;two\nlines&quot;" filename=")" + file + "\" line=\"" +
                    str(texts_line - 1) + "\">"},
        {"xml", "<Section name=\"generated value 2 of 3: 1\""},
        {"junit", "generated value 2 of 3: 1 / generated value 2 of 2: &quot;q&quot;: TAVO_EXPECT(!(x == 1 &amp;&amp; "
                  "y == &quot;q&quot;)): false"},
        {"ide", "#failure product " + at(product_line) +
                    " generated value 2 of 3: 1 / generated value 2 of 2: \"q\": TAVO_EXPECT(!(x == 1 && y == \"q\")): "
                    "false\n"},
        {"tap", "  message: \"generated value 2 of 3: 2: TAVO_EXPECT(x != 2): 2 != 2\"\n"},
    };
    for (report_case const& c : cases) {
        std::vector<std::string> const args = {"--filter", "[gen]", "--run", "texts", "-r", c.reporter};
        std::vector<std::string> in_process = args;
        in_process.emplace_back("--in-process");
        main_outcome const here = run_main_of(in_process, all, "Generators");
        main_outcome const there = run_main_of(args, all, "Generators");
        EXPECT_EQ(untimed(there.out), untimed(here.out)) << c.reporter;
        EXPECT_NE(here.out.find(c.shows), std::string::npos) << c.reporter << '\n' << here.out;
        // Every section the XML report opens, it closes.
        std::size_t opened = 0, closed = 0;
        for (std::size_t i = here.out.find("<Section "); i != std::string::npos; i = here.out.find("<Section ", i + 1))
            ++opened;
        for (std::size_t i = here.out.find("</Section>"); i != std::string::npos;
             i = here.out.find("</Section>", i + 1))
            ++closed;
        EXPECT_EQ(opened, closed) << c.reporter;
    }
}

// The sources alone: how many values each holds and which.
TEST(Generators, RangesHoldTheValuesFromFirstToLastByStep)
{
    struct range_case {
        char const* what;
        std::vector<long long> got, want;
    };
    auto all = [](auto const& source) {
        std::vector<long long> out;
        for (std::size_t i = 0; i < source.size(); ++i)
            out.push_back(static_cast<long long>(source.at(i)));
        return out;
    };
    range_case const cases[] = {
        {"0 to 4", all(tavo::range(0, 4)), {0, 1, 2, 3}},
        {"0 to 10 by 3", all(tavo::range(0, 10, 3)), {0, 3, 6, 9}},
        {"0 to 9 by 3", all(tavo::range(0, 9, 3)), {0, 3, 6}},
        {"5 down to 0 by 2", all(tavo::range(5, 0, -2)), {5, 3, 1}},
        {"3 to 3", all(tavo::range(3, 3)), {}},
        {"4 to 3", all(tavo::range(4, 3)), {}},
        {"0 to 4 by -1", all(tavo::range(0, 4, -1)), {}},
        {"unsigned down", all(tavo::range(3u, 0u, -1)), {3, 2, 1}},
        {"char", all(tavo::range('a', 'd')), {'a', 'b', 'c'}},
        {"the whole of int by INT_MAX", all(tavo::range(INT_MIN, INT_MAX, INT_MAX)), {INT_MIN, -1, INT_MAX - 1}},
        {"down over int", all(tavo::range(INT_MAX, INT_MIN, INT_MIN)), {INT_MAX, -1}},
        {"unsigned char to its top", all(tavo::range<unsigned char>(250, 255, 2)), {250, 252, 254}},
        {"values of a vector", all(tavo::values(std::vector<int>{4, 2, 4})), {4, 2, 4}},
        {"values of a list", all(tavo::values({9L})), {9}},
        {"values of nothing", all(tavo::values(std::vector<int>{})), {}},
    };
    for (range_case const& c : cases)
        EXPECT_EQ(c.got, c.want) << c.what;

    struct float_case {
        char const* what;
        tavo::range_source<double> source;
        std::vector<double> want;
    };
    float_case const floats[] = {
        {"quarters", tavo::range(0.0, 1.0, 0.25), {0.0, 0.25, 0.5, 0.75}},
        {"a part of a step", tavo::range(0.0, 1.1, 0.5), {0.0, 0.5, 1.0}},
        {"down", tavo::range(1.0, 0.0, -0.5), {1.0, 0.5}},
        {"the wrong way", tavo::range(1.0, 0.0, 0.5), {}},
    };
    for (float_case const& c : floats) {
        std::vector<double> got;
        for (std::size_t i = 0; i < c.source.size(); ++i)
            got.push_back(c.source.at(i));
        EXPECT_EQ(got, c.want) << c.what;
    }
    EXPECT_THROW(tavo::range(0, 1, 0), std::invalid_argument);
    EXPECT_THROW(tavo::range(0.0, 1.0, 0.0), std::invalid_argument);
}

// A range holds no values: each run makes the one it takes, and each is taken once.
TAVO_CASE("a hundred thousand")
{
    long const v = TAVO_GENERATE(tavo::range(0L, 100000L));
    if (v % 25000 == 0)
        note(std::to_string(v));
}

TEST(Generators, AHundredThousandValuesRunOnceEach)
{
    ran const r = run("a hundred thousand");
    EXPECT_EQ(r.trail, (strings{"0", "25000", "50000", "75000"}));
    EXPECT_EQ(r.log[1], "success a hundred thousand OK");
}
