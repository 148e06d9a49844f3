// test_failure, the record a failed check carries to the runner, and the check itself.
#ifndef TAVO_TAVO_BASE_HPP
#define TAVO_TAVO_BASE_HPP

#include <string>

#include "tavo_failed_checks.hpp"

#if defined(__GNUC__) || defined(__clang__)
#define TAVO_NOINLINE __attribute__((noinline))
#define TAVO_COLD __attribute__((noinline, cold))
#elif defined(_MSC_VER)
#define TAVO_NOINLINE __declspec(noinline)
#define TAVO_COLD __declspec(noinline)
#else
#define TAVO_NOINLINE
#define TAVO_COLD
#endif

namespace tavo {

// Deliberately not a std::exception: a test's own `catch (std::exception&)` must not swallow a
// failed check, and the runner tells failures from errors by this type alone.
class test_failure {
public:
    std::string reason;
    std::string filename;
    int lineno;

    // By const reference, as the check's callers and any code that builds failures itself expect.
    test_failure(std::string const& r, char const* f, int line) // NOLINT(modernize-pass-by-value)
        : reason(r), filename(f), lineno(line)
    {
    }

    char const* what() const { return reason.c_str(); }
};

namespace detail {

// Kept out of line so that each check costs its caller only a test and a call on the cold path.
// The failure is written down before it is thrown, so code that catches the throw cannot make the
// test pass.
[[noreturn]] TAVO_COLD inline void check_failed(char const* text, char const* file, int line)
{
    failed_checks::add(text, file, line);
    throw test_failure(std::string(text), file, line);
}

} // namespace detail
} // namespace tavo

// `if (c) {} else` rather than `if (!(c))`: the condition is converted to bool exactly as an `if`
// would, so types with an explicit operator bool or an overloaded `!` behave as users expect.
// Variadic so that a condition with commas outside parentheses (template arguments, braced lists)
// needs no extra pair of them; the reason is still the condition as written.
#define TAVO_CHECK(...)                                                                                                \
    do {                                                                                                               \
        if (__VA_ARGS__) {                                                                                             \
        } else                                                                                                         \
            ::tavo::detail::check_failed(#__VA_ARGS__, __FILE__, __LINE__);                                            \
    } while (false)

#endif
