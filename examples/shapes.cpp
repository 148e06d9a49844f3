// The shapes a test can take: named by its text, with sections, over a fixture, over a list of
// types, skipped at run time, and hidden unless asked for.
#include <stdexcept>
#include <string>
#include <vector>

#include <tavo/tavo_checks.hpp>
#include <tavo/tavo_main.hpp>
#include <tavo/tavo_registry.hpp>

// Each innermost section is one run of the test from its top: the vector is made afresh for each.
TAVO_CASE("a vector grows and shrinks", "[vector]")
{
    std::vector<int> v(5);
    TAVO_CHECK_EQUAL(v.size(), 5u);

    TAVO_SECTION("growing")
    {
        v.resize(10);
        TAVO_CHECK_EQUAL(v.size(), 10u);
        TAVO_SECTION("and shrinking back")
        {
            v.resize(5);
            TAVO_CHECK_EQUAL(v.size(), 5u);
        }
        TAVO_SECTION("and clearing")
        {
            v.clear();
            TAVO_CHECK(v.empty());
        }
    }
    TAVO_SECTION("reserving")
    {
        v.reserve(20);
        TAVO_CHECK_GREATER_EQUAL(v.capacity(), 20u);
    }
}

// Every path runs, and the one failure tells each path that failed.
TAVO_CASE("two paths fail", "[vector]")
{
    std::vector<int> v{1, 2, 3};
    TAVO_SECTION("front") { TAVO_CHECK_EQUAL(v.front(), 2); }
    TAVO_SECTION("middle") { TAVO_CHECK_EQUAL(v[1], 2); }
    TAVO_SECTION("back") { TAVO_CHECK_EQUAL(v.back(), 2); }
}

namespace {
struct account {
    int balance = 100;
    // noexcept(false), so that a failed check here fails the test rather than ending the program.
    // NOLINTNEXTLINE(bugprone-exception-escape): a failed check here is meant to reach the runner
    ~account() noexcept(false) { TAVO_CHECK_GREATER_EQUAL(balance, 0); }
};
} // namespace

// Built before and destroyed after each run, so each section starts from the same account.
TAVO_TEST_F(account, "an account pays out", "[account]")
{
    TAVO_SECTION("part of it")
    {
        balance -= 30;
        TAVO_CHECK_EQUAL(balance, 70);
    }
    TAVO_SECTION("all of it")
    {
        balance -= 100;
        TAVO_CHECK_EQUAL(balance, 0);
    }
}

TAVO_TEST_F(account, "an account is overdrawn", "[account]") { balance -= 130; }

TAVO_TEST_TEMPLATE("a default value is zero", T, int, long, double) { TAVO_CHECK_EQUAL(T(), T(0)); }

TAVO_CASE("needs a network", "[net]") { TAVO_SKIP("no network here"); }

// Run only when asked for by name or tag.
TAVO_CASE("takes an hour", "[.][slow]") { TAVO_CHECK(true); }

TAVO_MAIN("Shapes")
