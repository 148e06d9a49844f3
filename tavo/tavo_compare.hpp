// Comparisons of two numbers (or characters, bools, enumerations) that show both values when they
// fail, with no standard header at all: what a source that only defines tests needs of them.
#ifndef TAVO_TAVO_COMPARE_HPP
#define TAVO_TAVO_COMPARE_HPP

#include "detail/check_core.hpp"

namespace tavo::detail {

// Every plain type, once: the list names the kinds, tells them apart at a check site and, where
// the failure is formatted, turns a kind back into its type.
#define TAVO_DETAIL_PLAIN_TYPES(X)                                                                                     \
    X(boolean, bool, false)                                                                                            \
    X(plain_char, char, (char(-1) < 0))                                                                                \
    X(signed_char, signed char, true)                                                                                  \
    X(unsigned_char, unsigned char, false)                                                                             \
    X(wide_char, wchar_t, (wchar_t(-1) < 0))                                                                           \
    X(char16, char16_t, false)                                                                                         \
    X(char32, char32_t, false)                                                                                         \
    X(short_int, short, true)                                                                                          \
    X(unsigned_short, unsigned short, false)                                                                           \
    X(int_, int, true)                                                                                                 \
    X(unsigned_int, unsigned int, false)                                                                               \
    X(long_int, long, true)                                                                                            \
    X(unsigned_long, unsigned long, false)                                                                             \
    X(long_long, long long, true)                                                                                      \
    X(unsigned_long_long, unsigned long long, false)                                                                   \
    X(float_, float, true)                                                                                             \
    X(double_, double, true)                                                                                           \
    X(long_double, long double, true)

enum class plain_kind : unsigned char {
    none, // not a plain type
#define TAVO_DETAIL_KIND(kind, type, is_signed) kind,
    TAVO_DETAIL_PLAIN_TYPES(TAVO_DETAIL_KIND)
#undef TAVO_DETAIL_KIND
};

// A plain type as it travels to the cold path: an enumeration goes as its underlying number,
// promoted as `+` promotes it, which is how it is shown.
template <class T, bool = __is_enum(T)>
struct plain {
    static constexpr plain_kind kind = plain_kind::none;
};
template <class T>
struct plain<T, true> : plain<decltype(+static_cast<__underlying_type(T)>(T()))> {
    static constexpr bool is_number = false;
    using type = decltype(+static_cast<__underlying_type(T)>(T()));
};
#define TAVO_DETAIL_KIND(name, T, signed_)                                                                             \
    template <>                                                                                                        \
    struct plain<T, false> {                                                                                           \
        static constexpr plain_kind kind = plain_kind::name;                                                           \
        static constexpr bool is_signed = signed_;                                                                     \
        static constexpr bool is_number =                                                                              \
            plain_kind::name != plain_kind::boolean && plain_kind::name != plain_kind::float_ &&                       \
            plain_kind::name != plain_kind::double_ && plain_kind::name != plain_kind::long_double;                    \
        using type = T;                                                                                                \
    };
TAVO_DETAIL_PLAIN_TYPES(TAVO_DETAIL_KIND)
#undef TAVO_DETAIL_KIND

// The type without const and volatile, as a by-value parameter deduces it: a volatile int is
// plain too, or both overloads of a check would take it.
template <class T>
struct bare {
    using type = T;
};
template <class T>
struct bare<T const> {
    using type = T;
};
template <class T>
struct bare<T volatile> {
    using type = T;
};
template <class T>
struct bare<T const volatile> {
    using type = T;
};

template <class L, class R>
constexpr bool are_plain = (plain<typename bare<L>::type>::kind != plain_kind::none) &&
                           (plain<typename bare<R>::type>::kind != plain_kind::none);

template <bool B>
struct enable_if {
};
template <>
struct enable_if<true> {
    using type = int;
};
template <class L, class R>
using if_plain = typename enable_if<are_plain<L, R>>::type;
template <class L, class R>
using unless_plain = typename enable_if<!are_plain<L, R>>::type;

// Set by the runner, with the formatting of tavo_checks.hpp: records the failure of `text` with
// both values, and throws it when the check is fatal.
using compare_failure_handler = void (*)(char const* text, char const* file, int line, bool fatal, plain_kind lk,
                                         void const* l, plain_kind rk, void const* r);
inline compare_failure_handler on_compare_failed = nullptr;

template <class L, class R>
TAVO_COLD void plain_compare_failed(char const* text, char const* file, int line, bool fatal, L l, R r)
{
    auto const lv = static_cast<typename plain<L>::type>(l);
    auto const rv = static_cast<typename plain<R>::type>(r);
    if (on_compare_failed != nullptr)
        return on_compare_failed(text, file, line, fatal, plain<L>::kind, &lv, plain<R>::kind, &rv);
    // A program with no runner has nothing to format the values with: the check's text alone, as
    // TAVO_CHECK and TAVO_EXPECT report it, where the failure record is known at all.
    if (!fatal && on_soft_check_failed != nullptr)
        return on_soft_check_failed(text, file, line);
    check_failed(text, file, line);
}

// The fatal path does not return: the handler throws the failure it records (and, should it ever
// return, the check's text alone ends the test). Knowing that, the compiler keeps nothing of the
// test's state in memory for a path that goes on, and a passing check stays a compare and a branch.
template <class L, class R>
[[noreturn]] TAVO_COLD void plain_compare_failed_fatal(char const* text, char const* file, int line, L l, R r)
{
    plain_compare_failed(text, file, line, true, l, r);
    check_failed(text, file, line);
}

// Two integers of different signedness compare by their values, so -1 is less than 0u: both are
// widened once the signed one is known not to be negative. <0, 0 or >0 as l is less, equal, greater.
template <class L, class R>
constexpr bool mixed_signs = (plain<L>::is_number && plain<R>::is_number) &&
                             (plain<L>::is_signed != plain<R>::is_signed);

template <class L, class R>
constexpr int mixed_order(L l, R r)
{
    if constexpr (plain<L>::is_signed) {
        if (l < 0)
            return -1;
    } else {
        if (r < 0)
            return 1;
    }
    auto const a = static_cast<unsigned long long>(l);
    auto const b = static_cast<unsigned long long>(r);
    return a < b ? -1 : b < a ? 1 : 0;
}

// One comparison and a branch on the passing path; numbers go by value, which spares every site
// the temporaries that binding them to references takes.
// NOLINTBEGIN(bugprone-macro-parentheses): op is an operator, which parentheses would not allow
#define TAVO_DETAIL_PLAIN_CHECK(name, op, fatal)                                                                       \
    template <class L, class R, if_plain<L, R> = 0>                                                                    \
    inline void name(char const* text, char const* file, int line, L l, R r)                                           \
    {                                                                                                                  \
        TAVO_DETAIL_COUNT_CHECK();                                                                                     \
        bool holds;                                                                                                    \
        if constexpr (mixed_signs<L, R>)                                                                               \
            holds = mixed_order(l, r) op 0;                                                                            \
        else                                                                                                           \
            holds = (l op r) ? true : false;                                                                           \
        if (holds) {                                                                                                   \
        } else if constexpr (fatal)                                                                                    \
            plain_compare_failed_fatal(text, file, line, l, r);                                                        \
        else                                                                                                           \
            plain_compare_failed(text, file, line, false, l, r);                                                       \
    }
#define TAVO_DETAIL_PLAIN_RELATION(op, check, expect)                                                                  \
    TAVO_DETAIL_PLAIN_CHECK(check, op, true)                                                                           \
    TAVO_DETAIL_PLAIN_CHECK(expect, op, false)
// NOLINTEND(bugprone-macro-parentheses)

// Equality of floating values is exact because the test asked for exactly that; -Wfloat-equal
// would flag it here, in tavo's line, where the user cannot act on it, so it is silenced for these
// two. Any other spelling of == costs a second comparison on the passing path.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wfloat-equal"
#endif
TAVO_DETAIL_PLAIN_RELATION(==, check_equal, expect_equal)
TAVO_DETAIL_PLAIN_RELATION(!=, check_not_equal, expect_not_equal)
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
TAVO_DETAIL_PLAIN_RELATION(<, check_less, expect_less)
TAVO_DETAIL_PLAIN_RELATION(<=, check_less_equal, expect_less_equal)
TAVO_DETAIL_PLAIN_RELATION(>, check_greater, expect_greater)
TAVO_DETAIL_PLAIN_RELATION(>=, check_greater_equal, expect_greater_equal)
#undef TAVO_DETAIL_PLAIN_RELATION
#undef TAVO_DETAIL_PLAIN_CHECK

} // namespace tavo::detail

// The text is stringized in the outermost macro, so it shows the operands as written, not with
// their macros expanded. Variadic: an operand with commas outside parentheses needs no extra pair
// of them. Each expands to a single call. Operands of class type (strings, containers) take
// tavo_checks.hpp, which formats them.
#define TAVO_DETAIL_HERE(text) text, __FILE__, __LINE__

#define TAVO_CHECK_EQUAL(...)                                                                                          \
    ::tavo::detail::check_equal(TAVO_DETAIL_HERE("TAVO_CHECK_EQUAL(" #__VA_ARGS__ ")"), __VA_ARGS__)
#define TAVO_CHECK_NOT_EQUAL(...)                                                                                      \
    ::tavo::detail::check_not_equal(TAVO_DETAIL_HERE("TAVO_CHECK_NOT_EQUAL(" #__VA_ARGS__ ")"), __VA_ARGS__)
#define TAVO_CHECK_LESS(...)                                                                                           \
    ::tavo::detail::check_less(TAVO_DETAIL_HERE("TAVO_CHECK_LESS(" #__VA_ARGS__ ")"), __VA_ARGS__)
#define TAVO_CHECK_LESS_EQUAL(...)                                                                                     \
    ::tavo::detail::check_less_equal(TAVO_DETAIL_HERE("TAVO_CHECK_LESS_EQUAL(" #__VA_ARGS__ ")"), __VA_ARGS__)
#define TAVO_CHECK_GREATER(...)                                                                                        \
    ::tavo::detail::check_greater(TAVO_DETAIL_HERE("TAVO_CHECK_GREATER(" #__VA_ARGS__ ")"), __VA_ARGS__)
#define TAVO_CHECK_GREATER_EQUAL(...)                                                                                  \
    ::tavo::detail::check_greater_equal(TAVO_DETAIL_HERE("TAVO_CHECK_GREATER_EQUAL(" #__VA_ARGS__ ")"), __VA_ARGS__)

#define TAVO_EXPECT_EQUAL(...)                                                                                         \
    ::tavo::detail::expect_equal(TAVO_DETAIL_HERE("TAVO_EXPECT_EQUAL(" #__VA_ARGS__ ")"), __VA_ARGS__)
#define TAVO_EXPECT_NOT_EQUAL(...)                                                                                     \
    ::tavo::detail::expect_not_equal(TAVO_DETAIL_HERE("TAVO_EXPECT_NOT_EQUAL(" #__VA_ARGS__ ")"), __VA_ARGS__)
#define TAVO_EXPECT_LESS(...)                                                                                          \
    ::tavo::detail::expect_less(TAVO_DETAIL_HERE("TAVO_EXPECT_LESS(" #__VA_ARGS__ ")"), __VA_ARGS__)
#define TAVO_EXPECT_LESS_EQUAL(...)                                                                                    \
    ::tavo::detail::expect_less_equal(TAVO_DETAIL_HERE("TAVO_EXPECT_LESS_EQUAL(" #__VA_ARGS__ ")"), __VA_ARGS__)
#define TAVO_EXPECT_GREATER(...)                                                                                       \
    ::tavo::detail::expect_greater(TAVO_DETAIL_HERE("TAVO_EXPECT_GREATER(" #__VA_ARGS__ ")"), __VA_ARGS__)
#define TAVO_EXPECT_GREATER_EQUAL(...)                                                                                 \
    ::tavo::detail::expect_greater_equal(TAVO_DETAIL_HERE("TAVO_EXPECT_GREATER_EQUAL(" #__VA_ARGS__ ")"), __VA_ARGS__)

#endif
