/*
 * Compares the text tavo::format_value returns for a wide range of types with the exact text
 * wanted. One large table covers most of them, fed by small types that stream, throw or offer
 * nothing to show. Results that cannot be fixed in advance, such as an address, are checked by
 * their shape after the table. Two further tests read doubles back from their text and vary the
 * process-wide stream flags and numeric locale, which they must put back for whatever runs next.
 */
#include <array>
#include <cfloat>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <limits>
#include <map>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <tavo/tavo_format.hpp>

namespace {

enum plain_enum { plain_zero, plain_two = 2 };
// The wide underlying type lets high hold LLONG_MAX, so a formatter that narrowed the value to int
// would show a wrong number.
enum class scoped_enum : long long { low = -5, high = LLONG_MAX };
// The underlying type is a character type, which a stream would write as one raw byte; the table
// wants the number 255.
enum class byte_enum : unsigned char { max = 255 };

struct streams {
    int id;
};
std::ostream& operator<<(std::ostream& os, streams const& s) { return os << "streams#" << s.id; }

// Writes a line end of its own, and an integer that must not follow anyone's stream settings.
struct streams_lines {};
std::ostream& operator<<(std::ostream& os, streams_lines const&) { return os << "first\nsecond\r" << 255; }

// Throws before writing anything; the table wants a placeholder text and no exception out of
// format_value.
struct streams_throw {};
std::ostream& operator<<(std::ostream&, streams_throw const&) { throw std::runtime_error("no text for you"); }

// Has neither an operator<< nor begin and end, so the formatter has only its fallback {?} left.
struct opaque {
    int hidden;
};

// A range whose iteration throws part way.
struct throwing_range {
    int const* begin() const { throw std::logic_error("no begin"); }
    // Completes the pair that makes the type a range. The null pointer is never read through,
    // because begin throws.
    int const* end() const { return nullptr; }
};

// The got text is computed while the table is built, so every format_value call in it has finished
// before the first comparison. The label what names the row in a failure message.
struct row {
    char const* what;
    std::string got;
    std::string want;
};

TEST(FormatValue, TableOfValues)
{
    int const x = 7;
    // There is no NUL at the end, so the formatter must stop at the array's bound; treating it as
    // a C string would read past it.
    char unterminated[3] = {'a', 'b', 'c'};
    // A char array is shown up to its first NUL, here as "ab", while a std::string with a NUL
    // inside is shown in full with the NUL escaped.
    char const with_nul[] = "ab\0cd";
    std::vector<int> hundred(100);
    for (int i = 0; i < 100; ++i)
        hundred[static_cast<std::size_t>(i)] = i;
    // Long ranges are cut after 32 elements, so a vector of 100 shows 0 to 31 and then counts the
    // other 68.
    std::string shown_hundred = "{";
    for (int i = 0; i < 32; ++i)
        shown_hundred += (i == 0 ? "" : ", ") + std::to_string(i);
    shown_hundred += ", ... and 68 more}";

    // Some rows sit close together on purpose. A char is shown as a letter, but the 8-bit integer
    // types as numbers. A character that needs a numeric escape also shows its code, counted as
    // unsigned: the byte \xe9 gives 233 even where char is signed and holds -23. Floating values
    // use the fewest digits that still tell them apart in their own type, so 0.1 stays short while
    // 0.1 + 0.2 needs 17 digits, and 0.1f does not show the digits it would have as a double.
    row const rows[] = {
        {"true", tavo::format_value(true), "true"},
        {"false", tavo::format_value(false), "false"},
        {"nullptr", tavo::format_value(nullptr), "nullptr"},
        {"letter", tavo::format_value('a'), "'a'"},
        {"quote", tavo::format_value('\''), "'\\''"},
        {"backslash", tavo::format_value('\\'), "'\\\\'"},
        {"line end", tavo::format_value('\n'), "'\\n' (10)"},
        {"nul", tavo::format_value('\0'), "'\\0' (0)"},
        {"control", tavo::format_value('\x01'), "'\\x01' (1)"},
        {"delete", tavo::format_value('\x7f'), "'\\x7f' (127)"},
        {"high byte", tavo::format_value('\xe9'), "'\\xe9' (233)"},
        {"wide", tavo::format_value(L'\u00e9'), "'\\u00e9' (233)"},
        {"char32", tavo::format_value(U'\U0001F600'), "'\\U0001f600' (128512)"},
        {"uint8_t is a number", tavo::format_value(std::uint8_t{175}), "175"},
        {"int8_t is a number", tavo::format_value(std::int8_t{-3}), "-3"},
        {"int", tavo::format_value(15), "15"},
        {"int min", tavo::format_value(INT_MIN), "-2147483648"},
        {"long long min", tavo::format_value(LLONG_MIN), "-9223372036854775808"},
        {"unsigned long long max", tavo::format_value(ULLONG_MAX), "18446744073709551615"},
        {"short", tavo::format_value(static_cast<short>(-2)), "-2"},
        {"double short", tavo::format_value(0.1), "0.1"},
        {"double needing 17 digits", tavo::format_value(0.1 + 0.2), "0.30000000000000004"},
        {"double next to 1", tavo::format_value(std::nextafter(1.0, 2.0)), "1.0000000000000002"},
        {"double whole", tavo::format_value(1.0), "1"},
        {"double large", tavo::format_value(1e300), "1e+300"},
        {"negative zero", tavo::format_value(-0.0), "-0"},
        {"infinity", tavo::format_value(std::numeric_limits<double>::infinity()), "inf"},
        {"minus infinity", tavo::format_value(-std::numeric_limits<double>::infinity()), "-inf"},
        {"nan", tavo::format_value(std::numeric_limits<double>::quiet_NaN()), "nan"},
        {"float", tavo::format_value(0.1f), "0.1"},
        {"float max", tavo::format_value(FLT_MAX), "3.4028235e+38"},
        {"long double", tavo::format_value(0.1L), "0.1"},
        {"plain enum", tavo::format_value(plain_two), "2"},
        {"scoped enum", tavo::format_value(scoped_enum::low), "-5"},
        {"scoped enum wide", tavo::format_value(scoped_enum::high), "9223372036854775807"},
        {"byte enum", tavo::format_value(byte_enum::max), "255"},
        {"std::string", tavo::format_value(std::string("a\"b\\c")), R"("a\"b\\c")"},
        {"string escapes", tavo::format_value(std::string("l1\nl2\r\tx\x01\x7f")), R"("l1\nl2\r\tx\x01\x7f")"},
        {"string with nul", tavo::format_value(std::string("a\0b", 3)), R"("a\0b")"},
        {"utf-8 kept", tavo::format_value(std::string("caf\xc3\xa9")), "\"caf\xc3\xa9\""},
        {"string_view", tavo::format_value(std::string_view("sv")), "\"sv\""},
        {"C string", tavo::format_value(static_cast<char const*>("c str")), "\"c str\""},
        {"null C string", tavo::format_value(static_cast<char const*>(nullptr)), "nullptr"},
        {"literal", tavo::format_value("lit"), "\"lit\""},
        {"array up to its NUL", tavo::format_value(with_nul), "\"ab\""},
        {"unterminated array", tavo::format_value(unterminated), "\"abc\""},
        {"wide string", tavo::format_value(std::wstring(L"w\u00e9")), R"("w\u00e9")"},
        {"null pointer", tavo::format_value(static_cast<int const*>(nullptr)), "nullptr"},
        {"function pointer", tavo::format_value(&tavo::format_value<int>), "(function)"},
        {"vector", tavo::format_value(std::vector<int>{1, 2, 3}), "{1, 2, 3}"},
        {"empty vector", tavo::format_value(std::vector<int>{}), "{}"},
        {"long vector", tavo::format_value(hundred), shown_hundred},
        {"nested", tavo::format_value(std::vector<std::vector<int>>{{1}, {}, {2, 3}}), "{{1}, {}, {2, 3}}"},
        {"vector<bool>", tavo::format_value(std::vector<bool>{true, false}), "{true, false}"},
        {"array", tavo::format_value(std::array<int, 2>{4, 5}), "{4, 5}"},
        {"array of doubles", tavo::format_value(std::array<double, 1>{0.5}), "{0.5}"},
        {"map", tavo::format_value(std::map<int, std::string>{{1, "a"}, {2, "b"}}), R"({(1, "a"), (2, "b")})"},
        {"pair", tavo::format_value(std::make_pair('x', 2)), "('x', 2)"},
        {"tuple", tavo::format_value(std::make_tuple(1, std::string("s"), 2.5)), "(1, \"s\", 2.5)"},
        {"empty tuple", tavo::format_value(std::tuple<>()), "()"},
        {"optional", tavo::format_value(std::optional<int>(4)), "4"},
        {"empty optional", tavo::format_value(std::optional<int>()), "nullopt"},
        {"operator<<", tavo::format_value(streams{9}), "streams#9"},
        {"operator<< on one line", tavo::format_value(streams_lines{}), "first\\nsecond\\r255"},
        {"throwing operator<<", tavo::format_value(streams_throw{}), "{format threw}"},
        {"throwing range", tavo::format_value(throwing_range{}), "{format threw}"},
        {"nothing to show", tavo::format_value(opaque{1}), "{?}"},
        {"path streams", tavo::format_value(std::filesystem::path("a/b")), "\"a/b\""},
    };
    for (row const& r : rows)
        EXPECT_EQ(r.got, r.want) << r.what;

    // The address differs between runs, so only the 0x prefix and the presence of something after
    // it are checked.
    std::string const address = tavo::format_value(&x);
    EXPECT_EQ(address.rfind("0x", 0), 0U) << address;
    EXPECT_GT(address.size(), 2U);
    // A built-in array must reach the formatter as an array; decayed to a pointer it would show an
    // address like the one above.
    int c_array[3] = {7, 8, 9};
    EXPECT_EQ(tavo::format_value(c_array), "{7, 8, 9}");
}

TEST(FormatValue, ReadsBackEveryDoubleItWrites)
{
    // The shortest text is only useful if it is also exact.
    double const values[] = {0.1, 1.0 / 3.0, 2.0 / 3.0, 1e-310, DBL_MIN, DBL_MAX, 123456789.125, -9.87654321e-5};
    // The comparison is exact, with no tolerance, so one digit too few fails it. The list includes
    // 1e-310, a subnormal below DBL_MIN, and both ends of the normal range.
    for (double v : values)
        EXPECT_EQ(std::strtod(tavo::format_value(v).c_str(), nullptr), v) << tavo::format_value(v);
}

TEST(FormatValue, IgnoresStreamSettingsAndLocale)
{
    // These flags stay set on std::cout until cleared. A formatter that picked them up would write
    // 255 as 0xff.
    std::cout << std::hex << std::showbase;
    // A null locale name only asks for the current setting. The returned text may be overwritten
    // by the next setlocale call, so it is copied before the locale changes.
    char const* const old = std::setlocale(LC_NUMERIC, nullptr);
    std::string const saved = old != nullptr ? old : "C";
    // setlocale returns null and changes nothing when the locale is not installed. Where it is,
    // the decimal sign becomes a comma, and printf-style formatting would turn 2.5 into 2,5.
    bool const comma_locale = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    EXPECT_EQ(tavo::format_value(255), "255");
    EXPECT_EQ(tavo::format_value(2.5), "2.5");
    EXPECT_EQ(tavo::format_value(streams_lines{}), "first\\nsecond\\r255");
    // The checks above are EXPECT and not ASSERT, so a failed one still reaches these lines and
    // later tests do not inherit the changed locale or flags.
    std::setlocale(LC_NUMERIC, saved.c_str());
    std::cout << std::dec << std::noshowbase;
    if (!comma_locale)
        GTEST_LOG_(INFO) << "de_DE.UTF-8 is not installed; only the stream settings were varied";
}

} // namespace
