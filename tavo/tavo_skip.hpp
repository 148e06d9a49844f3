// TAVO_SKIP: ends the running test as skipped, with the reason, unless a check already failed.
#ifndef TAVO_TAVO_SKIP_HPP
#define TAVO_TAVO_SKIP_HPP

#include "detail/check_core.hpp"

namespace tavo::detail {

// Set where tests are run (tavo/tavo_base.hpp), as a failed check's handler is: it throws what
// the runner sorts as a skip, with the reason copied, so a reason built on the spot may end with
// the statement.
inline void (*on_skip)(char const* why) = nullptr;

// Thrown, and never caught, when a program with no runner skips.
struct skipped_with_no_runner {
    char const* why;
};

[[noreturn]] TAVO_COLD inline void skip(char const* why)
{
    if (on_skip != nullptr)
        on_skip(why);
    throw skipped_with_no_runner{why};
}

} // namespace tavo::detail

#define TAVO_SKIP(why) ::tavo::detail::skip(why)

#endif
