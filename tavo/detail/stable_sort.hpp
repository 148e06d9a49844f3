// Stable ordering of the runner's lists. One merge sort over positions serves every list, so a
// debug build emits the sorting loop once rather than std::stable_sort's layers per element type
// and comparison; each list pays only for a small function that compares two of its elements.
#ifndef TAVO_DETAIL_STABLE_SORT_HPP
#define TAVO_DETAIL_STABLE_SORT_HPP

#include <cstddef>
#include <utility>

#include "lean_vector.hpp"

namespace tavo::detail {

using position_less = bool (*)(void const* context, std::size_t a, std::size_t b);

// Orders `positions` so that, of two that compare equal, the one first in the input stays first.
inline void stable_sort_positions(lean_vector<std::size_t>& positions, position_less less, void const* context)
{
    std::size_t const n = positions.size();
    // Short runs sorted in place first: fewer passes over the whole list.
    std::size_t const run = 8;
    std::size_t* const p = positions.data();
    for (std::size_t left = 0; left < n; left += run) {
        std::size_t const right = left + run < n ? left + run : n;
        for (std::size_t i = left + 1; i < right; ++i) {
            std::size_t const moving = p[i];
            std::size_t j = i;
            for (; j > left && less(context, moving, p[j - 1]); --j)
                p[j] = p[j - 1];
            p[j] = moving;
        }
    }
    if (n <= run)
        return;
    lean_vector<std::size_t> spare(n, 0);
    std::size_t* from = p;
    std::size_t* to = spare.data();
    for (std::size_t width = run; width < n; width *= 2) {
        for (std::size_t left = 0; left < n; left += 2 * width) {
            std::size_t const mid = left + width < n ? left + width : n;
            std::size_t const right = mid + width < n ? mid + width : n;
            std::size_t i = left, j = mid, k = left;
            // Two runs already in order, as much of a suite's names often are, are only copied.
            if (j < right && !less(context, from[j], from[j - 1])) {
                for (; k < right; ++k)
                    to[k] = from[k];
                continue;
            }
            // Only a strictly smaller right element goes first: that is what keeps equal ones in order.
            while (i < mid && j < right)
                to[k++] = less(context, from[j], from[i]) ? from[j++] : from[i++];
            while (i < mid)
                to[k++] = from[i++];
            while (j < right)
                to[k++] = from[j++];
        }
        std::swap(from, to);
    }
    if (from != positions.data())
        positions.swap(spare);
}

// A list of positions is sorted in place.
template <typename Less>
void stable_sort(lean_vector<std::size_t>& positions, Less const& less)
{
    stable_sort_positions(
        positions, [](void const* c, std::size_t a, std::size_t b) { return (*static_cast<Less const*>(c))(a, b); },
        &less);
}

// Any other list through the positions of its elements, which then move into their order.
template <typename T, typename Less>
void stable_sort(lean_vector<T>& items, Less const& less)
{
    struct list {
        lean_vector<T> const* items;
        Less const* less;
    } const context{&items, &less};
    lean_vector<std::size_t> order;
    order.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        order.push_back(i);
    stable_sort_positions(
        order,
        [](void const* c, std::size_t a, std::size_t b) {
            list const& l = *static_cast<list const*>(c);
            return (*l.less)((*l.items)[a], (*l.items)[b]);
        },
        &context);
    lean_vector<T> sorted;
    sorted.reserve(items.size());
    for (std::size_t i : order)
        sorted.push_back(std::move(items[i]));
    items.swap(sorted);
}

} // namespace tavo::detail

#endif
