// Matchers: a value checked against a description of what it should be, TAVO_CHECK_THAT(value,
// matcher) and its soft twin TAVO_EXPECT_THAT, and TAVO_CHECK_THROWS_MATCHING(expr, type,
// matcher), which checks an exception's what(). A matcher is any small class with
//     bool match(T const& value) const;   // for the types it takes, often a template
//     std::string describe() const;       // "contains \"world\""
// and tavo's own compose with &&, || and !. A failure shows the value and the matcher's words:
//     "hello world" does not satisfy: contains "world" and not ends_with "world"
// tavo::matches(regex) is in tavo_matches.hpp, so that only the sources that use it pay for <regex>.
#ifndef TAVO_TAVO_MATCHERS_HPP
#define TAVO_TAVO_MATCHERS_HPP

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "tavo_checks.hpp"
#include "tavo_format.hpp"

namespace tavo {

// Every matcher of tavo's derives from it, which puts &&, || and ! below in reach of any
// expression that holds one of them. Two matchers of your own compose directly when one of them
// derives from it too; it holds nothing.
struct matcher_base {};

namespace detail {

template <class M, class = void>
struct is_matcher : std::false_type {
};
template <class M>
struct is_matcher<M, std::void_t<decltype(std::string(std::declval<M const&>().describe()))>> : std::true_type {
};

template <class A, class B>
using if_matchers = std::enable_if_t<is_matcher<A>::value && is_matcher<B>::value, int>;

// How tightly a matcher's description binds, so that a composed one reads unambiguously with the
// fewest parentheses: "a or b and c" is a or (b and c), "not (a or b)".
enum class binding : char { either = 0, both = 1, negated = 2, alone = 3 };

template <class M>
struct binding_of : std::integral_constant<binding, binding::alone> {
};

template <class M>
std::string described(M const& m, binding context)
{
    std::string const words = m.describe();
    return binding_of<M>::value < context ? '(' + words + ')' : words;
}

template <class A, class B>
struct both_matcher : matcher_base {
    A a;
    B b;
    template <class T>
    bool match(T const& v) const
    {
        return a.match(v) && b.match(v);
    }
    std::string describe() const { return described(a, binding::both) + " and " + described(b, binding::both); }
};

template <class A, class B>
struct either_matcher : matcher_base {
    A a;
    B b;
    template <class T>
    bool match(T const& v) const
    {
        return a.match(v) || b.match(v);
    }
    std::string describe() const { return described(a, binding::either) + " or " + described(b, binding::either); }
};

template <class M>
struct negated_matcher : matcher_base {
    M m;
    template <class T>
    bool match(T const& v) const
    {
        return !m.match(v);
    }
    std::string describe() const { return "not " + described(m, binding::negated); }
};

template <class A, class B>
struct binding_of<both_matcher<A, B>> : std::integral_constant<binding, binding::both> {
};
template <class A, class B>
struct binding_of<either_matcher<A, B>> : std::integral_constant<binding, binding::either> {
};
template <class M>
struct binding_of<negated_matcher<M>> : std::integral_constant<binding, binding::negated> {
};

// A text of char: std::string, std::string_view, char const*, a char array.
template <class T>
constexpr bool is_char_text = std::is_convertible<T const&, std::string_view>::value || is_c_string<T> ||
                              (std::is_array<T>::value &&
                               std::is_same<std::remove_cv_t<std::remove_extent_t<T>>, char>::value);

// What a matcher keeps of its argument: a text as its own string, so that a matcher made of a
// temporary text can outlive it; anything else as its own copy.
template <class P>
using kept_t = std::conditional_t<is_char_text<P>, std::string, std::decay_t<P>>;

template <class P>
kept_t<P> kept(P const& p)
{
    if constexpr (is_char_text<P>) {
        text_operand const t = as_text(p);
        return std::string(t.text);
    } else {
        return p;
    }
}

template <class E, class P, class = void>
struct compares_with : std::false_type {
};
template <class E, class P>
struct compares_with<E, P, std::void_t<decltype(bool(std::declval<E const&>() == std::declval<P const&>()))>>
    : std::true_type {
};

enum class part_at : char { anywhere, first, last };

// Whether `part` is found in `whole` where asked: both ranges, elements compared with ==.
template <class W, class P>
bool has_run(W const& whole, P const& part, part_at at)
{
    using std::begin;
    using std::end;
    auto const whole_n = static_cast<std::size_t>(std::distance(begin(whole), end(whole)));
    auto const part_n = static_cast<std::size_t>(std::distance(begin(part), end(part)));
    if (part_n > whole_n)
        return false;
    auto const matches_at = [&](std::size_t from) {
        auto w = begin(whole);
        std::advance(w, static_cast<std::ptrdiff_t>(from));
        for (auto p = begin(part); p != end(part); ++p, ++w)
            if (!(*w == *p))
                return false;
        return true;
    };
    switch (at) {
    case part_at::first: return matches_at(0);
    case part_at::last: return matches_at(whole_n - part_n);
    case part_at::anywhere: break;
    }
    for (std::size_t from = 0; from + part_n <= whole_n; ++from)
        if (matches_at(from))
            return true;
    return false;
}

// contains, starts_with and ends_with: a text in a text, an element or a run of elements in a range.
template <class P, part_at At>
struct part_matcher : matcher_base {
    P part;

    template <class T>
    bool match(T const& v) const
    {
        if constexpr (is_char_text<T> && std::is_same<P, std::string>::value) {
            text_operand const t = as_text(v);
            if (t.null)
                return false;
            switch (At) {
            case part_at::first: return t.text.substr(0, part.size()) == part;
            case part_at::last:
                return t.text.size() >= part.size() && t.text.substr(t.text.size() - part.size()) == part;
            case part_at::anywhere: break;
            }
            return t.text.find(part) != std::string_view::npos;
        } else {
            static_assert(is_range<T>::value, "contains, starts_with and ends_with take a text or a range");
            if constexpr (compares_with<element_of<T>, P>::value) {
                // an element: anywhere, or the first or the last one
                using std::begin;
                using std::end;
                auto b = begin(v);
                auto const e = end(v);
                if (b == e)
                    return false;
                if constexpr (At == part_at::first) {
                    return bool(*b == part);
                } else if constexpr (At == part_at::last) {
                    auto last = b;
                    for (auto i = b; i != e; ++i)
                        last = i;
                    return bool(*last == part);
                } else {
                    for (; b != e; ++b)
                        if (*b == part)
                            return true;
                    return false;
                }
            } else {
                static_assert(is_range<P>::value, "a range is matched against one of its elements or a range of them");
                return has_run(v, part, At);
            }
        }
    }

    std::string describe() const
    {
        char const* const name = At == part_at::first  ? "starts_with "
                                 : At == part_at::last ? "ends_with "
                                                       : "contains ";
        return name + format_value(part);
    }
};

// |v - target| <= tolerance, the tolerance absolute or a fraction of the larger magnitude, as
// TAVO_CHECK_CLOSE and TAVO_CHECK_CLOSE_FRACTION decide: equal values pass, infinities included,
// an infinity is close to no other value and NaN to none.
template <class Target, class Tolerance, bool Relative>
struct close_matcher : matcher_base {
    Target target;
    Tolerance tolerance;

    template <class T>
    bool match(T const& v) const
    {
        using F = std::common_type_t<double, T, Target, Tolerance>;
        F const e = static_cast<F>(target);
        F const a = static_cast<F>(v);
        F const d = e < a ? a - e : e - a;
        if (e <= a && a <= e)
            return true;
        if constexpr (Relative) {
            F const ae = e < 0 ? -e : e;
            F const aa = a < 0 ? -a : a;
            F const m = ae < aa ? aa : ae;
            return static_cast<long double>(m) <= float_traits::largest(m) && d <= static_cast<F>(tolerance) * m;
        } else {
            return d <= static_cast<F>(tolerance);
        }
    }

    std::string describe() const
    {
        return (Relative ? "close_to " : "close_to_abs ") + format_value(target) +
               (Relative ? " (relative " : " (absolute ") + format_value(tolerance) + ')';
    }
};

} // namespace detail

// Composition: both, either, not. Each keeps its own copies of the matchers it is made of.
template <class A, class B, detail::if_matchers<A, B> = 0>
detail::both_matcher<A, B> operator&&(A const& a, B const& b)
{
    return {{}, a, b};
}
template <class A, class B, detail::if_matchers<A, B> = 0>
detail::either_matcher<A, B> operator||(A const& a, B const& b)
{
    return {{}, a, b};
}
template <class M, detail::if_matchers<M, M> = 0>
detail::negated_matcher<M> operator!(M const& m)
{
    return {{}, m};
}

// A text holds the part (contains "or"), or a range holds an element or a run of elements; the
// run may be given in braces: contains({2, 3}).
template <class P>
detail::part_matcher<detail::kept_t<P>, detail::part_at::anywhere> contains(P const& part)
{
    return {{}, detail::kept(part)};
}
template <class P>
detail::part_matcher<detail::kept_t<P>, detail::part_at::first> starts_with(P const& prefix)
{
    return {{}, detail::kept(prefix)};
}
template <class P>
detail::part_matcher<detail::kept_t<P>, detail::part_at::last> ends_with(P const& suffix)
{
    return {{}, detail::kept(suffix)};
}
template <class E>
detail::part_matcher<std::vector<E>, detail::part_at::anywhere> contains(std::initializer_list<E> run)
{
    return {{}, std::vector<E>(run)};
}
template <class E>
detail::part_matcher<std::vector<E>, detail::part_at::first> starts_with(std::initializer_list<E> prefix)
{
    return {{}, std::vector<E>(prefix)};
}
template <class E>
detail::part_matcher<std::vector<E>, detail::part_at::last> ends_with(std::initializer_list<E> suffix)
{
    return {{}, std::vector<E>(suffix)};
}

// Within a fraction of the larger magnitude (close_to(1e9, 1e-6)), or within an absolute distance
// (close_to_abs(0.0, 1e-12)), which is the one to use near zero.
template <class T, class R>
detail::close_matcher<T, R, true> close_to(T target, R relative)
{
    return {{}, target, relative};
}
template <class T, class A>
detail::close_matcher<T, A, false> close_to_abs(T target, A absolute)
{
    return {{}, target, absolute};
}

namespace detail {

template <class M>
std::string description_of(M const& m) noexcept
{
    try {
        return m.describe();
    } catch (...) {
        return "{describe threw}";
    }
}

template <class T, class M>
TAVO_COLD void that_failed(char const* text, char const* file, int line, bool fatal, T const& value, M const& m)
{
    decided_report(fatal, text, shown(format_value(value), " does not satisfy: ", description_of(m)), file, line);
}

template <class M>
constexpr bool takes_matcher()
{
    static_assert(is_matcher<M>::value, "a matcher is a class with bool match(T const&) const and std::string "
                                        "describe() const");
    return true;
}

// The value and the matcher are each evaluated once; the value is formatted only on failure.
template <class T, class M>
void check_that(char const* text, char const* file, int line, bool fatal, T const& value, M const& m)
{
    static_assert(takes_matcher<M>());
    TAVO_DETAIL_COUNT_CHECK();
    if (m.match(value)) {
    } else
        that_failed(text, file, line, fatal, value, m);
}

template <class M>
TAVO_COLD void message_unmatched(char const* text, char const* file, int line, bool fatal, std::string const& what,
                                 M const& m)
{
    decided_report(fatal, text, shown("message ", format_value(what), " does not satisfy: ", description_of(m)), file,
                   line);
}

// The message goes to the matcher as a std::string, which texts matchers and a matcher of one's own
// taking std::string or std::string_view both read.
template <class E, class M>
void check_message_matching(char const* text, char const* file, int line, bool fatal, E const& e, M const& m)
{
    static_assert(takes_matcher<M>());
    static_assert(std::is_convertible<decltype(e.what()), char const*>::value,
                  "TAVO_CHECK_THROWS_MATCHING takes a type whose what() gives its message");
    char const* const what = e.what();
    std::string const message = what != nullptr ? what : "";
    if (m.match(message)) {
    } else
        message_unmatched(text, file, line, fatal, message, m);
}

} // namespace detail
} // namespace tavo

// (value, matcher): the matcher is the last argument, so the value may hold commas outside
// parentheses (std::vector<int>{1, 2}); a matcher that holds one needs a pair of them.
#define TAVO_DETAIL_THAT_2(n, f, s, a1, m) ::tavo::detail::check_that(TAVO_DETAIL_AT(n "(" s ")", f), (a1), m)
#define TAVO_DETAIL_THAT_3(n, f, s, a1, a2, m) ::tavo::detail::check_that(TAVO_DETAIL_AT(n "(" s ")", f), (a1, a2), m)
#define TAVO_DETAIL_THAT_4(n, f, s, a1, a2, a3, m)                                                                     \
    ::tavo::detail::check_that(TAVO_DETAIL_AT(n "(" s ")", f), (a1, a2, a3), m)
#define TAVO_DETAIL_THAT_5(n, f, s, a1, a2, a3, a4, m)                                                                 \
    ::tavo::detail::check_that(TAVO_DETAIL_AT(n "(" s ")", f), (a1, a2, a3, a4), m)
#define TAVO_DETAIL_THAT_6(n, f, s, a1, a2, a3, a4, a5, m)                                                             \
    ::tavo::detail::check_that(TAVO_DETAIL_AT(n "(" s ")", f), (a1, a2, a3, a4, a5), m)

#define TAVO_CHECK_THAT(...)                                                                                           \
    TAVO_DETAIL_CAT(TAVO_DETAIL_THAT_, TAVO_DETAIL_COUNT(__VA_ARGS__))                                                 \
    ("TAVO_CHECK_THAT", true, #__VA_ARGS__, __VA_ARGS__)
#define TAVO_EXPECT_THAT(...)                                                                                          \
    TAVO_DETAIL_CAT(TAVO_DETAIL_THAT_, TAVO_DETAIL_COUNT(__VA_ARGS__))                                                 \
    ("TAVO_EXPECT_THAT", false, #__VA_ARGS__, __VA_ARGS__)

// (expression, type, matcher): as TAVO_CHECK_THROWS_WITH, with a matcher for the exact text.
#define TAVO_DETAIL_MATCHING_3(n, f, s, a1, t, m) TAVO_DETAIL_THROWS_MATCHING(n, f, s, (a1), t, m)
#define TAVO_DETAIL_MATCHING_4(n, f, s, a1, a2, t, m) TAVO_DETAIL_THROWS_MATCHING(n, f, s, (a1, a2), t, m)
#define TAVO_DETAIL_MATCHING_5(n, f, s, a1, a2, a3, t, m) TAVO_DETAIL_THROWS_MATCHING(n, f, s, (a1, a2, a3), t, m)
#define TAVO_DETAIL_MATCHING_6(n, f, s, a1, a2, a3, a4, t, m)                                                          \
    TAVO_DETAIL_THROWS_MATCHING(n, f, s, (a1, a2, a3, a4), t, m)
#define TAVO_DETAIL_MATCHING_7(n, f, s, a1, a2, a3, a4, a5, t, m)                                                      \
    TAVO_DETAIL_THROWS_MATCHING(n, f, s, (a1, a2, a3, a4, a5), t, m)

// The matcher is applied in the handler, while the exception lives; a fatal mismatch leaves it as
// a test_failure, which the outer handler lets through.
#define TAVO_DETAIL_THROWS_MATCHING(name, fatal, site_text, expression, type, matcher)                                 \
    do {                                                                                                               \
        TAVO_DETAIL_COUNT_CHECK();                                                                                     \
        bool tavo_threw = false;                                                                                       \
        try {                                                                                                          \
            try {                                                                                                      \
                static_cast<void>(expression);                                                                         \
            } catch (type const& tavo_thrown) {                                                                        \
                tavo_threw = true;                                                                                     \
                ::tavo::detail::check_message_matching(TAVO_DETAIL_AT(name "(" site_text ")", fatal), tavo_thrown,     \
                                                       matcher);                                                       \
            }                                                                                                          \
        } catch (...) {                                                                                                \
            tavo_threw = true;                                                                                         \
            ::tavo::detail::threw_other_than(TAVO_DETAIL_AT(name "(" site_text ")", fatal), typeid(type));             \
        }                                                                                                              \
        if (!tavo_threw)                                                                                               \
            ::tavo::detail::threw_nothing(TAVO_DETAIL_AT(name "(" site_text ")", fatal));                              \
    } while (false)

#define TAVO_CHECK_THROWS_MATCHING(...)                                                                                \
    TAVO_DETAIL_CAT(TAVO_DETAIL_MATCHING_, TAVO_DETAIL_COUNT(__VA_ARGS__))                                             \
    ("TAVO_CHECK_THROWS_MATCHING", true, #__VA_ARGS__, __VA_ARGS__)
#define TAVO_EXPECT_THROWS_MATCHING(...)                                                                               \
    TAVO_DETAIL_CAT(TAVO_DETAIL_MATCHING_, TAVO_DETAIL_COUNT(__VA_ARGS__))                                             \
    ("TAVO_EXPECT_THROWS_MATCHING", false, #__VA_ARGS__, __VA_ARGS__)

#endif
