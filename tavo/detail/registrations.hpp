// The tests registered in place, looked up by name: where a report finds a test's file, line and
// tags, which a suite's test does not carry.
#ifndef TAVO_DETAIL_REGISTRATIONS_HPP
#define TAVO_DETAIL_REGISTRATIONS_HPP

#include <algorithm>
#include <cstring>
#include <string>

#include "../tavo_registry.hpp"
#include "lean_vector.hpp"
#include "stable_sort.hpp"

namespace tavo::detail {

class registrations_by_name {
    lean_vector<registration const*> sorted;

public:
    // Read again at each run's start: a program may register more between runs.
    void read()
    {
        sorted.clear();
        for (registration const* r = registration::first(); r != nullptr; r = r->next)
            if (r->file != nullptr)
                sorted.push_back(r);
        stable_sort(sorted,
                    [](registration const* a, registration const* b) { return std::strcmp(a->name, b->name) < 0; });
    }

    // The registration of this name, or null for a test built by hand.
    registration const* find(std::string const& name) const
    {
        auto const at =
            std::lower_bound(sorted.begin(), sorted.end(), name,
                             [](registration const* r, std::string const& n) { return n.compare(r->name) > 0; });
        return at != sorted.end() && name == (*at)->name ? *at : nullptr;
    }
};

} // namespace tavo::detail

#endif
