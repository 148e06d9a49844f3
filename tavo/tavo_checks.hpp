// The checks beyond TAVO_CHECK: comparisons that show both values, floating-point closeness,
// parts of texts, exceptions, an unconditional failure, and a soft twin of each that lets the test
// go on. Regular expressions have a header of their own, tavo_matches.hpp.
#ifndef TAVO_TAVO_CHECKS_HPP
#define TAVO_TAVO_CHECKS_HPP

#include <cstddef>
#include <exception>
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include <cxxabi.h>

#include "detail/failed_checks.hpp"
#include "detail/range_difference.hpp"
#include "detail/text_diff.hpp"
#include "tavo_base.hpp"
#include "tavo_compare.hpp"
#include "tavo_demangle.hpp"
#include "tavo_format.hpp"
#include "tavo_require.hpp"

namespace tavo::detail {

// A fatal check records its failure and throws (fail, in tavo_base.hpp); a soft one only records
// it. Whether a check is fatal is an argument rather than a template parameter: one cold function
// per pair of operand types serves both kinds, and the compiler still sees the constant at each
// site. `text` is the check's macro with what it was given, `values` what that came to.
TAVO_COLD inline void report(bool fatal, char const* text, std::string values, char const* file, int line,
                             std::string difference = {})
{
    failure f = failure::of_values(text, std::move(values), file, line);
    f.difference = std::move(difference);
    if (fatal)
        fail(std::move(f));
    failed_checks::add(std::move(f));
}

// "1 vs 2": the parts of what a check's operands came to. Running out of memory here leaves the
// values out, so the failure is still reported, and as a failure.
template <class... Parts>
std::string shown(Parts const&... parts) noexcept
{
    try {
        std::string out;
        (out += ... += parts);
        return out;
    } catch (...) {
        return {};
    }
}

// Two C strings compare by their text, a null one before any other. Volatile characters are no
// text the standard library reads: they compare as pointers.
template <class T>
constexpr bool is_c_string = (std::is_pointer<std::decay_t<T>>::value &&
                              std::is_same<std::remove_const_t<std::remove_pointer_t<std::decay_t<T>>>, char>::value);

template <class T>
std::string_view c_text(T const& v)
{
    if constexpr (std::is_array<T>::value)
        return buffer_text(v);
    else
        return v;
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
int text_order(L const& l, R const& r)
{
    bool const has_l = !is_null(l);
    bool const has_r = !is_null(r);
    if (!has_l || !has_r)
        return int(has_l) - int(has_r);
    return c_text(l).compare(c_text(r));
}

template <class L, class R>
constexpr bool by_order = (is_c_string<L> && is_c_string<R>);

// A text operand of the text checks: its characters, or none at all for a null char const*, which
// (as in the comparisons above) is equal to, contains and matches only another null one.
struct text_operand {
    std::string_view text;
    bool null;
};

template <class T>
text_operand as_text(T const& v)
{
    if constexpr (std::is_array<T>::value) {
        static_assert(std::is_same<std::remove_cv_t<std::remove_extent_t<T>>, char>::value,
                      "a text check takes char texts: std::string, std::string_view, char const*, char arrays");
        return {buffer_text(v), false};
    } else if constexpr (is_c_string<T>) {
        if (v == nullptr)
            return {{}, true};
        return {v, false};
    } else {
        static_assert(std::is_convertible<T const&, std::string_view>::value,
                      "a text check takes char texts: std::string, std::string_view, char const*, char arrays");
        return {v, false};
    }
}

inline bool same_text(text_operand a, text_operand b) { return a.null || b.null ? a.null == b.null : a.text == b.text; }

// Quoted as format_value quotes a text, a null one as nullptr.
inline std::string shown_text(text_operand t) { return t.null ? "nullptr" : quoted(t.text.data(), t.text.size()); }

// Scalars reach the cold path by value, so a check site need not store them to pass their address.
template <class T>
using by_value_if_scalar = std::conditional_t<std::is_scalar<T>::value, std::remove_cv_t<T>, T const&>;

// Sequences of numbers or texts, whose failed equality shows the diff of their elements, one a line.
template <class R>
constexpr bool diffed_by_element = [] {
    if constexpr (holds_bools<R>::value) {
        return false;
    } else {
        using E = std::decay_t<decltype(*std::begin(std::declval<R const&>()))>;
        return std::is_arithmetic<E>::value || std::is_convertible<E const&, std::string_view>::value;
    }
}();

template <class R>
lean_vector<std::string> element_lines(R const& r)
{
    lean_vector<std::string> lines;
    for (auto const& e : r)
        lines.push_back(format_value(e));
    return lines;
}

template <class L, class R>
std::string sequence_diff(char const* text, L const& l, R const& r) noexcept
{
    std::string_view const macro = std::string_view(text).substr(0, std::string_view(text).find('('));
    if constexpr (diffed_by_element<L> && diffed_by_element<R>) {
        if (macro != "TAVO_CHECK_EQUAL" && macro != "TAVO_EXPECT_EQUAL")
            return {};
        try {
            return element_diff(element_lines(l), element_lines(r));
        } catch (...) {
            return {};
        }
    } else {
        return {};
    }
}

// Operands whose equality compares texts, which a failure shows the difference of.
template <class T>
constexpr bool text_like = is_c_string<T> || std::is_convertible<T const&, std::string_view>::value;

template <class L, class R>
TAVO_COLD void compare_failed(char const* text, char const* file, int line, bool fatal, by_value_if_scalar<L> l,
                              by_value_if_scalar<R> r)
{
    if constexpr (text_like<L> && text_like<R>) {
        std::string_view const macro = std::string_view(text).substr(0, std::string_view(text).find('('));
        text_operand const a = as_text(l), b = as_text(r);
        std::string diff;
        std::string const column = a.null || b.null || (macro != "TAVO_CHECK_EQUAL" && macro != "TAVO_EXPECT_EQUAL")
                                       ? std::string()
                                       : text_difference(a.text, b.text, diff);
        report(fatal, text, shown(format_value(l), " vs ", format_value(r), column), file, line, std::move(diff));
    } else if constexpr (differ_by_element<L, R>) {
        report(fatal, text, shown(format_value(l), " vs ", format_value(r), range_difference(l, r)), file, line,
               sequence_diff(text, l, r));
    } else
        report(fatal, text, shown(format_value(l), " vs ", format_value(r)), file, line);
}

template <class E, class A, class D>
TAVO_COLD void close_failed(char const* text, char const* file, int line, bool fatal, by_value_if_scalar<E> expected,
                            by_value_if_scalar<A> actual, D difference)
{
    report(fatal, text,
           shown(format_value(expected), " vs ", format_value(actual), ", difference ", format_value(difference)), file,
           line);
}

template <class E, class A, class D>
TAVO_COLD void fraction_failed(char const* text, char const* file, int line, bool fatal, by_value_if_scalar<E> expected,
                               by_value_if_scalar<A> actual, D difference, D fraction)
{
    report(fatal, text,
           shown(format_value(expected), " vs ", format_value(actual), ", difference ", format_value(difference),
                 ", fraction ", format_value(fraction)),
           file, line);
}

// The type a plain value is formatted as. An integer reads the same as the widest one of its
// signedness, and a wide character as char32_t, so eight formatters show every plain type exactly
// as its own would: every source that includes this compiles the failure path below, since the
// formatting is installed at start-up, and this way ten formatters fewer.
template <class T, bool integer = plain<T>::is_number && !is_char<T>::value>
struct shown_as {
    using type = T;
};
template <class T>
struct shown_as<T, true> {
    using type = std::conditional_t<plain<T>::is_signed, long long, unsigned long long>;
};
template <>
struct shown_as<wchar_t, false> {
    using type = char32_t;
};
template <>
struct shown_as<char16_t, false> {
    using type = char32_t;
};
template <class T>
using shown_as_t = typename shown_as<T>::type;

// A plain value back as the type it had, so it reads exactly as format_value shows that type.
inline std::string plain_text(plain_kind kind, void const* v)
{
    switch (kind) {
// NOLINTBEGIN(bugprone-macro-parentheses): a type, which parentheses would not allow
#define TAVO_DETAIL_FORMAT(name, type, is_signed)                                                                      \
    case plain_kind::name: return format_value(static_cast<shown_as_t<type>>(*static_cast<type const*>(v)));
        TAVO_DETAIL_PLAIN_TYPES(TAVO_DETAIL_FORMAT)
#undef TAVO_DETAIL_FORMAT
        // NOLINTEND(bugprone-macro-parentheses)
    case plain_kind::none: break;
    }
    return "{?}";
}

// The failure of a comparison of plain values, which reach it as their kinds and addresses: the
// same text as for any other operands.
TAVO_COLD inline void plain_failed(char const* text, char const* file, int line, bool fatal, plain_kind lk,
                                   void const* l, plain_kind rk, void const* r)
{
    report(fatal, text, shown(plain_text(lk, l), " vs ", plain_text(rk, r)), file, line);
}

// Numbers, characters, bools and enumerations are compared by tavo_compare.hpp, which the lightest
// sources use too; these take every other operand. Whatever a site costs to compile decides how
// fast a large test source builds, so a site calls a function by its name, with no template
// arguments and no flag to pass.
#define TAVO_DETAIL_CHECK(name, relation, fatal)                                                                       \
    template <class L, class R, unless_plain<L, R> = 0>                                                                \
    inline void name(char const* text, char const* file, int line, L const& l, R const& r)                             \
    {                                                                                                                  \
        TAVO_DETAIL_COUNT_CHECK();                                                                                     \
        if (relation(l, r)) {                                                                                          \
        } else                                                                                                         \
            compare_failed<L, R>(text, file, line, fatal, l, r);                                                       \
    }

// Otherwise the operands' own operators decide, each asked exactly as the check's name says.
// NOLINTBEGIN(bugprone-macro-parentheses): op is an operator, which parentheses would not allow
#define TAVO_DETAIL_RELATION(relation, op, check, expect)                                                              \
    template <class L, class R>                                                                                        \
    bool relation(L const& l, R const& r)                                                                              \
    {                                                                                                                  \
        if constexpr (by_order<L, R>)                                                                                  \
            return text_order(l, r) op 0;                                                                              \
        else                                                                                                           \
            return (l op r) ? true : false;                                                                            \
    }                                                                                                                  \
    TAVO_DETAIL_CHECK(check, relation, true)                                                                           \
    TAVO_DETAIL_CHECK(expect, relation, false)
// NOLINTEND(bugprone-macro-parentheses)

TAVO_DETAIL_RELATION(equal, ==, check_equal, expect_equal)
TAVO_DETAIL_RELATION(not_equal, !=, check_not_equal, expect_not_equal)
TAVO_DETAIL_RELATION(less, <, check_less, expect_less)
TAVO_DETAIL_RELATION(less_equal, <=, check_less_equal, expect_less_equal)
TAVO_DETAIL_RELATION(greater, >, check_greater, expect_greater)
TAVO_DETAIL_RELATION(greater_equal, >=, check_greater_equal, expect_greater_equal)
#undef TAVO_DETAIL_RELATION
#undef TAVO_DETAIL_CHECK

// TAVO_REQUIRE and TAVO_EXPECT on operands of class type (tavo_require.hpp): decided as the value
// checks decide them, and shown as they show them, between the two the relation as written.
template <class Op, class L, class R>
bool relation_holds(overload_rank<1>, Op, L const& l, R const& r)
{
    if constexpr (by_order<L, R>)
        return Op::of_order(text_order(l, r));
    else
        return Op::holds(l, r);
}

// A soft failure is recorded however little memory is left, as TAVO_CHECK's twin always was: out
// of memory for its text, it is counted all the same.
template <bool Fatal>
TAVO_COLD void decided_report(severity<Fatal>, char const* text, std::string values, char const* file,
                              int line) noexcept(!Fatal)
{
    if constexpr (Fatal) {
        fail(failure::of_values(text, std::move(values), file, line));
    } else {
        try {
            failed_checks::add(failure::of_values(text, std::move(values), file, line));
        } catch (...) {
            failed_checks::add(failure{});
        }
    }
}

TAVO_COLD inline void decided_report(bool fatal, char const* text, std::string values, char const* file, int line)
{
    if (fatal)
        decided_report(severity<true>{}, text, std::move(values), file, line);
    else
        decided_report(severity<false>{}, text, std::move(values), file, line);
}

template <bool Fatal, class Op, class L, class R, unless_plain<L, R> = 0>
TAVO_COLD void comparison_failed(overload_rank<1>, severity<Fatal> s, Op, char const* text, char const* file, int line,
                                 L const& l, R const& r) noexcept(!Fatal)
{
    if constexpr (differ_by_element<L, R>)
        decided_report(s, text, shown(format_value(l), " ", Op::text, " ", format_value(r), range_difference(l, r)),
                       file, line);
    else
        decided_report(s, text, shown(format_value(l), " ", Op::text, " ", format_value(r)), file, line);
}

template <bool Fatal, class T, unless_plain<T, T> = 0>
TAVO_COLD void value_failed(overload_rank<1>, severity<Fatal> s, char const* text, char const* file, int line,
                            T const& v) noexcept(!Fatal)
{
    decided_report(s, text, shown(format_value(v)), file, line);
}

// The failure of TAVO_REQUIRE or TAVO_EXPECT on plain values, which reach it as their kinds and
// addresses; the runner installs it.
TAVO_COLD inline void plain_decided_failed(char const* text, char const* file, int line, bool fatal,
                                           char const* relation, plain_kind lk, void const* l, plain_kind rk,
                                           void const* r)
{
    std::string values;
    try {
        values = relation == nullptr ? plain_text(lk, l) : plain_text(lk, l) + ' ' + relation + ' ' + plain_text(rk, r);
    } catch (...) { // NOLINT(bugprone-empty-catch): out of memory, the failure goes without its values
    }
    decided_report(fatal, text, std::move(values), file, line);
}

// An absolute tolerance; equal values pass however small it is, infinities included.
template <class E, class A, class T>
inline void check_close(char const* text, char const* file, int line, bool fatal, E const& expected, A const& actual,
                        T const& tolerance)
{
    TAVO_DETAIL_COUNT_CHECK();
    using F = std::common_type_t<double, E, A, T>;
    F const e = static_cast<F>(expected);
    F const a = static_cast<F>(actual);
    F const d = e < a ? a - e : e - a;
    // Equal infinities, whose difference is NaN, pass on the second test, the exact equality put
    // without the == that -Wfloat-equal flags; it is reached only when the tolerance is not met.
    if (d <= static_cast<F>(tolerance) || (e <= a && a <= e)) {
    } else
        close_failed<E, A>(text, file, line, fatal, expected, actual, d);
}

// A tolerance relative to the larger magnitude, which means the same at any scale and can never be
// met near zero. As under an absolute tolerance, equal values pass, infinities included, an
// infinity is close to no other value, and NaN to none at all; without the bound on the magnitude,
// an infinite one would make the tolerance infinite too.
template <class E, class A, class T>
inline void check_close_fraction(char const* text, char const* file, int line, bool fatal, E const& expected,
                                 A const& actual, T const& fraction)
{
    TAVO_DETAIL_COUNT_CHECK();
    using F = std::common_type_t<double, E, A, T>;
    F const e = static_cast<F>(expected);
    F const a = static_cast<F>(actual);
    F const d = e < a ? a - e : e - a;
    F const ae = e < 0 ? -e : e;
    F const aa = a < 0 ? -a : a;
    F const m = ae < aa ? aa : ae;
    bool const finite = static_cast<long double>(m) <= float_traits::largest(m);
    if ((finite && d <= static_cast<F>(fraction) * m) || (e <= a && a <= e)) {
    } else
        fraction_failed<E, A>(text, file, line, fatal, expected, actual, d, finite ? d / m : d);
}

// A text checked for a part of it. Both texts go to the cold path as views, so every pair of
// operand types shares one failure function.
TAVO_COLD inline void text_failed(char const* text, char const* file, int line, bool fatal, text_operand t,
                                  char const* relation, text_operand part)
{
    report(fatal, text, shown(shown_text(t), relation, shown_text(part)), file, line);
}

inline bool contains(text_operand t, text_operand part)
{
    return t.null || part.null ? t.null == part.null : t.text.find(part.text) != std::string_view::npos;
}

inline bool starts_with(text_operand t, text_operand prefix)
{
    if (t.null || prefix.null)
        return t.null == prefix.null;
    return t.text.size() >= prefix.text.size() && t.text.compare(0, prefix.text.size(), prefix.text) == 0;
}

inline bool ends_with(text_operand t, text_operand suffix)
{
    if (t.null || suffix.null)
        return t.null == suffix.null;
    return t.text.size() >= suffix.text.size() &&
           t.text.compare(t.text.size() - suffix.text.size(), suffix.text.size(), suffix.text) == 0;
}

#define TAVO_DETAIL_TEXT_CHECK(name, relation, words)                                                                  \
    template <class T, class P>                                                                                        \
    inline void name(char const* text, char const* file, int line, bool fatal, T const& t, P const& part)              \
    {                                                                                                                  \
        TAVO_DETAIL_COUNT_CHECK();                                                                                     \
        text_operand const whole = as_text(t);                                                                         \
        text_operand const piece = as_text(part);                                                                      \
        if (relation(whole, piece)) {                                                                                  \
        } else                                                                                                         \
            text_failed(text, file, line, fatal, whole, words, piece);                                                 \
    }
TAVO_DETAIL_TEXT_CHECK(check_contains, contains, " does not contain ")
TAVO_DETAIL_TEXT_CHECK(check_starts_with, starts_with, " does not start with ")
TAVO_DETAIL_TEXT_CHECK(check_ends_with, ends_with, " does not end with ")
#undef TAVO_DETAIL_TEXT_CHECK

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
// test_failure goes on untouched, and a skip inside it skips the test; anything else is this
// check's failure.
TAVO_COLD inline void threw_other(char const* text, char const* file, int line, bool fatal)
{
    try {
        throw;
    } catch (test_failure const&) {
        throw;
    } catch (test_skipped const&) {
        throw;
    } catch (...) {
        report(fatal, text, shown("threw ", current_exception_text()), file, line);
    }
}

TAVO_COLD inline void threw_nothing(char const* text, char const* file, int line, bool fatal)
{
    report(fatal, text, shown("nothing was thrown"), file, line);
}

// As threw_other, naming the type the check wanted, since the site may spell it through an alias.
TAVO_COLD inline void threw_other_than(char const* text, char const* file, int line, bool fatal,
                                       std::type_info const& expected)
{
    try {
        throw;
    } catch (test_failure const&) {
        throw;
    } catch (test_skipped const&) {
        throw;
    } catch (...) {
        std::string wanted;
        try {
            wanted = type_name(expected);
        } catch (...) { // NOLINT(bugprone-empty-catch): out of memory, the rest of the reason still tells
        }
        report(fatal, text, shown("threw ", current_exception_text(), " but expected ", wanted), file, line);
    }
}

TAVO_COLD inline void message_failed(char const* text, char const* file, int line, bool fatal, text_operand what,
                                     text_operand expected)
{
    report(fatal, text, shown("message ", shown_text(what), " is not ", shown_text(expected)), file, line);
}

template <class E, class T>
void check_message(char const* text, char const* file, int line, bool fatal, E const& e, T const& expected)
{
    static_assert(std::is_convertible<decltype(e.what()), char const*>::value,
                  "TAVO_CHECK_THROWS_WITH takes a type whose what() gives its message");
    text_operand const what = as_text(static_cast<char const*>(e.what()));
    text_operand const want = as_text(expected);
    if (same_text(what, want)) {
    } else
        message_failed(text, file, line, fatal, what, want);
}

// A message may come from anywhere; its line ends are escaped so it stays one record line.
[[noreturn]] TAVO_COLD inline void fail_with(std::string_view message, char const* file, int line)
{
    fail(failure::of_message("TAVO_FAIL", one_line(std::string(message)), file != nullptr ? file : "", line));
}

[[noreturn]] inline void fail_with(char const* message, char const* file, int line)
{
    fail_with(std::string_view(message != nullptr ? message : "(null)"), file, line);
}

} // namespace tavo::detail

// The text is stringized in the outermost macro, so it shows the operands as written, not with
// their macros expanded. All macros are variadic: an operand with commas outside parentheses
// needs no extra pair of them. Each expands to a single call, or a single do-while statement.
#define TAVO_DETAIL_AT(text, fatal) text, __FILE__, __LINE__, fatal

#define TAVO_CHECK_CLOSE(...)                                                                                          \
    ::tavo::detail::check_close(TAVO_DETAIL_AT("TAVO_CHECK_CLOSE(" #__VA_ARGS__ ")", true), __VA_ARGS__)
#define TAVO_EXPECT_CLOSE(...)                                                                                         \
    ::tavo::detail::check_close(TAVO_DETAIL_AT("TAVO_EXPECT_CLOSE(" #__VA_ARGS__ ")", false), __VA_ARGS__)

#define TAVO_CHECK_CLOSE_FRACTION(...)                                                                                 \
    ::tavo::detail::check_close_fraction(TAVO_DETAIL_AT("TAVO_CHECK_CLOSE_FRACTION(" #__VA_ARGS__ ")", true),          \
                                         __VA_ARGS__)
#define TAVO_EXPECT_CLOSE_FRACTION(...)                                                                                \
    ::tavo::detail::check_close_fraction(TAVO_DETAIL_AT("TAVO_EXPECT_CLOSE_FRACTION(" #__VA_ARGS__ ")", false),        \
                                         __VA_ARGS__)

#define TAVO_CHECK_CONTAINS(...)                                                                                       \
    ::tavo::detail::check_contains(TAVO_DETAIL_AT("TAVO_CHECK_CONTAINS(" #__VA_ARGS__ ")", true), __VA_ARGS__)
#define TAVO_EXPECT_CONTAINS(...)                                                                                      \
    ::tavo::detail::check_contains(TAVO_DETAIL_AT("TAVO_EXPECT_CONTAINS(" #__VA_ARGS__ ")", false), __VA_ARGS__)
#define TAVO_CHECK_STARTS_WITH(...)                                                                                    \
    ::tavo::detail::check_starts_with(TAVO_DETAIL_AT("TAVO_CHECK_STARTS_WITH(" #__VA_ARGS__ ")", true), __VA_ARGS__)
#define TAVO_EXPECT_STARTS_WITH(...)                                                                                   \
    ::tavo::detail::check_starts_with(TAVO_DETAIL_AT("TAVO_EXPECT_STARTS_WITH(" #__VA_ARGS__ ")", false), __VA_ARGS__)
#define TAVO_CHECK_ENDS_WITH(...)                                                                                      \
    ::tavo::detail::check_ends_with(TAVO_DETAIL_AT("TAVO_CHECK_ENDS_WITH(" #__VA_ARGS__ ")", true), __VA_ARGS__)
#define TAVO_EXPECT_ENDS_WITH(...)                                                                                     \
    ::tavo::detail::check_ends_with(TAVO_DETAIL_AT("TAVO_EXPECT_ENDS_WITH(" #__VA_ARGS__ ")", false), __VA_ARGS__)

// (expression, type): the type is the last argument, so the expression may hold commas; the
// preprocessor splits it wherever it finds one, and these put the pieces back together.
#define TAVO_DETAIL_COUNT(...) TAVO_DETAIL_COUNT_(__VA_ARGS__, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0)
#define TAVO_DETAIL_COUNT_(a1, a2, a3, a4, a5, a6, a7, a8, a9, n, ...) n
#define TAVO_DETAIL_THROWS_2(n, f, s, a1, t) TAVO_DETAIL_THROWS(n, f, s, (a1), t)
#define TAVO_DETAIL_THROWS_3(n, f, s, a1, a2, t) TAVO_DETAIL_THROWS(n, f, s, (a1, a2), t)
#define TAVO_DETAIL_THROWS_4(n, f, s, a1, a2, a3, t) TAVO_DETAIL_THROWS(n, f, s, (a1, a2, a3), t)
#define TAVO_DETAIL_THROWS_5(n, f, s, a1, a2, a3, a4, t) TAVO_DETAIL_THROWS(n, f, s, (a1, a2, a3, a4), t)
#define TAVO_DETAIL_THROWS_6(n, f, s, a1, a2, a3, a4, a5, t) TAVO_DETAIL_THROWS(n, f, s, (a1, a2, a3, a4, a5), t)
#define TAVO_DETAIL_THROWS_7(n, f, s, a1, a2, a3, a4, a5, a6, t)                                                       \
    TAVO_DETAIL_THROWS(n, f, s, (a1, a2, a3, a4, a5, a6), t)
#define TAVO_DETAIL_THROWS_8(n, f, s, a1, a2, a3, a4, a5, a6, a7, t)                                                   \
    TAVO_DETAIL_THROWS(n, f, s, (a1, a2, a3, a4, a5, a6, a7), t)
#define TAVO_DETAIL_THROWS_9(n, f, s, a1, a2, a3, a4, a5, a6, a7, a8, t)                                               \
    TAVO_DETAIL_THROWS(n, f, s, (a1, a2, a3, a4, a5, a6, a7, a8), t)

// A nested try, so that a type the outer handler also takes draws no warning about handler order.
#define TAVO_DETAIL_THROWS(name, fatal, site_text, expression, type)                                                   \
    do {                                                                                                               \
        TAVO_DETAIL_COUNT_CHECK();                                                                                     \
        bool tavo_threw = false;                                                                                       \
        try {                                                                                                          \
            try {                                                                                                      \
                static_cast<void>(expression);                                                                         \
            } catch (type const&) {                                                                                    \
                tavo_threw = true;                                                                                     \
            }                                                                                                          \
        } catch (...) {                                                                                                \
            tavo_threw = true;                                                                                         \
            ::tavo::detail::threw_other(TAVO_DETAIL_AT(name "(" site_text ")", fatal));                                \
        }                                                                                                              \
        if (!tavo_threw)                                                                                               \
            ::tavo::detail::threw_nothing(TAVO_DETAIL_AT(name "(" site_text ")", fatal));                              \
    } while (false)

#define TAVO_CHECK_THROWS(...)                                                                                         \
    TAVO_DETAIL_CAT(TAVO_DETAIL_THROWS_, TAVO_DETAIL_COUNT(__VA_ARGS__))                                               \
    ("TAVO_CHECK_THROWS", true, #__VA_ARGS__, __VA_ARGS__)
#define TAVO_EXPECT_THROWS(...)                                                                                        \
    TAVO_DETAIL_CAT(TAVO_DETAIL_THROWS_, TAVO_DETAIL_COUNT(__VA_ARGS__))                                               \
    ("TAVO_EXPECT_THROWS", false, #__VA_ARGS__, __VA_ARGS__)

// (expression, type, message): as above, with the message after the type.
#define TAVO_DETAIL_WITH_3(n, f, s, a1, t, m) TAVO_DETAIL_THROWS_WITH(n, f, s, (a1), t, m)
#define TAVO_DETAIL_WITH_4(n, f, s, a1, a2, t, m) TAVO_DETAIL_THROWS_WITH(n, f, s, (a1, a2), t, m)
#define TAVO_DETAIL_WITH_5(n, f, s, a1, a2, a3, t, m) TAVO_DETAIL_THROWS_WITH(n, f, s, (a1, a2, a3), t, m)
#define TAVO_DETAIL_WITH_6(n, f, s, a1, a2, a3, a4, t, m) TAVO_DETAIL_THROWS_WITH(n, f, s, (a1, a2, a3, a4), t, m)
#define TAVO_DETAIL_WITH_7(n, f, s, a1, a2, a3, a4, a5, t, m)                                                          \
    TAVO_DETAIL_THROWS_WITH(n, f, s, (a1, a2, a3, a4, a5), t, m)
#define TAVO_DETAIL_WITH_8(n, f, s, a1, a2, a3, a4, a5, a6, t, m)                                                      \
    TAVO_DETAIL_THROWS_WITH(n, f, s, (a1, a2, a3, a4, a5, a6), t, m)
#define TAVO_DETAIL_WITH_9(n, f, s, a1, a2, a3, a4, a5, a6, a7, t, m)                                                  \
    TAVO_DETAIL_THROWS_WITH(n, f, s, (a1, a2, a3, a4, a5, a6, a7), t, m)

// The message is compared in the handler, while the exception lives; a fatal mismatch leaves it as
// a test_failure, which the outer handler lets through.
#define TAVO_DETAIL_THROWS_WITH(name, fatal, site_text, expression, type, message)                                     \
    do {                                                                                                               \
        TAVO_DETAIL_COUNT_CHECK();                                                                                     \
        bool tavo_threw = false;                                                                                       \
        try {                                                                                                          \
            try {                                                                                                      \
                static_cast<void>(expression);                                                                         \
            } catch (type const& tavo_thrown) {                                                                        \
                tavo_threw = true;                                                                                     \
                ::tavo::detail::check_message(TAVO_DETAIL_AT(name "(" site_text ")", fatal), tavo_thrown, message);    \
            }                                                                                                          \
        } catch (...) {                                                                                                \
            tavo_threw = true;                                                                                         \
            ::tavo::detail::threw_other_than(TAVO_DETAIL_AT(name "(" site_text ")", fatal), typeid(type));             \
        }                                                                                                              \
        if (!tavo_threw)                                                                                               \
            ::tavo::detail::threw_nothing(TAVO_DETAIL_AT(name "(" site_text ")", fatal));                              \
    } while (false)

#define TAVO_CHECK_THROWS_WITH(...)                                                                                    \
    TAVO_DETAIL_CAT(TAVO_DETAIL_WITH_, TAVO_DETAIL_COUNT(__VA_ARGS__))                                                 \
    ("TAVO_CHECK_THROWS_WITH", true, #__VA_ARGS__, __VA_ARGS__)
#define TAVO_EXPECT_THROWS_WITH(...)                                                                                   \
    TAVO_DETAIL_CAT(TAVO_DETAIL_WITH_, TAVO_DETAIL_COUNT(__VA_ARGS__))                                                 \
    ("TAVO_EXPECT_THROWS_WITH", false, #__VA_ARGS__, __VA_ARGS__)

// Anything at all, except a failed check inside the expression, which stays that check's failure,
// and a skip, which skips the test.
#define TAVO_DETAIL_THROWS_ANY(text, fatal, ...)                                                                       \
    do {                                                                                                               \
        TAVO_DETAIL_COUNT_CHECK();                                                                                     \
        bool tavo_threw = false;                                                                                       \
        try {                                                                                                          \
            static_cast<void>(__VA_ARGS__);                                                                            \
        } catch (::tavo::test_failure const&) {                                                                        \
            throw;                                                                                                     \
        } catch (::tavo::detail::test_skipped const&) {                                                                \
            throw;                                                                                                     \
        } catch (...) {                                                                                                \
            tavo_threw = true;                                                                                         \
        }                                                                                                              \
        if (!tavo_threw)                                                                                               \
            ::tavo::detail::threw_nothing(TAVO_DETAIL_AT(text, fatal));                                                \
    } while (false)

#define TAVO_CHECK_THROWS_ANY(...) TAVO_DETAIL_THROWS_ANY("TAVO_CHECK_THROWS_ANY(" #__VA_ARGS__ ")", true, __VA_ARGS__)
#define TAVO_EXPECT_THROWS_ANY(...)                                                                                    \
    TAVO_DETAIL_THROWS_ANY("TAVO_EXPECT_THROWS_ANY(" #__VA_ARGS__ ")", false, __VA_ARGS__)

#define TAVO_DETAIL_NOTHROW(text, fatal, ...)                                                                          \
    do {                                                                                                               \
        TAVO_DETAIL_COUNT_CHECK();                                                                                     \
        try {                                                                                                          \
            static_cast<void>(__VA_ARGS__);                                                                            \
        } catch (...) {                                                                                                \
            ::tavo::detail::threw_other(TAVO_DETAIL_AT(text, fatal));                                                  \
        }                                                                                                              \
    } while (false)

#define TAVO_CHECK_NOTHROW(...) TAVO_DETAIL_NOTHROW("TAVO_CHECK_NOTHROW(" #__VA_ARGS__ ")", true, __VA_ARGS__)
#define TAVO_EXPECT_NOTHROW(...) TAVO_DETAIL_NOTHROW("TAVO_EXPECT_NOTHROW(" #__VA_ARGS__ ")", false, __VA_ARGS__)

// Fails the test at once with the message (a string), recorded like any failed check.
#define TAVO_FAIL(...) ::tavo::detail::fail_with((__VA_ARGS__), __FILE__, __LINE__)

#endif
