// What a run gives every property: the seed its inputs are drawn from and how many it tries. Set
// by the session from the command line (--seed, --property-runs) before the first test runs; a
// worker, forked after, has the same.
#ifndef TAVO_DETAIL_PROPERTY_SETTINGS_HPP
#define TAVO_DETAIL_PROPERTY_SETTINGS_HPP

#include <cstddef>
#include <cstdint>

namespace tavo {
class test;
} // namespace tavo

namespace tavo::detail {

struct property_settings {
    std::uint64_t seed = 0;
    std::size_t runs = 100;
    test const* running = nullptr; // the test running, which a failed property names for its replay

    // A program that runs tests without tavo::main draws from seed 0.
    static property_settings& current()
    {
        static property_settings s;
        return s;
    }
};

} // namespace tavo::detail

#endif
