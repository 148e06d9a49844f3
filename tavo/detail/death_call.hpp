// Which death check of the running test is which: on a system that starts the program again for
// a death check's statement (Windows, which has no fork), the new process runs the same test up to
// the same check, found by its number among the test's death checks, and runs its statement there.
#ifndef TAVO_DETAIL_DEATH_CALL_HPP
#define TAVO_DETAIL_DEATH_CALL_HPP

#include <cstddef>

#include "../tavo_test.hpp"

namespace tavo::detail {

struct death_call {
    test const* running = nullptr; // the test that runs now, in any process
    std::size_t met = 0;           // the death checks it has reached so far, its sections' runs all counted
    // In a process started for one death check's statement: its number (from 1), and the pipes
    // to the check's process; 0 elsewhere.
    std::size_t wanted = 0;
    int err = -1, note = -1, failures = -1;

    static death_call& here()
    {
        static death_call call;
        return call;
    }

    // A test starts: no death check met yet.
    static void test_starts(test const& t)
    {
        here().running = &t;
        here().met = 0;
    }
};

} // namespace tavo::detail

#endif
