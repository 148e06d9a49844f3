// suite_once: what a fixture with a suite set-up holds for it, in the header that defines tests,
// which names no standard header; the runner's part (suite_fixtures.hpp) does the work.
#ifndef TAVO_DETAIL_SUITE_ONCE_HPP
#define TAVO_DETAIL_SUITE_ONCE_HPP

namespace tavo::detail {

// Whether the fixture declares a static set_up_suite() or tear_down_suite().
template <class Fixture>
constexpr auto has_suite_set_up(int) -> decltype(Fixture::set_up_suite(), true)
{
    return true;
}
template <class>
constexpr bool has_suite_set_up(...)
{
    return false;
}
template <class Fixture>
constexpr auto tear_down_of(int) -> decltype(Fixture::tear_down_suite(), static_cast<void (*)()>(nullptr))
{
    return [] { Fixture::tear_down_suite(); };
}
template <class>
constexpr void (*tear_down_of(...))()
{
    return nullptr;
}

// One fixture's suite set-up, kept from its first test on.
struct suite_once {
    void (*set_up)();
    void (*tear_down)(); // or null
    char const* name;
    bool done;
    void const* failed; // why the set-up failed (the runner's text), or null
};

// Set by the runner's part; null only where no runner is compiled in, which then runs no test.
inline void (*suite_set_up)(suite_once&) = nullptr;

template <class Fixture>
void set_up_suite_once(char const* name)
{
    static suite_once once{[] { Fixture::set_up_suite(); }, tear_down_of<Fixture>(0), name, false, nullptr};
    if (suite_set_up != nullptr)
        suite_set_up(once);
}

} // namespace tavo::detail

#endif
