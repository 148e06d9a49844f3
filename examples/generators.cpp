// Tests over values and over types: generated values, their product with sections, and a type
// list whose tests carry tags. One value fails on purpose, so the reports show how it is named.
#include <string>
#include <vector>

#include <tavo/tavo_checks.hpp>
#include <tavo/tavo_generators.hpp>
#include <tavo/tavo_main.hpp>
#include <tavo/tavo_registry.hpp>

namespace {
std::string padded(std::string s, std::size_t width)
{
    if (s.size() < width)
        s.insert(0, width - s.size(), ' ');
    return s;
}
} // namespace

// The test runs from its top once per value, and the sections inside run for each.
TAVO_CASE("pads to a width", "[text]")
{
    std::size_t const width = TAVO_GENERATE(0u, 3u, tavo::range(5u, 8u));
    std::string const text = TAVO_GENERATE(tavo::values(std::vector<std::string>{"", "abc"}));
    std::string const out = padded(text, width);

    TAVO_SECTION("keeps the text at its end")
    {
        TAVO_CHECK(out.compare(out.size() - text.size(), text.size(), text) == 0);
    }
    TAVO_SECTION("is never shorter than the width") { TAVO_EXPECT(out.size() >= width); }
}

// Fails for one value of the three: the record names it, `generated value 2 of 3: 10`.
TAVO_CASE("halves an even number", "[numbers]")
{
    int const n = TAVO_GENERATE(4, 10, 16);
    TAVO_EXPECT_EQUAL(n / 2 % 2, 0);
}

// One test per type, sized<int> and so on, each tagged [types][fast].
TAVO_TEMPLATE_CASE("sized", "[types][fast]", T, int, long, double) { TAVO_CHECK(sizeof(T) >= sizeof(int)); }

TAVO_MAIN("Generators")
