// demangle: the readable form of a caught exception's what() text.
#ifndef TAVO_TAVO_DEMANGLE_HPP
#define TAVO_TAVO_DEMANGLE_HPP

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <typeinfo>

// The Itanium C++ ABI's demangler, where the ABI is the compiler's (GCC and Clang, MinGW-w64's
// too); MSVC's type names are readable as they are, and a what() text is then left alone.
#if defined(__has_include)
#if __has_include(<cxxabi.h>)
#include <cxxabi.h>
#define TAVO_DETAIL_ITANIUM_DEMANGLER 1
#endif
#endif

namespace tavo {
namespace detail {

// The run-time's demangler never returns on some short texts and builds exponentially long
// output from others: both need back-references (substitutions, template parameters) or
// expressions. A what() text is arbitrary, so only texts in a reference-free part of the mangling
// grammar reach it: plain names, nested names, builtin, qualified, array and function types.
// That covers the type encodings run-times put into what() and plain function symbols; anything
// else is reported as written. Demangling such a text costs time and memory linear in its length.
class demangle_guard {
public:
    static constexpr std::size_t max_length = 1024;

    static bool admits(char const* text)
    {
        std::size_t n = 0;
        while (text[n] != '\0')
            if (++n > max_length)
                return false;
        demangle_guard g(text, text + n);
        return g.whole();
    }

private:
    char const* p;
    char const* const e;

    demangle_guard(char const* b, char const* end) : p(b), e(end) {}

    static bool one_of(char c, char const* set) { return c != '\0' && std::strchr(set, c) != nullptr; }

    bool eat(char c)
    {
        if (p == e || *p != c)
            return false;
        ++p;
        return true;
    }

    bool eat_std() // "St", the one fixed prefix allowed inside names
    {
        if (e - p < 2 || p[0] != 'S' || p[1] != 't')
            return false;
        p += 2;
        return true;
    }

    bool whole()
    {
        if (eat('_')) {
            if (!eat('Z') || !name())
                return false;
            while (p != e) // parameter types of a function symbol
                if (!type())
                    return false;
            return true;
        }
        return type() && p == e;
    }

    bool source_name() // <decimal length><identifier>
    {
        if (p == e || *p < '1' || *p > '9')
            return false;
        std::size_t n = 0;
        while (p != e && *p >= '0' && *p <= '9') {
            n = n * 10 + static_cast<std::size_t>(*p++ - '0');
            if (n > static_cast<std::size_t>(e - p))
                return false;
        }
        if (n > static_cast<std::size_t>(e - p))
            return false;
        for (; n != 0; --n, ++p)
            if (!(one_of(*p, "_$") || (*p >= '0' && *p <= '9') || (*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z')))
                return false;
        return true;
    }

    bool name()
    {
        if (eat('N')) {
            while (eat('r') || eat('V') || eat('K')) {
            }
            eat_std();
            if (!source_name())
                return false;
            while (!eat('E'))
                if (!source_name())
                    return false;
            return true;
        }
        eat_std();
        return source_name();
    }

    bool type()
    {
        if (p == e)
            return false;
        char const c = *p;
        if (one_of(c, "PROKVr")) {
            ++p;
            return type();
        }
        if (one_of(c, "vwbcahstijlmxynofdegz")) {
            ++p;
            return true;
        }
        if (c == 'D') {
            ++p;
            return p != e && one_of(*p++, "nisudefh");
        }
        if (c == 'S' && e - p >= 2 && one_of(p[1], "absiod")) {
            p += 2;
            return true;
        }
        if (c == 'F') {
            ++p;
            eat('Y');
            if (!type())
                return false;
            while (!eat('E'))
                if (!type())
                    return false;
            return true;
        }
        if (c == 'A') {
            ++p;
            while (p != e && *p >= '0' && *p <= '9')
                ++p;
            return eat('_') && type();
        }
        return name();
    }
};

} // namespace detail

inline std::string demangle(char const* name)
{
    if (name == nullptr)
        return "unknown";
#if defined(TAVO_DETAIL_ITANIUM_DEMANGLER)
    char* out = detail::demangle_guard::admits(name) ? abi::__cxa_demangle(name, nullptr, nullptr, nullptr) : nullptr;
    std::string result(out != nullptr ? out : name);
    std::free(out);
    return result;
#else
    return name;
#endif
}

namespace detail {

// Type names come from the compiler, not from a test, so they need none of the guard above.
inline std::string type_name(std::type_info const& t)
{
#if defined(TAVO_DETAIL_ITANIUM_DEMANGLER)
    char* out = abi::__cxa_demangle(t.name(), nullptr, nullptr, nullptr);
    std::string result(out != nullptr ? out : t.name());
    std::free(out);
    return result;
#else
    return t.name();
#endif
}

} // namespace detail
} // namespace tavo

#endif
