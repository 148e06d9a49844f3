// Every check, passing and failing, under the IDE listener. The report is compared byte for byte
// with a golden file, so the failing tests show exactly what each check writes; the exit status is
// always 0, since the report carries the outcome.
#include <cstddef>
#include <map>
#include <regex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <tavo/ide_listener.hpp>
#include <tavo/tavo.hpp>
#include <tavo/tavo_info.hpp>
#include <tavo/tavo_matches.hpp>
#include <tavo/tavo_runner.hpp>

namespace {

// "15,175" -> {15, 175}
std::vector<int> parse(std::string const& text)
{
    // Each round takes the field from the current position up to the next comma or the end. For
    // "15,175" the comma is at 2, so 15 is stored and the next field starts at 3; no further comma
    // is found, 175 is stored, and the position moves to the size, 6, which ends the loop. An
    // empty text skips the loop and gives an empty vector.
    std::vector<int> out;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t const comma = text.find(',', at);
        std::string const field = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        // Checked before std::stoi, which would accept a sign or leading blanks and stop quietly
        // at trailing letters. So "-1", "x" and an empty field all throw std::invalid_argument
        // with the field in the message, which the exception checks below rely on.
        if (field.empty() || field.find_first_not_of("0123456789") != std::string::npos)
            throw std::invalid_argument("not a number: " + field);
        out.push_back(std::stoi(field));
        at = comma == std::string::npos ? text.size() : comma + 1;
    }
    return out;
}

void comparesValues()
{
    std::vector<int> const v = parse("15,175");
    TAVO_CHECK_EQUAL(2U, v.size());
    TAVO_CHECK_EQUAL(0xaf, v[1]);
    TAVO_CHECK_NOT_EQUAL(v[0], v[1]);
    TAVO_CHECK_LESS(v[0], v[1]);
    TAVO_CHECK_LESS_EQUAL(v[0], 15);
    TAVO_CHECK_GREATER(v[1], 100);
    TAVO_CHECK_GREATER_EQUAL(v[1], 175);
    TAVO_CHECK_EQUAL(v, std::vector<int>{15, 175});
    // In binary floating point 0.1 * 3 is not exactly 0.3, so an equality check would fail here;
    // the gap is far below 1e-12.
    TAVO_CHECK_CLOSE(0.1 * 3, 0.3, 1e-12);
    // The values differ by about 0.033, which is about 1e-10 of their size and so within the
    // fraction 1e-9, though far more than 1e-9 as an absolute distance.
    TAVO_CHECK_CLOSE_FRACTION(1e9 / 3, 333333333.3, 1e-9);
}

void checksExceptions()
{
    TAVO_CHECK_THROWS(parse("1,x"), std::invalid_argument);
    // The exception is a std::invalid_argument, so naming its base class must be enough for the
    // check to pass.
    TAVO_CHECK_THROWS(parse("1,x"), std::exception);
    TAVO_CHECK_THROWS_WITH(parse("1,x"), std::invalid_argument, "not a number: x");
    TAVO_CHECK_THROWS_ANY(parse(","));
    TAVO_CHECK_NOTHROW(parse("1,2"));
}

void checksTexts()
{
    std::string const greeting = "hello, world";
    TAVO_CHECK_CONTAINS(greeting, "o, w");
    TAVO_CHECK_STARTS_WITH(greeting, "hello");
    TAVO_CHECK_ENDS_WITH(greeting.c_str(), "world");
    TAVO_CHECK_MATCHES(greeting, "[a-z]+, [a-z]+");
}

void goesOnAfterSoftChecks()
{
    // The map is ordered by key, so begin() is "ann" and rbegin() is "bob" in the text checks
    // below.
    std::map<std::string, int> const ages{{"ann", 31}, {"bob", 42}};
    TAVO_EXPECT(ages.count("ann") == 1);
    TAVO_EXPECT_EQUAL(ages.at("bob"), 42);
    TAVO_EXPECT_NOT_EQUAL(ages.at("ann"), ages.at("bob"));
    TAVO_EXPECT_LESS(ages.at("ann"), ages.at("bob"));
    TAVO_EXPECT_LESS_EQUAL(ages.size(), 2U);
    TAVO_EXPECT_GREATER(ages.at("bob"), 40);
    TAVO_EXPECT_GREATER_EQUAL(ages.at("bob"), 42);
    TAVO_EXPECT_CLOSE(ages.at("ann") / 2.0, 15.5, 1e-9);
    TAVO_EXPECT_CLOSE_FRACTION(ages.at("bob") * 1e6, 4.2e7, 1e-12);
    // at() throws for a missing key instead of inserting it, which is also why it can be called on
    // a const map.
    TAVO_EXPECT_THROWS(ages.at("cy"), std::out_of_range);
    TAVO_EXPECT_THROWS_WITH(parse("y"), std::logic_error, "not a number: y");
    TAVO_EXPECT_THROWS_ANY(ages.at("cy"));
    TAVO_EXPECT_NOTHROW(ages.at("ann"));
    TAVO_EXPECT_CONTAINS(ages.begin()->first, "nn");
    TAVO_EXPECT_STARTS_WITH(ages.begin()->first, "a");
    TAVO_EXPECT_ENDS_WITH(ages.rbegin()->first, "ob");
    TAVO_EXPECT_MATCHES(ages.rbegin()->first, std::regex("[a-z]{3}"));
}

void showsBothValues() { TAVO_CHECK_EQUAL(0xaf, parse("15")[0]); }

void showsTextsOnOneLine() { TAVO_CHECK_EQUAL(std::string("two\nlines"), "two\tlines"); }

void showsContainers() { TAVO_CHECK_EQUAL(parse("1,2,3"), std::vector<int>{1, 2}); }

// Beyond the first 32 elements shown, the failure still says where and shows the elements around it.
void showsWhereRangesDiffer()
{
    // Both sides have 60 elements and differ at index 40 alone, where the text says 7, so neither
    // a length difference nor an early mismatch can account for the failure.
    std::vector<int> expected = {0};
    std::string text = "0";
    for (int i = 1; i < 60; ++i) {
        expected.push_back(i);
        text += ',' + std::to_string(i == 40 ? 7 : i);
    }
    TAVO_CHECK_EQUAL(expected, parse(text));
}

void showsTheDifference() { TAVO_CHECK_CLOSE(1.0 / 3.0, 0.333, 1e-6); }

// The values are 100 apart, about 1e-4 of their size and ten times the allowed 1e-5.
void showsTheFraction() { TAVO_CHECK_CLOSE_FRACTION(1e6, 1.0001e6, 1e-5); }

// The std::invalid_argument that arrives is no std::out_of_range: both derive from
// std::logic_error, but neither from the other.
void saysWhatWasThrown() { TAVO_CHECK_THROWS(parse("1,x"), std::out_of_range); }

void saysNothingWasThrown() { TAVO_CHECK_THROWS(parse("1,2"), std::invalid_argument); }

void saysWhatCameOut() { TAVO_CHECK_NOTHROW(parse("-1")); }

// The message is the one parse gives, so the type alone makes this fail.
void namesTheTypeItWanted() { TAVO_CHECK_THROWS_WITH(parse("1,x"), std::out_of_range, "not a number: x"); }

// The type is right here and the message wrong: the field between the commas is empty, so parse
// says "not a number: " with nothing after it.
void showsBothMessages() { TAVO_CHECK_THROWS_WITH(parse("1,,2"), std::invalid_argument, "empty field"); }

void saysNothingAtAllWasThrown() { TAVO_CHECK_THROWS_ANY(parse("1,2")); }

void showsBothTexts() { TAVO_CHECK_CONTAINS(std::string("hello, world"), "wrld"); }

void showsTheTextAndItsStart() { TAVO_CHECK_STARTS_WITH("checks.cpp", "tests/"); }

void showsTheTextAndItsEnd() { TAVO_CHECK_ENDS_WITH(std::string_view("two\nlines"), "line"); }

// The digits do occur in the text, but "id " is left over, so a search would pass where a whole
// match fails.
void matchesTheWholeText() { TAVO_CHECK_MATCHES("id 42", "[0-9]+"); }

[[noreturn]] void failsOutright() { TAVO_FAIL("not written yet"); }

// Each soft check here fails, and the test still goes on to the next, so one run gathers them all
// until the fatal check near the end.
void collectsSoftFailures()
{
    std::map<std::string, int> const ages{{"ann", 31}};
    TAVO_EXPECT(ages.count("bob") == 1);
    TAVO_EXPECT_EQUAL(ages.at("ann"), 30);
    TAVO_EXPECT_NOT_EQUAL(ages.size(), 1U);
    TAVO_EXPECT_LESS(ages.at("ann"), 18);
    TAVO_EXPECT_LESS_EQUAL(ages.at("ann"), 30);
    TAVO_EXPECT_GREATER(ages.at("ann"), 65);
    TAVO_EXPECT_GREATER_EQUAL(ages.at("ann"), 32);
    TAVO_EXPECT_CLOSE(ages.at("ann") / 2.0, 15.0, 0.1);
    // 3.1e10 against 3e10 is off by more than 3 percent, beyond the allowed 1 percent.
    TAVO_EXPECT_CLOSE_FRACTION(ages.at("ann") * 1e9, 3e10, 0.01);
    TAVO_EXPECT_THROWS(ages.at("ann"), std::out_of_range);
    TAVO_EXPECT_NOTHROW(ages.at("cy"));
    TAVO_EXPECT_THROWS_WITH(parse("-1"), std::invalid_argument, "negative: -1");
    TAVO_EXPECT_THROWS_ANY(ages.at("ann"));
    TAVO_EXPECT_CONTAINS(ages.begin()->first, "bob");
    TAVO_EXPECT_STARTS_WITH(ages.begin()->first, "n");
    TAVO_EXPECT_ENDS_WITH(ages.begin()->first, "a");
    TAVO_EXPECT_MATCHES(ages.begin()->first, "[A-Z][a-z]*");
    TAVO_CHECK_EQUAL(ages.size(), 2U); // a fatal check ends the list
    // Not reached, since the size is 1 and the fatal check above has already ended the test; a
    // failure reported from this line would mean that it had not.
    TAVO_EXPECT(false);
}

// An event loop or plugin host that catches everything cannot hide a failed check.
void failsEvenWhenSwallowed()
{
    try {
        // The value is 1, so the check fails, and the function then returns normally. The failure
        // must therefore be known to the runner by some way other than an exception leaving the
        // test.
        TAVO_CHECK_GREATER(parse("1")[0], 2);
    } catch (...) { // NOLINT(bugprone-empty-catch): the swallowing is the point
    }
}

// A failure in a loop says which round it was.
void saysWhichRound()
{
    // The entry at index 4 is 15 where 16 is due. Rounds 0 to 3 pass, the fifth fails and ends the
    // loop, so the correct 25 is not looked at.
    std::vector<int> const squares{0, 1, 4, 9, 15, 25};
    for (std::size_t i = 0; i < squares.size(); ++i) {
        TAVO_CAPTURE(i);
        TAVO_INFO("the square of " << i);
        TAVO_CHECK_EQUAL(squares[i], static_cast<int>(i * i));
    }
}

} // namespace

// The first four tests pass and the others fail on purpose. Adding, renaming or dropping one
// changes the report, so the golden file has to change with it.
int main()
{
    tavo::suite s;
    TAVO_ADD(s, comparesValues);
    TAVO_ADD(s, checksExceptions);
    TAVO_ADD(s, checksTexts);
    TAVO_ADD(s, goesOnAfterSoftChecks);
    TAVO_ADD(s, showsBothValues);
    TAVO_ADD(s, showsTextsOnOneLine);
    TAVO_ADD(s, showsContainers);
    TAVO_ADD(s, showsWhereRangesDiffer);
    TAVO_ADD(s, showsTheDifference);
    TAVO_ADD(s, showsTheFraction);
    TAVO_ADD(s, saysWhatWasThrown);
    TAVO_ADD(s, saysNothingWasThrown);
    TAVO_ADD(s, saysWhatCameOut);
    TAVO_ADD(s, namesTheTypeItWanted);
    TAVO_ADD(s, showsBothMessages);
    TAVO_ADD(s, saysNothingAtAllWasThrown);
    TAVO_ADD(s, showsBothTexts);
    TAVO_ADD(s, showsTheTextAndItsStart);
    TAVO_ADD(s, showsTheTextAndItsEnd);
    TAVO_ADD(s, matchesTheWholeText);
    TAVO_ADD(s, failsOutright);
    TAVO_ADD(s, collectsSoftFailures);
    TAVO_ADD(s, failsEvenWhenSwallowed);
    TAVO_ADD(s, saysWhichRound);
    tavo::ide_listener lis;
    tavo::makeRunner(lis)(s, "Checks");
    return 0;
}
