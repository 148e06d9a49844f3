// TAVO_REQUIRE (ends the test) and TAVO_EXPECT (goes on): a condition written as C++ that shows
// its values when it fails. `a OP b`, OP one of == != < <= > >=, shows both operands
// (`TAVO_REQUIRE(twice(a) == 7): 6 == 7`); any other expression shows its value
// (`TAVO_REQUIRE(s.empty()): false`). Like tavo_compare.hpp it includes no standard header: plain
// values are formatted by the runner's source, and operands of class type take tavo_checks.hpp,
// which formats them.
#ifndef TAVO_TAVO_REQUIRE_HPP
#define TAVO_TAVO_REQUIRE_HPP

#include "detail/check_core.hpp"
#include "tavo_compare.hpp"

namespace tavo::detail {

// Overloads ranked so that the formatting of class operands in tavo_checks.hpp wins where it is
// included, and a readable error stands in for it where it is not.
template <int N>
struct overload_rank : overload_rank<N - 1> {
};
template <>
struct overload_rank<0> {
};

template <class T>
constexpr bool unsupported = false;

// The type of an expression, in decltype only: std::declval without <utility>.
template <class T>
T declared();

// An operand is held until the check is decided, within the full expression that the check is:
// plain values as copies, which keep them out of memory on the passing path, anything else by
// reference, which neither copies it nor needs it copyable.
template <class T, bool = are_plain<T, T>>
struct held {
    using type = T const&;
};
template <class T>
struct held<T, true> {
    using type = typename bare<T>::type;
};
template <class T>
using held_t = typename held<T>::type;

// The left operand, or the whole expression when it holds no comparison. Its explicit conversion
// lets `&&`, `||` and `?:` apply as written, short-circuits included; their result is then checked
// as a value.
template <class T>
struct operand {
    T value;
    explicit operator bool() const { return value ? true : false; }
};

struct decomposer {};

template <class T>
operand<held_t<T>> operator<=(decomposer, T const& v)
{
    return {v};
}

// The six relations. Each decides as the value checks do, so TAVO_REQUIRE(a == b) passes exactly
// when TAVO_CHECK_EQUAL(a, b) does: two integers by value whatever their signedness (and with no
// sign-compare warning for `v.size() == 3`, which the compiler would flag inside this header),
// two C strings by their text.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wfloat-equal"
#endif
// NOLINTBEGIN(bugprone-macro-parentheses): op is an operator, which parentheses would not allow
#define TAVO_DETAIL_RELATION_TAG(tag, op)                                                                              \
    struct tag {                                                                                                       \
        static constexpr char const* text = #op;                                                                       \
        template <class L, class R>                                                                                    \
        static bool holds(L const& l, R const& r)                                                                      \
        {                                                                                                              \
            return (l op r) ? true : false;                                                                            \
        }                                                                                                              \
        static constexpr bool of_order(int order) { return order op 0; }                                               \
    };
TAVO_DETAIL_RELATION_TAG(is_equal, ==)
TAVO_DETAIL_RELATION_TAG(is_not_equal, !=)
TAVO_DETAIL_RELATION_TAG(is_less, <)
TAVO_DETAIL_RELATION_TAG(is_less_equal, <=)
TAVO_DETAIL_RELATION_TAG(is_greater, >)
TAVO_DETAIL_RELATION_TAG(is_greater_equal, >=)
#undef TAVO_DETAIL_RELATION_TAG
// NOLINTEND(bugprone-macro-parentheses)
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

template <class Op, class L, class R>
bool relation_holds(overload_rank<0>, Op, L const&, R const&)
{
    static_assert(unsupported<L>, "TAVO_REQUIRE and TAVO_EXPECT on values of class type (strings, containers, "
                                  "pointers) need #include <tavo/tavo_checks.hpp>, which compares and shows them");
    return false;
}

// Of two integers of different signedness, a negative one is below the other; otherwise both
// compare as the widest unsigned type.
template <class Op, class L, class R>
bool decide(L const& l, R const& r)
{
    if constexpr (!are_plain<L, R>) {
        return relation_holds(overload_rank<1>{}, Op{}, l, r);
    } else if constexpr (mixed_signs<L, R>) {
        if constexpr (plain<L>::is_signed) {
            if (l < 0)
                return Op::of_order(-1);
        } else {
            if (r < 0)
                return Op::of_order(1);
        }
        return Op::holds(static_cast<unsigned long long>(l), static_cast<unsigned long long>(r));
    } else {
        return Op::holds(l, r);
    }
}

// Both operands and what the relation came to, decided where the expression is evaluated.
template <class L, class R, class Op>
struct comparison {
    L l;
    R r;
    bool holds;
    explicit operator bool() const { return holds; }
};

// NOLINTBEGIN(bugprone-macro-parentheses): op is an operator, which parentheses would not allow
#define TAVO_DETAIL_DECOMPOSE(op, tag)                                                                                 \
    template <class L, class R>                                                                                        \
    comparison<L, held_t<R>, tag> operator op(operand<L> const& l, R const& r)                                         \
    {                                                                                                                  \
        comparison<L, held_t<R>, tag> c{l.value, r, false};                                                            \
        c.holds = decide<tag>(c.l, c.r);                                                                               \
        return c;                                                                                                      \
    }                                                                                                                  \
    template <class L, class R, class Op, class X>                                                                     \
    void operator op(comparison<L, R, Op> const&, X const&)                                                            \
    {                                                                                                                  \
        static_assert(unsupported<X>, "a comparison chained to another (a < b < c) or mixed with & | ^ after it "      \
                                      "is no check: put the part that is meant first in parentheses");                 \
    }
TAVO_DETAIL_DECOMPOSE(==, is_equal)
TAVO_DETAIL_DECOMPOSE(!=, is_not_equal)
TAVO_DETAIL_DECOMPOSE(<, is_less)
TAVO_DETAIL_DECOMPOSE(<=, is_less_equal)
TAVO_DETAIL_DECOMPOSE(>, is_greater)
TAVO_DETAIL_DECOMPOSE(>=, is_greater_equal)
#undef TAVO_DETAIL_DECOMPOSE

// `flags & mask` and its kin bind looser than a comparison, so they reach the left operand whole;
// their result is the value checked.
#define TAVO_DETAIL_BITWISE(op)                                                                                        \
    template <class L, class R>                                                                                        \
    operand<typename bare<decltype(declared<L const&>() op declared<R const&>())>::type> operator op(                  \
        operand<L> const& l, R const& r)                                                                               \
    {                                                                                                                  \
        return {l.value op r};                                                                                         \
    }                                                                                                                  \
    template <class L, class R, class Op, class X>                                                                     \
    void operator op(comparison<L, R, Op> const&, X const&)                                                            \
    {                                                                                                                  \
        static_assert(unsupported<X>, "a comparison chained to another (a < b < c) or mixed with & | ^ after it "      \
                                      "is no check: put the part that is meant first in parentheses");                 \
    }
TAVO_DETAIL_BITWISE(&)
TAVO_DETAIL_BITWISE(|)
TAVO_DETAIL_BITWISE(^)
#undef TAVO_DETAIL_BITWISE
// NOLINTEND(bugprone-macro-parentheses)

// Set by the runner, with the formatting of tavo_checks.hpp: records the failure of `text`, whose
// values are two plain ones and their relation, or one alone when `relation` is null, and throws
// it when the check is fatal.
using decided_failure_handler = void (*)(char const* text, char const* file, int line, bool fatal, char const* relation,
                                         plain_kind lk, void const* l, plain_kind rk, void const* r);
inline decided_failure_handler on_decided_failed = nullptr;

// Whether a failure ends the test, as a type: a soft check's failure path is noexcept, so that
// TAVO_EXPECT serves in a destructor as TAVO_CHECK's soft twin always did.
template <bool Fatal>
struct severity {
};

// A soft check in a program with neither the runner nor the failure record has nowhere to keep its
// failure: it ends the program, as a fatal one does there, naming the reason. Its soft path is
// noexcept, so the throw ends the program at once.
inline check_failure_handler const kept_nowhere = &check_failed;

template <bool Fatal>
TAVO_COLD void decided_failed(char const* text, char const* file, int line, char const* relation, plain_kind lk,
                              void const* l, plain_kind rk, void const* r) noexcept(!Fatal)
{
    if (on_decided_failed != nullptr)
        return on_decided_failed(text, file, line, Fatal, relation, lk, l, rk, r);
    // A program with no runner has nothing to format the values with, as in tavo_compare.hpp;
    // with no failure record either, the check ends the program, a soft one too.
    if constexpr (Fatal) {
        check_failed(text, file, line);
    } else {
        if (on_soft_check_failed != nullptr)
            return on_soft_check_failed(text, file, line);
        kept_nowhere(text, file, line);
    }
}

// Plain operands go by value, so a site stores nothing on its passing path.
template <bool Fatal, class Op, class L, class R, if_plain<L, R> = 0>
TAVO_COLD void comparison_failed(overload_rank<1>, severity<Fatal>, Op, char const* text, char const* file, int line,
                                 L l, R r) noexcept(!Fatal)
{
    auto const lv = static_cast<typename plain<L>::type>(l);
    auto const rv = static_cast<typename plain<R>::type>(r);
    decided_failed<Fatal>(text, file, line, Op::text, plain<L>::kind, &lv, plain<R>::kind, &rv);
}

template <bool Fatal, class T, if_plain<T, T> = 0>
TAVO_COLD void value_failed(overload_rank<1>, severity<Fatal>, char const* text, char const* file, int line,
                            T const& v) noexcept(!Fatal)
{
    auto const value = static_cast<typename plain<typename bare<T>::type>::type>(v);
    decided_failed<Fatal>(text, file, line, nullptr, plain<typename bare<T>::type>::kind, &value, plain_kind::none,
                          nullptr);
}

template <bool Fatal, class Op, class L, class R>
void comparison_failed(overload_rank<0>, severity<Fatal>, Op, char const*, char const*, int, L const&, R const&)
{
    static_assert(unsupported<L>, "TAVO_REQUIRE and TAVO_EXPECT on values of class type (strings, containers, "
                                  "pointers) need #include <tavo/tavo_checks.hpp>, which compares and shows them");
}

template <bool Fatal, class T>
void value_failed(overload_rank<0>, severity<Fatal>, char const*, char const*, int, T const&)
{
    static_assert(unsupported<T>, "TAVO_REQUIRE and TAVO_EXPECT on values of class type (strings, containers, "
                                  "pointers) need #include <tavo/tavo_checks.hpp>, which shows them");
}

// A fatal check's failure does not return (it throws, or the program ends), and says so: the
// compiler then keeps nothing of the test's state in memory for a path that goes on.
template <class Op, class L, class R>
[[noreturn]] TAVO_COLD void comparison_failed_fatal(Op, char const* text, char const* file, int line, L const& l,
                                                    R const& r)
{
    comparison_failed(overload_rank<1>{}, severity<true>{}, Op{}, text, file, line, l, r);
    check_failed(text, file, line);
}
template <class T>
[[noreturn]] TAVO_COLD void value_failed_fatal(char const* text, char const* file, int line, T const& v)
{
    value_failed(overload_rank<1>{}, severity<true>{}, text, file, line, v);
    check_failed(text, file, line);
}

// One compare and one branch on the passing path; the failure, its formatting included, is out of
// line. A site calls a function by its name, with no flag to pass, which keeps a large source of
// checks quick to compile.
#define TAVO_DETAIL_DECIDED(name, fatal, wanted)                                                                       \
    template <class L, class R, class Op>                                                                              \
    inline void name(char const* text, char const* file, int line, comparison<L, R, Op> const& c)                      \
    {                                                                                                                  \
        TAVO_DETAIL_COUNT_CHECK();                                                                                     \
        if (c.holds == (wanted)) {                                                                                     \
        } else if constexpr (fatal)                                                                                    \
            comparison_failed_fatal(Op{}, text, file, line, c.l, c.r);                                                 \
        else                                                                                                           \
            comparison_failed(overload_rank<1>{}, severity<fatal>{}, Op{}, text, file, line, c.l, c.r);                \
    }                                                                                                                  \
    template <class T>                                                                                                 \
    inline void name(char const* text, char const* file, int line, operand<T> const& o)                                \
    {                                                                                                                  \
        TAVO_DETAIL_COUNT_CHECK();                                                                                     \
        if (static_cast<bool>(o.value) == (wanted)) {                                                                  \
        } else if constexpr (fatal)                                                                                    \
            value_failed_fatal(text, file, line, o.value);                                                             \
        else                                                                                                           \
            value_failed(overload_rank<1>{}, severity<fatal>{}, text, file, line, o.value);                            \
    }                                                                                                                  \
    template <class T>                                                                                                 \
    inline void name(char const* text, char const* file, int line, T const& v)                                         \
    {                                                                                                                  \
        TAVO_DETAIL_COUNT_CHECK();                                                                                     \
        if (static_cast<bool>(v) == (wanted)) {                                                                        \
        } else if constexpr (fatal)                                                                                    \
            value_failed_fatal(text, file, line, v);                                                                   \
        else                                                                                                           \
            value_failed(overload_rank<1>{}, severity<fatal>{}, text, file, line, v);                                  \
    }
TAVO_DETAIL_DECIDED(require_decided, true, true)
TAVO_DETAIL_DECIDED(expect_decided, false, true)
TAVO_DETAIL_DECIDED(require_false_decided, true, false)
TAVO_DETAIL_DECIDED(expect_false_decided, false, false)
#undef TAVO_DETAIL_DECIDED

} // namespace tavo::detail

// `decomposer() <= expression` takes the expression's leftmost operand first, as every operator
// that can follow binds looser than `<=` or as tight; GCC would suggest parentheses there, about
// tavo's own line, which the user cannot act on.
#if defined(__GNUC__) && !defined(__clang__)
#define TAVO_DETAIL_DECOMPOSE_BEGIN _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wparentheses\"")
#define TAVO_DETAIL_DECOMPOSE_END _Pragma("GCC diagnostic pop")
#else
#define TAVO_DETAIL_DECOMPOSE_BEGIN
#define TAVO_DETAIL_DECOMPOSE_END
#endif

// The text is stringized in the outermost macro, so it shows the condition as written. Variadic:
// a condition with commas outside parentheses needs no extra pair of them. The condition is
// evaluated once, and its values formatted only when it fails.
#define TAVO_DETAIL_DECIDE(check, text, ...)                                                                           \
    do {                                                                                                               \
        TAVO_DETAIL_DECOMPOSE_BEGIN                                                                                    \
        ::tavo::detail::check(text, __FILE__, __LINE__, (::tavo::detail::decomposer() <= __VA_ARGS__));                \
        TAVO_DETAIL_DECOMPOSE_END                                                                                      \
    } while (false)

#define TAVO_REQUIRE(...) TAVO_DETAIL_DECIDE(require_decided, "TAVO_REQUIRE(" #__VA_ARGS__ ")", __VA_ARGS__)
#define TAVO_EXPECT(...) TAVO_DETAIL_DECIDE(expect_decided, "TAVO_EXPECT(" #__VA_ARGS__ ")", __VA_ARGS__)
// The condition must be false: GoogleTest's EXPECT_FALSE, with the values of what came true.
#define TAVO_CHECK_FALSE(...)                                                                                          \
    TAVO_DETAIL_DECIDE(require_false_decided, "TAVO_CHECK_FALSE(" #__VA_ARGS__ ")", __VA_ARGS__)
#define TAVO_EXPECT_FALSE(...)                                                                                         \
    TAVO_DETAIL_DECIDE(expect_false_decided, "TAVO_EXPECT_FALSE(" #__VA_ARGS__ ")", __VA_ARGS__)

#endif
