// The tutorial's first tests (docs/tutorial.md quotes this file whole): tests alone, no main, which
// the prebuilt tavo::main supplies.
#include <string>

#include <tavo/tavo_checks.hpp>
#include <tavo/tavo_registry.hpp>

namespace {
std::string greet(std::string const& name) { return name.empty() ? "hello" : "hello, " + name; }
} // namespace

TAVO_CASE("greets by name", "[greeting]") { TAVO_CHECK_EQUAL(greet("world"), "hello, world"); }

TAVO_CASE("greets nobody in particular", "[greeting][edge]")
{
    TAVO_EXPECT_STARTS_WITH(greet(""), "hello");
    TAVO_CHECK_EQUAL(greet(""), "hello");
}
