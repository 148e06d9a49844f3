// Checks of one's own: a helper that checks something in its own words and fails at the line of
// its caller, where the test states what it wants, rather than inside itself.
//
//     void check_row(row const& r, std::size_t fields, tavo::site where = tavo::site::here())
//     {
//         tavo::expect_at(where, r.size() == fields, "a row of " + std::to_string(r.size()) + " fields");
//     }
//
// A failure is recorded like any check's, with the sections and the context (TAVO_INFO,
// TAVO_CAPTURE) in scope where it fails.
#ifndef TAVO_TAVO_SITE_HPP
#define TAVO_TAVO_SITE_HPP

#include <string>
#include <string_view>

#include "detail/failure.hpp"
#include "detail/text.hpp"
#include "tavo_base.hpp"

namespace tavo {

// A place in the sources. here() is where the expression that calls it stands; as a function's
// default argument, that is the line of each call of the function.
struct site {
    char const* file;
    int line;

    static constexpr site here(char const* file = __builtin_FILE(), int line = __builtin_LINE()) noexcept
    {
        return {file, line};
    }
};

namespace detail {

// A text may come from anywhere; its line ends are escaped so that it stays one record line.
TAVO_COLD inline failure failure_at(char const* macro, site where, std::string_view text)
{
    return failure::of_message(macro, one_line(std::string(text)), where.file != nullptr ? where.file : "", where.line);
}

} // namespace detail

// Fails the test at `where` with `text`, and ends it, as a failed TAVO_CHECK does.
[[noreturn]] TAVO_COLD inline void fail_at(site where, std::string_view text)
{
    detail::fail(detail::failure_at("tavo::fail_at", where, text));
}

// Records a failure at `where` with `text` unless `holds`, and the test goes on, as after a failed
// TAVO_EXPECT. Gives back `holds`, for a helper that has more to check only when it held.
inline bool expect_at(site where, bool holds, std::string_view text) noexcept
{
    if (holds)
        return true;
    try {
        detail::failed_checks::add(detail::failure_at("tavo::expect_at", where, text));
    } catch (...) { // out of memory for the failure's text: it is counted all the same
        detail::failed_checks::add(detail::failure{});
    }
    return false;
}

// Fails the test at `where` with `text` unless `holds`, and ends it.
inline void check_at(site where, bool holds, std::string_view text)
{
    if (holds) {
    } else
        detail::fail(detail::failure_at("tavo::check_at", where, text));
}

} // namespace tavo

#endif
