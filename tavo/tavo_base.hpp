// test_failure, the record a failed check carries to the runner, the check itself, and a skip.
#ifndef TAVO_TAVO_BASE_HPP
#define TAVO_TAVO_BASE_HPP

#include <string>
#include <utility>

#include "detail/check_core.hpp"
#include "detail/failed_checks.hpp"
#include "tavo_skip.hpp"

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

// What TAVO_SKIP throws. Not a std::exception either, for the same reason as a failure.
struct test_skipped {
    std::string why;
};

[[noreturn]] TAVO_COLD inline void throw_skip(char const* why) { throw test_skipped{why != nullptr ? why : ""}; }

// Every failed check that ends its test goes through here. The failure is written down before it
// is thrown, so code that catches the throw cannot make the test pass; what is thrown carries the
// failure's line as its record shows it.
[[noreturn]] TAVO_COLD inline void fail(failure f)
{
    std::string told;
    try {
        failed_checks::place(f);
        told = record_text(f);
    } catch (...) { // out of memory, or a context whose operator<< threw: the failure still counts
        failed_checks::add_placed(std::move(f));
        throw;
    }
    std::string file = f.file;
    int const line = f.line;
    failed_checks::add_placed(std::move(f));
    throw test_failure(told, file.c_str(), line);
}

[[noreturn]] TAVO_COLD inline void throw_failed_check(char const* text, char const* file, int line)
{
    fail(failure::of_condition("TAVO_CHECK", text, file, line));
}

TAVO_COLD inline void record_failed_check(char const* text, char const* file, int line)
{
    failed_checks::add(failure::of_condition("TAVO_EXPECT", text, file, line));
}

// Makes every TAVO_CHECK in the program throw through the function above, from start-up on, as
// the failure record's contract says, runner or not; the runner reads it, which guarantees it is
// set before the first test runs.
inline bool const failed_checks_throw = [] {
    on_check_failed = &throw_failed_check;
    on_soft_check_failed = &record_failed_check;
    on_skip = &throw_skip;
    return true;
}();

} // namespace detail
} // namespace tavo

#endif
