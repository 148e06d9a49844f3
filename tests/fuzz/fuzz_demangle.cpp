// demangle on arbitrary bytes returns, within the run's time and memory limits (libFuzzer's
// -timeout and -rss_limit_mb turn a hang or a blow-up into a finding). A text the guard turns away
// comes back unchanged; one it lets through gives the run-time demangler's answer, in output
// linear in its length.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <cxxabi.h>

#include <tavo/tavo_demangle.hpp>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::string const text(reinterpret_cast<char const*>(data), size);
    char const* const c_text = text.c_str(); // ends at the first NUL, as a what() text would
    std::string const result = tavo::demangle(c_text);
    if (!tavo::detail::demangle_guard::admits(c_text)) {
        if (result != c_text)
            std::abort();
        return 0;
    }
    char* const bare = abi::__cxa_demangle(c_text, nullptr, nullptr, nullptr);
    bool const same = result == (bare != nullptr ? bare : c_text);
    std::free(bare);
    // The most one byte can become is a parameter "o": "unsigned __int128, ", 19 characters.
    if (!same || result.size() > 20 * std::string(c_text).size() + 32)
        std::abort();
    return 0;
}
