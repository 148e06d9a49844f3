// Properties over generated inputs: one that holds, one that fails and shrinks to its smallest
// failing input, and a user's type with its own way to be made and shrunk.
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include <tavo/tavo_checks.hpp>
#include <tavo/tavo_main.hpp>
#include <tavo/tavo_properties.hpp>
#include <tavo/tavo_registry.hpp>

TAVO_CASE("reversing twice gives the text back", "[text]")
{
    tavo::for_all([](std::string const& s) {
        std::string const reversed(s.rbegin(), s.rend());
        return std::string(reversed.rbegin(), reversed.rend()) == s;
    });
}

// Fails: the input told is the smallest that fails, ({10}).
TAVO_CASE("elements stay below ten")
{
    tavo::for_all([](std::vector<int> const& v) {
        for (int e : v)
            if (e >= 10)
                return false;
        return true;
    });
}

namespace {
struct point {
    int x = 0, y = 0;
};
std::ostream& operator<<(std::ostream& os, point const& p) { return os << '(' << p.x << ", " << p.y << ')'; }
} // namespace

template <>
struct tavo::arbitrary<point> {
    static point generate(tavo::random& r, std::size_t size) // size grows from 0 to 100
    {
        return {arbitrary<int>::generate(r, size), arbitrary<int>::generate(r, size)};
    }
    static std::vector<point> shrink(point const& p) // simpler ones first; optional
    {
        std::vector<point> out;
        for (int x : arbitrary<int>::shrink(p.x))
            out.push_back({x, p.y});
        for (int y : arbitrary<int>::shrink(p.y))
            out.push_back({p.x, y});
        return out;
    }
};

TAVO_CASE("points have small coordinates", "[points]")
{
    tavo::for_all([](point p) { TAVO_CHECK(p.x < 50 || p.y < 50); });
}

TAVO_MAIN("Properties")
