// What a run gives every property: the seed its inputs are drawn from and how many it tries. Set
// by the session from the command line (--seed, --property-runs) before the first test runs; a
// worker, forked after, has the same.
#ifndef TAVO_DETAIL_PROPERTY_SETTINGS_HPP
#define TAVO_DETAIL_PROPERTY_SETTINGS_HPP

#include <cstddef>
#include <cstdint>
#include <string>

#include "lean_vector.hpp"

namespace tavo {
class test;
} // namespace tavo

namespace tavo::detail {

// How a property's search for a failing input ended: 'h' it held, 'f' falsified (the text is the
// failure's), 's' skipped (the text is why), 'e' an error told by the text.
struct search_result {
    char kind = 'h';
    std::string text;
    unsigned long long checks = 0; // run where the search ran, when that is another process
};

// An input that ended the process trying it, by the number of the trial in the search's order.
struct known_crash {
    std::uint64_t trial;
    std::string cause;
};

// A search type-erased: run with the crashes known so far, it writes each trial's number to
// `at`, when given, before it tries the input.
using property_search = search_result (*)(void* search, lean_vector<known_crash> const& crashes,
                                          std::uint64_t volatile* at);

struct property_settings {
    std::uint64_t seed = 0;
    std::size_t runs = 100;
    test const* running = nullptr; // the test running, which a failed property names for its replay
    // Where the search runs: null, here; under the supervisor, in processes of its own, so that an
    // input that crashes one is a failing input and the search goes on in the next.
    search_result (*elsewhere)(void* search, property_search run) = nullptr;

    // A program that runs tests without tavo::main draws from seed 0.
    static property_settings& current()
    {
        static property_settings s;
        return s;
    }
};

} // namespace tavo::detail

#endif
