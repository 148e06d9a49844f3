// The hidden argument of a program started again for a worker or a death check: the numbers it
// needs (inherited handles, the range of tests), in decimal, joined by commas.
#ifndef TAVO_DETAIL_HIDDEN_ARGUMENTS_HPP
#define TAVO_DETAIL_HIDDEN_ARGUMENTS_HPP

#include <cstddef>
#include <cstdint>
#include <string>

namespace tavo::detail {

// The numbers, each followed by a comma but the last; with `then_more`, the last one too, for
// what the caller adds after them.
template <std::size_t N>
std::string joined_numbers(std::uint64_t const (&numbers)[N], bool then_more = false)
{
    std::string spec;
    for (std::size_t i = 0; i < N; ++i)
        spec += std::to_string(numbers[i]) + (i + 1 < N || then_more ? "," : "");
    return spec;
}

// Reads as many numbers as `numbers` holds from the start of `p`; where the text after them starts.
template <std::size_t N>
char const* read_numbers(char const* p, std::uint64_t (&numbers)[N])
{
    for (std::uint64_t& number : numbers) {
        for (; *p >= '0' && *p <= '9'; ++p)
            number = number * 10 + static_cast<std::uint64_t>(*p - '0');
        if (*p == ',')
            ++p;
    }
    return p;
}

} // namespace tavo::detail

#endif
