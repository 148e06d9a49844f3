// The checks beyond TAVO_CHECK: comparisons that show both values, floating-point closeness,
// exceptions, an unconditional failure, and a soft twin of each that lets the test go on.
#ifndef TAVO_TAVO_CHECKS_HPP
#define TAVO_TAVO_CHECKS_HPP

#include <cstddef>
#include <exception>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include <cxxabi.h>

#include "tavo_base.hpp"
#include "tavo_demangle.hpp"
#include "tavo_failed_checks.hpp"
#include "tavo_format.hpp"

namespace tavo {
namespace detail {

// What a check site knows at compile time; one constant per site, so a check passes a single
// pointer to its cold path.
struct check_site {
    char const* text; // the macro and its arguments as written
    char const* file;
    int line;
};

// A fatal check records its failure and throws; a soft one only records it. Recording comes
// first, so a throw that the code under test swallows still fails the test.
[[noreturn]] TAVO_COLD inline void fail(check_site const& site, std::string const& reason)
{
    failed_checks::add(reason, site.file, site.line);
    throw test_failure(reason, site.file, site.line);
}

template <bool Fatal>
void report(check_site const& site, std::string const& reason) noexcept(!Fatal)
{
    if constexpr (Fatal)
        fail(site, reason);
    else
        failed_checks::add(reason, site.file, site.line);
}

// "TAVO_CHECK_EQUAL(a, b): 1 vs 2". Running out of memory here leaves the site's text alone, so
// the failure is still reported, and as a failure.
template <class... Parts>
std::string reason(char const* text, Parts const&... parts) noexcept
{
    try {
        std::string out = text;
        out += ": ";
        (out += ... += parts);
        return out;
    } catch (...) {
        try {
            return text;
        } catch (...) {
            return {};
        }
    }
}

// Comparisons. Two C strings compare by their text, a null one before any other. Two integers
// compare by their values even when one is signed and the other not: -1 is less than 0u.
template <class T>
constexpr bool is_c_string =
    (std::is_pointer<std::decay_t<T>>::value &&
     std::is_same<std::remove_cv_t<std::remove_pointer_t<std::decay_t<T>>>, char>::value);

template <class T>
constexpr bool is_number = std::is_integral<T>::value && !std::is_same<std::remove_cv_t<T>, bool>::value;

template <class T>
std::string_view c_text(T const& v)
{
    if constexpr (std::is_array<T>::value) {
        std::size_t n = 0; // a buffer need not hold a terminator: read no further than its end
        while (n < std::extent<T>::value && v[n] != 0)
            ++n;
        return {&v[0], n};
    } else {
        return v;
    }
}

template <class T>
bool is_null(T const& v)
{
    if constexpr (std::is_array<T>::value)
        return false;
    else
        return v == nullptr;
}

// <0, 0 or >0 as l is less than, equal to or greater than r.
template <class L, class R>
int order(L const& l, R const& r)
{
    if constexpr (is_c_string<L> && is_c_string<R>) {
        bool const has_l = !is_null(l);
        bool const has_r = !is_null(r);
        if (!has_l || !has_r)
            return int(has_l) - int(has_r);
        return c_text(l).compare(c_text(r));
    } else if constexpr (std::is_signed<L>::value && !std::is_signed<R>::value) {
        return l < 0 ? -1 : order(static_cast<std::make_unsigned_t<L>>(l), r);
    } else if constexpr (!std::is_signed<L>::value && std::is_signed<R>::value) {
        return r < 0 ? 1 : order(l, static_cast<std::make_unsigned_t<R>>(r));
    } else {
        return l < r ? -1 : r < l ? 1 : 0;
    }
}

template <class L, class R>
constexpr bool by_order = (is_c_string<L> && is_c_string<R>) ||
                          (is_number<L> && is_number<R> && std::is_signed<L>::value != std::is_signed<R>::value);

// Otherwise the operands' own operators decide, each asked exactly as the check's name says.
#define TAVO_DETAIL_RELATION(name, op)                                                                                 \
    struct name {                                                                                                      \
        template <class L, class R>                                                                                    \
        static bool holds(L const& l, R const& r)                                                                      \
        {                                                                                                              \
            if constexpr (by_order<L, R>)                                                                              \
                return order(l, r) op 0;                                                                               \
            else                                                                                                       \
                return (l op r) ? true : false;                                                                        \
        }                                                                                                              \
    }
TAVO_DETAIL_RELATION(equal, ==);
TAVO_DETAIL_RELATION(not_equal, !=);
TAVO_DETAIL_RELATION(less, <);
TAVO_DETAIL_RELATION(less_equal, <=);
TAVO_DETAIL_RELATION(greater, >);
TAVO_DETAIL_RELATION(greater_equal, >=);
#undef TAVO_DETAIL_RELATION

template <bool Fatal, class L, class R>
TAVO_COLD void compare_failed(check_site const& site, L const& l, R const& r) noexcept(!Fatal)
{
    report<Fatal>(site, reason(site.text, format_value(l), " vs ", format_value(r)));
}

// The passing path is one comparison and a branch; everything else is out of line.
template <class How, bool Fatal, class L, class R>
inline void compare(check_site const& site, L const& l, R const& r)
{
    if (How::holds(l, r)) {
    } else
        compare_failed<Fatal>(site, l, r);
}

template <bool Fatal, class E, class A, class D>
TAVO_COLD void close_failed(check_site const& site, E const& expected, A const& actual, D difference) noexcept(!Fatal)
{
    report<Fatal>(site, reason(site.text, format_value(expected), " vs ", format_value(actual), ", difference ",
                               format_value(difference)));
}

// An absolute tolerance; equal values pass however small it is, infinities included.
template <bool Fatal, class E, class A, class T>
inline void close(check_site const& site, E const& expected, A const& actual, T const& tolerance)
{
    using F = std::common_type_t<double, E, A, T>;
    F const e = static_cast<F>(expected);
    F const a = static_cast<F>(actual);
    F const d = e < a ? a - e : e - a;
    if (e == a || d <= static_cast<F>(tolerance)) {
    } else
        close_failed<Fatal>(site, expected, actual, d);
}

// The type and the text of the exception being handled, e.g. std::runtime_error("no file").
inline std::string current_exception_text() noexcept
{
    try {
        try {
            throw;
        } catch (std::exception const& e) {
            return type_name(typeid(e)) + '(' + format_value(e.what()) + ')';
        } catch (std::string const& s) {
            return "std::string(" + format_value(s) + ')';
        } catch (char const* s) {
            return "char const*(" + format_value(s) + ')';
        } catch (...) {
            std::type_info const* const t = abi::__cxa_current_exception_type();
            return t != nullptr ? type_name(*t) : std::string("an exception");
        }
    } catch (...) {
        return "an exception";
    }
}

// Called from a handler. A failed check inside the expression has reported itself, so its
// test_failure goes on untouched; anything else is this check's failure.
template <bool Fatal>
TAVO_COLD void threw_other(check_site const& site)
{
    try {
        throw;
    } catch (test_failure const&) {
        throw;
    } catch (...) {
        report<Fatal>(site, reason(site.text, "threw ", current_exception_text()));
    }
}

template <bool Fatal>
TAVO_COLD void threw_nothing(check_site const& site) noexcept(!Fatal)
{
    report<Fatal>(site, reason(site.text, "nothing was thrown"));
}

template <bool Fatal>
TAVO_COLD void expect_failed(check_site const& site) noexcept(!Fatal)
{
    report<Fatal>(site, site.text);
}

// A message may come from anywhere; its line ends are escaped so it stays one record line.
[[noreturn]] TAVO_COLD inline void fail_with(std::string_view message, char const* file, int line)
{
    fail(check_site{"", file, line}, one_line(std::string(message)));
}

[[noreturn]] inline void fail_with(char const* message, char const* file, int line)
{
    fail_with(std::string_view(message != nullptr ? message : "(null)"), file, line);
}

} // namespace detail
} // namespace tavo

// The site constant is stringized in the outermost macro, so the text shows the operands as
// written, not with their macros expanded. All macros are variadic: an operand with commas
// outside parentheses needs no extra pair of them.
#define TAVO_DETAIL_SITE(text) static constexpr ::tavo::detail::check_site tavo_site{text, __FILE__, __LINE__}

#define TAVO_DETAIL_COMPARE(text, how, fatal, ...)                                                                     \
    do {                                                                                                               \
        TAVO_DETAIL_SITE(text);                                                                                        \
        ::tavo::detail::compare<::tavo::detail::how, fatal>(tavo_site, __VA_ARGS__);                                   \
    } while (false)

#define TAVO_CHECK_EQUAL(...) TAVO_DETAIL_COMPARE("TAVO_CHECK_EQUAL(" #__VA_ARGS__ ")", equal, true, __VA_ARGS__)
#define TAVO_CHECK_NOT_EQUAL(...)                                                                                      \
    TAVO_DETAIL_COMPARE("TAVO_CHECK_NOT_EQUAL(" #__VA_ARGS__ ")", not_equal, true, __VA_ARGS__)
#define TAVO_CHECK_LESS(...) TAVO_DETAIL_COMPARE("TAVO_CHECK_LESS(" #__VA_ARGS__ ")", less, true, __VA_ARGS__)
#define TAVO_CHECK_LESS_EQUAL(...)                                                                                     \
    TAVO_DETAIL_COMPARE("TAVO_CHECK_LESS_EQUAL(" #__VA_ARGS__ ")", less_equal, true, __VA_ARGS__)
#define TAVO_CHECK_GREATER(...) TAVO_DETAIL_COMPARE("TAVO_CHECK_GREATER(" #__VA_ARGS__ ")", greater, true, __VA_ARGS__)
#define TAVO_CHECK_GREATER_EQUAL(...)                                                                                  \
    TAVO_DETAIL_COMPARE("TAVO_CHECK_GREATER_EQUAL(" #__VA_ARGS__ ")", greater_equal, true, __VA_ARGS__)

#define TAVO_EXPECT_EQUAL(...) TAVO_DETAIL_COMPARE("TAVO_EXPECT_EQUAL(" #__VA_ARGS__ ")", equal, false, __VA_ARGS__)
#define TAVO_EXPECT_NOT_EQUAL(...)                                                                                     \
    TAVO_DETAIL_COMPARE("TAVO_EXPECT_NOT_EQUAL(" #__VA_ARGS__ ")", not_equal, false, __VA_ARGS__)
#define TAVO_EXPECT_LESS(...) TAVO_DETAIL_COMPARE("TAVO_EXPECT_LESS(" #__VA_ARGS__ ")", less, false, __VA_ARGS__)
#define TAVO_EXPECT_LESS_EQUAL(...)                                                                                    \
    TAVO_DETAIL_COMPARE("TAVO_EXPECT_LESS_EQUAL(" #__VA_ARGS__ ")", less_equal, false, __VA_ARGS__)
#define TAVO_EXPECT_GREATER(...)                                                                                       \
    TAVO_DETAIL_COMPARE("TAVO_EXPECT_GREATER(" #__VA_ARGS__ ")", greater, false, __VA_ARGS__)
#define TAVO_EXPECT_GREATER_EQUAL(...)                                                                                 \
    TAVO_DETAIL_COMPARE("TAVO_EXPECT_GREATER_EQUAL(" #__VA_ARGS__ ")", greater_equal, false, __VA_ARGS__)

#define TAVO_DETAIL_CLOSE(text, fatal, ...)                                                                            \
    do {                                                                                                               \
        TAVO_DETAIL_SITE(text);                                                                                        \
        ::tavo::detail::close<fatal>(tavo_site, __VA_ARGS__);                                                          \
    } while (false)

#define TAVO_CHECK_CLOSE(...) TAVO_DETAIL_CLOSE("TAVO_CHECK_CLOSE(" #__VA_ARGS__ ")", true, __VA_ARGS__)
#define TAVO_EXPECT_CLOSE(...) TAVO_DETAIL_CLOSE("TAVO_EXPECT_CLOSE(" #__VA_ARGS__ ")", false, __VA_ARGS__)

// The soft twin of TAVO_CHECK: the condition's text as its reason, and the test goes on.
#define TAVO_EXPECT(...)                                                                                               \
    do {                                                                                                               \
        if (__VA_ARGS__) {                                                                                             \
        } else {                                                                                                       \
            TAVO_DETAIL_SITE(#__VA_ARGS__);                                                                            \
            ::tavo::detail::expect_failed<false>(tavo_site);                                                           \
        }                                                                                                              \
    } while (false)

// (expression, type): the type is the last argument, so the expression may hold commas; the
// preprocessor splits it wherever it finds one, and these put the pieces back together.
#define TAVO_DETAIL_CAT(a, b) TAVO_DETAIL_CAT_(a, b)
#define TAVO_DETAIL_CAT_(a, b) a##b
#define TAVO_DETAIL_COUNT(...) TAVO_DETAIL_COUNT_(__VA_ARGS__, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0)
#define TAVO_DETAIL_COUNT_(a1, a2, a3, a4, a5, a6, a7, a8, a9, n, ...) n
#define TAVO_DETAIL_THROWS_2(m, f, a1, t) TAVO_DETAIL_THROWS(m, f, (a1), t)
#define TAVO_DETAIL_THROWS_3(m, f, a1, a2, t) TAVO_DETAIL_THROWS(m, f, (a1, a2), t)
#define TAVO_DETAIL_THROWS_4(m, f, a1, a2, a3, t) TAVO_DETAIL_THROWS(m, f, (a1, a2, a3), t)
#define TAVO_DETAIL_THROWS_5(m, f, a1, a2, a3, a4, t) TAVO_DETAIL_THROWS(m, f, (a1, a2, a3, a4), t)
#define TAVO_DETAIL_THROWS_6(m, f, a1, a2, a3, a4, a5, t) TAVO_DETAIL_THROWS(m, f, (a1, a2, a3, a4, a5), t)
#define TAVO_DETAIL_THROWS_7(m, f, a1, a2, a3, a4, a5, a6, t) TAVO_DETAIL_THROWS(m, f, (a1, a2, a3, a4, a5, a6), t)
#define TAVO_DETAIL_THROWS_8(m, f, a1, a2, a3, a4, a5, a6, a7, t)                                                      \
    TAVO_DETAIL_THROWS(m, f, (a1, a2, a3, a4, a5, a6, a7), t)
#define TAVO_DETAIL_THROWS_9(m, f, a1, a2, a3, a4, a5, a6, a7, a8, t)                                                  \
    TAVO_DETAIL_THROWS(m, f, (a1, a2, a3, a4, a5, a6, a7, a8), t)

// A nested try, so that a type the outer handlers also name draws no warning about handler order.
#define TAVO_DETAIL_THROWS(text, fatal, expression, type)                                                              \
    do {                                                                                                               \
        TAVO_DETAIL_SITE(text);                                                                                        \
        bool tavo_threw = false;                                                                                       \
        try {                                                                                                          \
            try {                                                                                                      \
                static_cast<void>(expression);                                                                         \
            } catch (type const&) {                                                                                    \
                tavo_threw = true;                                                                                     \
            }                                                                                                          \
        } catch (...) {                                                                                                \
            tavo_threw = true;                                                                                         \
            ::tavo::detail::threw_other<fatal>(tavo_site);                                                             \
        }                                                                                                              \
        if (!tavo_threw)                                                                                               \
            ::tavo::detail::threw_nothing<fatal>(tavo_site);                                                           \
    } while (false)

#define TAVO_CHECK_THROWS(...)                                                                                         \
    TAVO_DETAIL_CAT(TAVO_DETAIL_THROWS_, TAVO_DETAIL_COUNT(__VA_ARGS__))                                               \
    ("TAVO_CHECK_THROWS(" #__VA_ARGS__ ")", true, __VA_ARGS__)
#define TAVO_EXPECT_THROWS(...)                                                                                        \
    TAVO_DETAIL_CAT(TAVO_DETAIL_THROWS_, TAVO_DETAIL_COUNT(__VA_ARGS__))                                               \
    ("TAVO_EXPECT_THROWS(" #__VA_ARGS__ ")", false, __VA_ARGS__)

#define TAVO_DETAIL_NOTHROW(text, fatal, ...)                                                                          \
    do {                                                                                                               \
        TAVO_DETAIL_SITE(text);                                                                                        \
        try {                                                                                                          \
            static_cast<void>(__VA_ARGS__);                                                                            \
        } catch (...) {                                                                                                \
            ::tavo::detail::threw_other<fatal>(tavo_site);                                                             \
        }                                                                                                              \
    } while (false)

#define TAVO_CHECK_NOTHROW(...) TAVO_DETAIL_NOTHROW("TAVO_CHECK_NOTHROW(" #__VA_ARGS__ ")", true, __VA_ARGS__)
#define TAVO_EXPECT_NOTHROW(...) TAVO_DETAIL_NOTHROW("TAVO_EXPECT_NOTHROW(" #__VA_ARGS__ ")", false, __VA_ARGS__)

// Fails the test at once with the message (a string), recorded like any failed check.
#define TAVO_FAIL(...)                                                                                                 \
    do {                                                                                                               \
        ::tavo::detail::fail_with((__VA_ARGS__), __FILE__, __LINE__);                                                  \
    } while (false)

#endif
