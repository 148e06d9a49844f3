// TAVO_CHECK on its own: all a source that defines tests needs of a failure, which is almost nothing:
// not even a standard header, whose parsing would cost such a source more than all its own code.
#ifndef TAVO_DETAIL_CHECK_CORE_HPP
#define TAVO_DETAIL_CHECK_CORE_HPP

#include "cold.hpp"

// Pastes after expanding, so a name can be made of __COUNTER__ or __LINE__.
#define TAVO_DETAIL_CAT_(a, b) a##b
#define TAVO_DETAIL_CAT(a, b) TAVO_DETAIL_CAT_(a, b)

namespace tavo::detail {

// What a failed check does is set, once, by the header that defines the failure record
// (tavo/tavo_base.hpp), which every program that runs tests includes through its runner. A source
// that only defines and checks tests thus needs neither strings nor exceptions; the pointer is
// one inline variable, the same in every source.
using check_failure_handler = void (*)(char const* text, char const* file, int line);
inline check_failure_handler on_check_failed = nullptr;
// The same for a soft check: records the failure, and the test goes on.
inline check_failure_handler on_soft_check_failed = nullptr;

// Every check that ran on this thread, passing or not, for the reports' counts: the runner's
// thread reads its own. Per thread, so no check is a data race, and a plain increment, which
// the compiler merges across the checks of a test; an atomic one would cost each passing check
// several times what it costs now, to compile and to run. Checks on threads a test starts are
// not counted.
// A plain global instead would count them, racing with the runner's thread, and gains nothing to
// weigh against that: in a program, a passing check at -O2 is one add to memory either way (the
// linker makes the thread's variable an offset from the thread pointer), and a source of a
// thousand one-check tests compiles within a percent of the same time. Only code in a shared
// library pays a call to find the variable.
inline thread_local unsigned long long checks_run = 0;

inline unsigned long long checks_so_far() { return checks_run; }
inline void add_checks(unsigned long long n) { checks_run += n; }
inline void count_check() { ++checks_run; }

// Thrown, and never caught, when a check fails in a program with no runner: it ends the program
// as std::terminate does, and names the reason.
struct check_failed_with_no_runner {
    char const* text;
    char const* file;
    int line;
};

// Kept out of line so that each check costs its caller only a test and a call on the cold path.
[[noreturn]] TAVO_COLD inline void check_failed(char const* text, char const* file, int line)
{
    if (on_check_failed != nullptr)
        on_check_failed(text, file, line); // records the failure and throws it
    throw check_failed_with_no_runner{text, file, line};
}

} // namespace tavo::detail

// A call rather than the increment written out at every site, which costs a large source of
// checks more to compile without optimisation; with it the call is inlined.
#define TAVO_DETAIL_COUNT_CHECK() ::tavo::detail::count_check()

// `if (c) {} else` rather than `if (!(c))`: the condition is converted to bool exactly as an `if`
// would, so types with an explicit operator bool or an overloaded `!` behave as users expect.
// Variadic so that a condition with commas outside parentheses (template arguments, braced lists)
// needs no extra pair of them; the reason is still the condition as written.
#define TAVO_CHECK(...)                                                                                                \
    do {                                                                                                               \
        TAVO_DETAIL_COUNT_CHECK();                                                                                     \
        if (__VA_ARGS__) {                                                                                             \
        } else                                                                                                         \
            ::tavo::detail::check_failed(#__VA_ARGS__, __FILE__, __LINE__);                                            \
    } while (false)

#endif
