// Where each selected test runs: this shard's part of the selection, repeated and shuffled as
// asked, as positions in the suite.
#ifndef TAVO_DETAIL_SELECTION_RUN_ORDER_HPP
#define TAVO_DETAIL_SELECTION_RUN_ORDER_HPP

#include <cstddef>
#include <cstdint>
#include <utility>

#include "../lean_vector.hpp"

namespace tavo::detail {

// The shuffle's numbers: SplitMix64, a fixed algorithm of a few lines, so a seed replays the same
// order with any compiler and library, and no source pays for <random>.
class shuffle_draw {
    std::uint64_t state;

public:
    explicit shuffle_draw(std::uint64_t seed) : state(seed) {}
    static constexpr std::uint64_t max() { return ~std::uint64_t(0); }
    std::uint64_t operator()()
    {
        std::uint64_t z = state += 0x9e3779b97f4a7c15ULL;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
};

// Where each selected test runs: its shard, then the order.
struct run_order {
    // Runs one run may hold (the selection times --repeat): its list of runs stays within memory.
    static constexpr std::size_t max_runs = 100000000;

    std::size_t shard_index = 0, shard_count = 1;
    std::size_t repeat = 1;
    bool shuffle = false;
    std::uint64_t seed = 0;

    // How many of `chosen` tests fall in this shard.
    std::size_t in_shard(std::size_t chosen) const
    {
        return chosen / shard_count + (shard_index < chosen % shard_count ? 1 : 0);
    }

    lean_vector<std::size_t> apply(lean_vector<std::size_t> const& chosen) const
    {
        lean_vector<std::size_t> mine;
        for (std::size_t k = shard_index; k < chosen.size(); k += shard_count)
            mine.push_back(chosen[k]);
        shuffle_draw draw(seed);
        lean_vector<std::size_t> run;
        run.reserve(mine.size() * repeat);
        for (std::size_t round = 0; round < repeat; ++round) {
            std::size_t const from = run.size();
            run.append(mine.begin(), mine.end());
            if (!shuffle)
                continue;
            for (std::size_t i = run.size() - from; i > 1; --i) {
                // Rejection keeps every position equally likely.
                std::uint64_t const limit = draw.max() - draw.max() % i;
                std::uint64_t x;
                do
                    x = draw();
                while (x >= limit);
                std::swap(run[from + i - 1], run[from + x % i]);
            }
        }
        return run;
    }
};

} // namespace tavo::detail

#endif
