// TAVO_SECTION: a named part of a test; the test runs once for each innermost section, from its
// top, entering one each time, so the code before a section is set-up shared by all that follow.
#ifndef TAVO_TAVO_SECTION_HPP
#define TAVO_TAVO_SECTION_HPP

#include "detail/check_core.hpp"
#include "detail/cold.hpp"

namespace tavo::detail {

// Which section runs is decided where tests are run (detail/sections.hpp), which sets these at
// start-up; a source that only writes tests pays for two pointers and a guard. With nothing set,
// as in a program that calls a test function by hand, every section is entered as it comes.
inline bool (*on_section_enter)(char const* name, char const* file, int line) = nullptr;
inline void (*on_section_leave)() = nullptr;

// Its constructor and destructor stay calls: inlined into every section of a test, they cost the
// optimiser more than the calls cost at run time.
class section_guard {
    bool entered;

public:
    TAVO_NOINLINE section_guard(char const* name, char const* file, int line)
        : entered(on_section_enter == nullptr || on_section_enter(name, file, line))
    {
    }
    TAVO_NOINLINE ~section_guard()
    {
        if (entered && on_section_leave != nullptr)
            on_section_leave();
    }
    section_guard(section_guard const&) = delete;
    section_guard& operator=(section_guard const&) = delete;

    explicit operator bool() const { return entered; }
};

} // namespace tavo::detail

// The block after it is the section's body; the guard lives as long as the body runs. The empty
// branch first and the body after `else` keep a user's own `else` bound to the user's `if`. The
// guard's name is unique, so sections nested on one line shadow nothing.
#define TAVO_SECTION(name) TAVO_SECTION_I(TAVO_DETAIL_CAT(tavo_section_, __COUNTER__), name)
#define TAVO_SECTION_I(guard, name)                                                                                    \
    if (::tavo::detail::section_guard guard{(name), __FILE__, __LINE__}; !(guard)) {                                   \
    } else

#endif
