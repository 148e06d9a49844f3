// Conditions that show their values, matchers, and a check of one's own that fails at its
// caller's line. docs/checks.md quotes it; the build runs its hidden test to see where that fails.
#include <cstddef>
#include <string>
#include <vector>

#include <tavo/tavo_checks.hpp>
#include <tavo/tavo_matchers.hpp>
#include <tavo/tavo_registry.hpp>
#include <tavo/tavo_site.hpp>

namespace {

using row = std::vector<std::string>;

row parse_row(std::string const& line)
{
    row r(1);
    for (char c : line) {
        if (c == ',')
            r.emplace_back();
        else
            r.back() += c;
    }
    return r;
}

// A check of one's own: it fails at the line of each call, in its own words.
bool check_fields(row const& r, std::size_t fields, tavo::site where = tavo::site::here())
{
    return tavo::expect_at(where, r.size() == fields,
                           "a row of " + std::to_string(r.size()) + " fields, not " + std::to_string(fields));
}

} // namespace

TAVO_CASE("reads a row", "[csv]")
{
    row const r = parse_row("id,name");
    check_fields(r, 2);
    TAVO_REQUIRE(r[0] == "id");
    TAVO_CHECK_THAT(r[1], tavo::starts_with("na") && !tavo::contains(","));
}

// Hidden: --run "says where a row is wrong" shows each failure at the line that asked.
TAVO_CASE("says where a row is wrong", "[.][csv]")
{
    row const r = parse_row("id,name,");
    check_fields(r, 2);                           // a row of 3 fields, not 2
    TAVO_EXPECT(r.back().size() == 1);            // TAVO_EXPECT(r.back().size() == 1): 0 == 1
    TAVO_CHECK_THAT(r[1], tavo::ends_with("id")); // "name" does not satisfy: ends_with "id"
}
