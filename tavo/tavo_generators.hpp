// TAVO_GENERATE: one of several values, a different one on each run of the test. The test runs
// from its top once per value, as it does once per section, and what follows the generator runs
// with each: TAVO_GENERATE(1, 2, 3), TAVO_GENERATE(tavo::range(0, 10, 2)),
// TAVO_GENERATE(tavo::values(rows)). A failure names the value of its run, as a section of the
// path: "generated value 2 of 3: 2".
#ifndef TAVO_TAVO_GENERATORS_HPP
#define TAVO_TAVO_GENERATORS_HPP

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "detail/converted.hpp"
#include "detail/generation.hpp"
#include "tavo_format.hpp"

namespace tavo {
namespace detail {

// What a generator takes values from, besides values written out: a count and the value at each
// index, made on demand, so that a range of a million values holds none of them.
struct value_source {};

template <class T>
constexpr bool is_source = std::is_base_of<value_source, std::decay_t<T>>::value;

template <class T, bool = is_source<T>>
struct value_of {
    using type = std::decay_t<T const&>; // a literal's text as char const*
};
template <class T>
struct value_of<T, true> {
    using type = typename std::decay_t<T>::value_type;
};

template <class T>
std::size_t count_of(T const& v)
{
    if constexpr (is_source<T>)
        return v.size();
    else
        return 1;
}

template <class Result, class T>
Result value_at(T const& v, std::size_t at)
{
    if constexpr (is_source<T>)
        return static_cast<Result>(v.at(at));
    else
        return static_cast<Result>(v);
}

template <class Result>
[[noreturn]] Result nth_value(std::size_t)
{
    throw std::logic_error("a generator was asked for a value past its last");
}

template <class Result, class First, class... Rest>
Result nth_value(std::size_t at, First const& first, Rest const&... rest)
{
    std::size_t const n = count_of(first);
    if (at < n)
        return value_at<Result>(first, at);
    return nth_value<Result>(at - n, rest...);
}

// Of the value at `index`: the text the failures of its run and -c name it by.
template <class Values>
std::string text_at(void const* values, std::size_t index)
{
    return format_value((*static_cast<Values const*>(values))(index));
}

template <class... Args>
using generated_t = std::common_type_t<typename value_of<Args>::type...>;

// Every argument is evaluated on every run; the one value taken is made from its argument alone.
template <class... Args>
generated_t<Args...> generate(char const* file, int line, Args const&... args)
{
    using result = generated_t<Args...>;
    std::size_t const count = (count_of(args) + ...);
    if (count == 0)
        throw std::invalid_argument("TAVO_GENERATE has no values");
    auto const values = [&](std::size_t at) { return nth_value<result>(at, args...); };
    std::size_t const at =
        on_generate != nullptr ? on_generate(file, line, count, &text_at<decltype(values)>, &values) : 0;
    return values(at < count ? at : 0);
}

} // namespace detail

// Numbers from `first` up to, and without, `last`, `step` apart; down to it for a negative step.
// Empty when `last` is not that way from `first`.
template <class T>
class range_source : public detail::value_source {
    using step_type = std::conditional_t<std::is_floating_point<T>::value, T, std::intmax_t>;
    T first;
    step_type step;
    std::size_t n = 0;

public:
    using value_type = T;

    range_source(T from, T last, step_type by) : first(from), step(by)
    {
        static_assert(std::is_arithmetic<T>::value && !std::is_same<T, bool>::value, "tavo::range takes numbers");
        if (by == 0)
            throw std::invalid_argument("tavo::range with a step of 0");
        if constexpr (std::is_floating_point<T>::value) {
            T const steps = (last - from) / by; // whole steps, and one for a part
            n = steps > 0 ? static_cast<std::size_t>(std::ceil(steps)) : 0;
        } else {
            // In unsigned arithmetic the distance of any two values of T is exact.
            auto const u = [](auto v) { return static_cast<std::uintmax_t>(v); };
            bool const up = by > 0;
            std::uintmax_t const size = up ? u(by) : std::uintmax_t{0} - u(by);
            if (up ? from < last : last < from) {
                std::uintmax_t const distance = up ? u(last) - u(from) : u(from) - u(last);
                n = detail::converted<std::size_t>((distance - 1) / size + 1);
            }
        }
    }

    std::size_t size() const { return n; }

    T at(std::size_t i) const
    {
        if constexpr (std::is_floating_point<T>::value)
            return static_cast<T>(first + static_cast<T>(i) * step);
        else // wraps as the unsigned type, and no further than `last`
            return static_cast<T>(static_cast<std::uintmax_t>(first) +
                                  detail::converted<std::uintmax_t>(i) * static_cast<std::uintmax_t>(step));
    }
};

template <class A, class B>
range_source<std::common_type_t<A, B>> range(A first, B last)
{
    using T = std::common_type_t<A, B>;
    return {static_cast<T>(first), static_cast<T>(last), 1};
}

template <class A, class B, class S>
range_source<std::common_type_t<A, B>> range(A first, B last, S step)
{
    using T = std::common_type_t<A, B>;
    using step_type = std::conditional_t<std::is_floating_point<T>::value, T, std::intmax_t>;
    static_assert(std::is_floating_point<T>::value || std::is_integral<S>::value,
                  "tavo::range over integers takes an integer step");
    return {static_cast<T>(first), static_cast<T>(last), static_cast<step_type>(step)};
}

// The elements of a container, copied, in its order.
template <class T>
class values_source : public detail::value_source {
    std::vector<T> held;

public:
    using value_type = T;

    explicit values_source(std::vector<T> v) : held(std::move(v)) {}

    std::size_t size() const { return held.size(); }
    T const& at(std::size_t i) const { return held[i]; }
};

template <class Container>
values_source<detail::element_of<Container>> values(Container const& c)
{
    return values_source<detail::element_of<Container>>(
        std::vector<detail::element_of<Container>>(std::begin(c), std::end(c)));
}

template <class T>
values_source<T> values(std::initializer_list<T> list)
{
    return values_source<T>(std::vector<T>(list));
}

} // namespace tavo

// An expression: the value this run takes. Values and sources may be mixed, and give the type
// they have in common: TAVO_GENERATE(0, tavo::range(10, 20)).
#define TAVO_GENERATE(...) ::tavo::detail::generate(__FILE__, __LINE__, __VA_ARGS__)

#endif
