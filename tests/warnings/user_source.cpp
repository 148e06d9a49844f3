// A test source as a user writes one, compiled by check.sh with the strictest warnings that the
// compilers offer: whatever tavo's headers and macros put into it must not warn there.
#include <cstddef>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <tavo/tavo_checks.hpp>
#include <tavo/tavo_info.hpp>
#include <tavo/tavo_main.hpp>
#include <tavo/tavo_matchers.hpp>
#include <tavo/tavo_matches.hpp>
#include <tavo/tavo_registry.hpp>
#include <tavo/tavo_require.hpp>
#include <tavo/tavo_section.hpp>
#include <tavo/tavo_site.hpp>
#include <tavo/tavo_skip.hpp>
#include <tavo/tavo_table.hpp>

namespace {

int parse(std::string const& text)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        throw std::invalid_argument("not a number: " + text);
    return std::stoi(text);
}

struct counter {
    int count = 0;
    std::vector<std::string> seen;
};

struct number_case {
    char const* text;
    int value;
};

tavo::table<number_case> const parses("parses", "[parser]", {{"zero", {"0", 0}}, {"digits", {"1234", 1234}}},
                                      [](number_case const& c) { TAVO_CHECK_EQUAL(parse(c.text), c.value); });

} // namespace

TAVO_TEST(comparesNumbers, "[numbers]")
{
    int const i = 42;
    long const l = 42L;
    unsigned const u = 7U;
    std::size_t const n = 3;
    double const d = 0.5;
    float const f = 0.25F;
    char const c = 'x';
    bool const b = true;
    TAVO_CHECK(i == 42);
    TAVO_CHECK(b);
    TAVO_CHECK_EQUAL(i, 42);
    TAVO_CHECK_EQUAL(l, 42L);
    TAVO_CHECK_EQUAL(u, 7U);
    TAVO_CHECK_EQUAL(n, std::size_t{3});
    TAVO_CHECK_EQUAL(c, 'x');
    TAVO_CHECK_EQUAL(b, true);
    TAVO_CHECK_EQUAL(d, 0.5);
    TAVO_CHECK_EQUAL(f, 0.25F);
    TAVO_CHECK_NOT_EQUAL(i, 41);
    TAVO_CHECK_LESS(i, 43);
    TAVO_CHECK_LESS_EQUAL(u, 7U);
    TAVO_CHECK_GREATER(d, 0.25);
    TAVO_CHECK_GREATER_EQUAL(n, std::size_t{3});
    TAVO_CHECK_CLOSE(0.1 * 3, 0.3, 1e-12);
    TAVO_CHECK_CLOSE(f, 0.25F, 1e-6F);
    TAVO_CHECK_CLOSE_FRACTION(1e9 / 3, 333333333.3, 1e-9);
    TAVO_EXPECT(i > 0);
    TAVO_EXPECT_EQUAL(i, 42);
    TAVO_EXPECT_NOT_EQUAL(l, 0L);
    TAVO_EXPECT_LESS(u, 8U);
    TAVO_EXPECT_LESS_EQUAL(d, 0.5);
    TAVO_EXPECT_GREATER(n, std::size_t{0});
    TAVO_EXPECT_GREATER_EQUAL(f, 0.0F);
    TAVO_EXPECT_CLOSE(d, 0.5, 1e-12);
    TAVO_EXPECT_CLOSE_FRACTION(d, 0.5, 1e-12);
}

namespace {

enum class mode { fast, safe };

// A check of one's own, failing at its caller's line.
void expect_even(int v, tavo::site where = tavo::site::here())
{
    if (v % 2 != 0)
        tavo::fail_at(where, "odd: " + std::to_string(v));
    tavo::check_at(where, v >= 0, "negative");
    static_cast<void>(tavo::expect_at(where, v < 100, "large"));
}

} // namespace

// Conditions taken apart for their values: sizes against ints, mixed signs, floating equality,
// characters, enumerations, pointers, strings, logic and bits must not warn at the user's line.
TAVO_TEST(showsValuesOfConditions, "[values]")
{
    std::vector<int> const v{1, 2};
    std::string const s = "abc";
    int const i = 2;
    unsigned const u = 2U;
    double const d = 0.5;
    char const c = 'a';
    mode const m = mode::safe;
    int const* const p = &i;
    TAVO_REQUIRE(v.size() == 2);
    TAVO_REQUIRE(i == u);
    TAVO_REQUIRE(-1 < 0U);
    TAVO_REQUIRE(d == 0.5);
    TAVO_REQUIRE(d * 2 >= 1);
    TAVO_REQUIRE(c != 'b');
    TAVO_REQUIRE(m == mode::safe);
    TAVO_REQUIRE(p != nullptr);
    TAVO_REQUIRE(s == "abc");
    TAVO_REQUIRE(!s.empty());
    TAVO_REQUIRE(i > 1 && s.size() == 3);
    TAVO_REQUIRE(i & 2);
    TAVO_REQUIRE(v == std::vector<int>{1, 2});
    TAVO_EXPECT(i <= 2);
    TAVO_EXPECT(p);
    TAVO_CHECK_THAT(s, tavo::contains("b") && !tavo::ends_with("x"));
    TAVO_CHECK_THAT(v, tavo::contains(2) || tavo::starts_with({1, 2}));
    TAVO_EXPECT_THAT(d, tavo::close_to(0.5, 1e-9) && tavo::close_to_abs(0.5, 1e-12));
    TAVO_EXPECT_THAT(s, tavo::matches("[a-c]+"));
    TAVO_CHECK_THROWS_MATCHING(parse("x"), std::invalid_argument, tavo::ends_with(": x"));
    expect_even(i);
}

TAVO_TEST(comparesTexts, "[texts]")
{
    std::string const s = "hello, world";
    std::string_view const v = s;
    char const* const p = "hello, world";
    TAVO_CHECK_EQUAL(s, "hello, world");
    TAVO_CHECK_EQUAL(v, s);
    TAVO_CHECK_EQUAL(std::string(p), s);
    TAVO_CHECK_NOT_EQUAL(s, std::string("bye"));
    TAVO_CHECK_LESS(std::string("a"), s);
    TAVO_CHECK_CONTAINS(s, "lo, w");
    TAVO_CHECK_STARTS_WITH(s, "hello");
    TAVO_CHECK_ENDS_WITH(s, "world");
    TAVO_CHECK_MATCHES(s, "hel+o, .*");
    TAVO_EXPECT_EQUAL(s, v);
    TAVO_EXPECT_CONTAINS(v, "world");
    TAVO_EXPECT_STARTS_WITH(v, "he");
    TAVO_EXPECT_ENDS_WITH(s, "ld");
    TAVO_EXPECT_MATCHES(s, "h.*d");
}

TAVO_TEST(comparesContainers, "[containers]")
{
    std::vector<int> const v{15, 175};
    std::vector<double> const w{0.5, 1.5};
    std::vector<std::string> const names{"a", "b"};
    std::map<std::string, int> const m{{"one", 1}, {"two", 2}};
    std::set<unsigned> const s{1U, 2U};
    TAVO_CHECK_EQUAL(v.size(), 2U);
    TAVO_CHECK_EQUAL(v, std::vector<int>{15, 175});
    TAVO_CHECK_EQUAL(w, (std::vector<double>{0.5, 1.5}));
    TAVO_CHECK_EQUAL(names, (std::vector<std::string>{"a", "b"}));
    TAVO_CHECK_EQUAL(m, (std::map<std::string, int>{{"one", 1}, {"two", 2}}));
    TAVO_CHECK_EQUAL(s, (std::set<unsigned>{1U, 2U}));
    TAVO_CHECK_NOT_EQUAL(v, std::vector<int>{});
    TAVO_EXPECT_EQUAL(v, std::vector<int>{15, 175});
    TAVO_EXPECT_EQUAL(m.at("two"), 2);
}

TAVO_TEST(throwsAndDoesNot, "[errors]")
{
    TAVO_CHECK_THROWS(parse("12a"), std::invalid_argument);
    TAVO_CHECK_THROWS_WITH(parse(""), std::invalid_argument, "not a number: ");
    TAVO_CHECK_THROWS_ANY(parse("x"));
    TAVO_CHECK_NOTHROW(parse("12"));
    TAVO_EXPECT_THROWS(parse("12a"), std::invalid_argument);
    TAVO_EXPECT_THROWS_WITH(parse("-"), std::invalid_argument, "not a number: -");
    TAVO_EXPECT_THROWS_ANY(parse("y"));
    TAVO_EXPECT_NOTHROW(parse("7"));
}

TAVO_TEST(tellsItsContext, "[context]")
{
    std::vector<int> const rows{1, 2, 3};
    std::string const name = "rows";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        TAVO_INFO("row " << i << " of " << rows.size() << " in " << name);
        TAVO_CAPTURE(i, name);
        TAVO_CAPTURE(rows[i]);
        double const half = rows[i] / 2.0;
        TAVO_INFO("half " << half);
        TAVO_CHECK_GREATER(rows[i], 0);
        TAVO_EXPECT_LESS(half, 2.0);
    }
}

TAVO_CASE("a map keeps what it is given", "[map]")
{
    std::map<std::string, int> m{{"one", 1}};
    TAVO_SECTION("adding a key")
    {
        m["two"] = 2;
        TAVO_CHECK_EQUAL(m.size(), 2U);
        TAVO_SECTION("then erasing it") { TAVO_CHECK_EQUAL(m.erase("two"), 1U); }
    }
    TAVO_SECTION("finding one") { TAVO_CHECK(m.count("one") == 1); }
}

TAVO_CASE("a case without tags") { TAVO_CHECK(true); }

TAVO_TEST_F(counter, "a fixture counts", "[fixture]")
{
    ++count;
    seen.emplace_back("one");
    TAVO_CHECK_EQUAL(count, 1);
    TAVO_CHECK_EQUAL(seen.size(), 1U);
    TAVO_SECTION("once more")
    {
        ++count;
        TAVO_CHECK_EQUAL(count, 2);
    }
}

TAVO_TEST_TEMPLATE("a default value is zero", T, int, long, double, unsigned char) { TAVO_CHECK_EQUAL(T(), T(0)); }

TAVO_CASE("needs a network", "[net]") { TAVO_SKIP("no network here"); }

// A test function named by the user is the user's own, marked as any function that never returns.
[[noreturn]] TAVO_TEST_NAMED(needsADisk, "needs a disk", "[disk]") { TAVO_SKIP("no disk here"); }

TAVO_CASE("fails when asked", "[.][manual]") { TAVO_FAIL("asked to fail"); }

TAVO_MAIN("Warnings")
