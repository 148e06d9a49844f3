// Where two ranges a failed check shows first differ. A range is shown only up to its first
// elements, which may all be equal, so the failure also names the position and, where the shown
// elements do not hold them, the elements around it.
#ifndef TAVO_DETAIL_RANGE_DIFFERENCE_HPP
#define TAVO_DETAIL_RANGE_DIFFERENCE_HPP

#include <cstddef>
#include <iterator>
#include <string>
#include <type_traits>
#include <utility>

#include "../tavo_format.hpp"

namespace tavo::detail {

// Elements shown on each side of the first difference.
constexpr std::size_t range_context = 4;

template <class L, class R, class = void>
struct elements_compare : std::false_type {
};
template <class L, class R>
struct elements_compare<L, R,
                        std::void_t<decltype(static_cast<bool>(*std::begin(std::declval<L const&>()) ==
                                                               *std::begin(std::declval<R const&>())))>>
    : std::true_type {
};

template <class L, class R>
constexpr bool differ_by_element = shown_as_range<L>() && shown_as_range<R>() && elements_compare<L, R>::value;

template <class R, class E>
std::string element_text(E const& e)
{
    if constexpr (holds_bools<R>::value) // vector<bool>'s proxies would stream as 0 and 1
        return format_value(static_cast<bool>(e));
    else
        return format_value(e);
}

// Elements [from, to) of r, an ellipsis where r has more before or after.
template <class R>
std::string elements_between(R const& r, std::size_t from, std::size_t to)
{
    std::string out = "{";
    std::size_t i = 0;
    for (auto const& e : r) {
        if (i == to) {
            out += ", ...";
            break;
        }
        if (i == from && from != 0)
            out += "..., ";
        if (i >= from)
            out += (i == from ? "" : ", ") + element_text<R>(e);
        ++i;
    }
    return out + '}';
}

template <class R, class It>
std::size_t length_from(std::size_t at, It i, R const& r)
{
    for (auto const end = std::end(r); i != end; ++i)
        ++at;
    return at;
}

// ", lengths 3 vs 2, first difference at [2]: 3 vs (end)", or nothing when no element differs.
// A throwing element or iteration leaves the failure as it was: this only adds to it.
template <class L, class R>
std::string range_difference(L const& l, R const& r) noexcept
{
    try {
        auto li = std::begin(l);
        auto ri = std::begin(r);
        auto const le = std::end(l);
        auto const re = std::end(r);
        std::size_t at = 0;
        // The elements' own ==, exact for floating ones as the ranges' == that failed was; Clang's
        // -Wfloat-equal would flag it here, in tavo's line, so it is silenced for this one.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wfloat-equal"
#endif
        while (li != le && ri != re && static_cast<bool>(*li == *ri)) {
            ++li;
            ++ri;
            ++at;
        }
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
        if (li == le && ri == re)
            return {};
        std::size_t const nl = length_from(at, li, l);
        std::size_t const nr = length_from(at, ri, r);
        std::string out;
        if (nl != nr)
            out += ", lengths " + std::to_string(nl) + " vs " + std::to_string(nr);
        out += ", first difference at [" + std::to_string(at) +
               "]: " + (li != le ? element_text<L>(*li) : std::string("(end)")) + " vs " +
               (ri != re ? element_text<R>(*ri) : std::string("(end)"));
        std::size_t const from = at > range_context ? at - range_context : 0;
        std::size_t const to = at + range_context + 1;
        if ((nl > range_shown || nr > range_shown) && to > range_shown)
            out += ", from [" + std::to_string(from) + "]: " + elements_between(l, from, to) + " vs " +
                   elements_between(r, from, to);
        return out;
    } catch (...) {
        return {};
    }
}

} // namespace tavo::detail

#endif
