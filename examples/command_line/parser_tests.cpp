// Tests defined in place, with free-text names, tags and a table of cases. A source like this one
// includes only what defines and checks tests; main.cpp holds the command line.
#include <memory>
#include <stdexcept>
#include <string>

#include <tavo/tavo_checks.hpp>
#include <tavo/tavo_registry.hpp>
#include <tavo/tavo_table.hpp>

namespace {

int parse_number(std::string const& text)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        throw std::invalid_argument("not a number: '" + text + "'");
    return std::stoi(text);
}

struct number_case {
    char const* text;
    int value;
};

// One test per row, named "parses/<label>"; the body may own what cannot be copied.
tavo::table<number_case> const
    parses("parses", "[parser]", {{"zero", {"0", 0}}, {"several digits", {"1234", 1234}}, {"leading zero", {"07", 7}}},
           [base = std::make_unique<int>(0)](number_case const& c) {
               TAVO_CHECK_EQUAL(parse_number(c.text) + *base, c.value);
           });

} // namespace

TAVO_TEST_NAMED(rejectsLetters, "rejects letters, e.g. \"12a\"", "[parser][errors]")
{
    TAVO_CHECK_THROWS(parse_number("12a"), std::invalid_argument);
}

TAVO_TEST_NAMED(rejectsEmpty, "rejects an empty text", "[parser][errors]")
{
    TAVO_CHECK_THROWS(parse_number(""), std::invalid_argument);
}

// Fails on purpose, to show a failure in each reporter.
TAVO_TEST(knowsNegatives, "[parser][todo]") { TAVO_CHECK_EQUAL(parse_number("12"), -12); }
