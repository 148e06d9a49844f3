// Masking keeps the length and changes blanks, and only blanks, into underscores.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <tavo/eclipse_listener.hpp>

namespace {
struct masking : tavo::eclipse_listener {
    using tavo::eclipse_listener::maskBlanks;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string const in(reinterpret_cast<char const*>(data), size);
    std::string const out = masking().maskBlanks(in);
    if (out.size() != in.size())
        std::abort();
    for (std::size_t i = 0; i < in.size(); ++i)
        if (out[i] != (in[i] == ' ' ? '_' : in[i]))
            std::abort();
    return 0;
}
