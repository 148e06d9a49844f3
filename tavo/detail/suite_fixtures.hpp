// suite_fixtures: a fixture's set-up and tear-down for all its tests at once, once per process.
#ifndef TAVO_DETAIL_SUITE_FIXTURES_HPP
#define TAVO_DETAIL_SUITE_FIXTURES_HPP

#include <cstddef>
#include <exception>
#include <string>
#include <utility>

#include "failed_checks.hpp"
#include "lean_vector.hpp"
#include "suite_once.hpp"

namespace tavo::detail {

// What a set-up or tear-down threw, for the records it goes into.
TAVO_COLD inline std::string what_went_wrong()
{
    try {
        throw;
    } catch (std::exception const& e) {
        return std::string("threw: ") + e.what();
    } catch (std::string const& e) {
        return "threw: " + e;
    } catch (char const* e) {
        return std::string("threw: ") + (e != nullptr ? e : "a null text");
    } catch (...) {
        return "threw an unknown exception";
    }
}

// The fixtures whose suite set-up ran in this process, in that order, to be torn down in the
// other. Each worker runs its own: the supervisor runs no test, so a worker starts with none.
class suite_fixtures {
    struct torn {
        void (*tear_down)();
        char const* name;
    };
    static lean_vector<torn>& set_up_ones()
    {
        static auto* const list = new lean_vector<torn>; // never destroyed: used at the very end
        return *list;
    }

public:
    // True when a tear-down waits to run in this process.
    static bool any_set_up() { return !set_up_ones().empty(); }

    // Runs every tear-down of this process, the last set up first. A tear-down that throws or
    // fails a check is a failure outside any test, which fails the run.
    static void tear_down_all() noexcept
    {
        lean_vector<torn>& list = set_up_ones();
        while (!list.empty()) {
            torn const t = list[list.size() - 1];
            list.pop_back();
            try {
                t.tear_down();
            } catch (...) {
                try {
                    failed_checks::add(failure::of_message(
                        "", std::string("tear_down_suite of ") + t.name + " failed: " + what_went_wrong(), "", 0));
                } catch (...) { // NOLINT(bugprone-empty-catch): out of memory; the failure is counted
                    failed_checks::add(failure{});
                }
            }
        }
    }

    static void remember(void (*tear_down)(), char const* name) { set_up_ones().push_back({tear_down, name}); }
};

// Before the first test of a fixture in this process, its suite set-up; a set-up that threw or
// failed a check puts that test and every later one of the fixture in error with the cause,
// without running them.
inline void run_suite_set_up(suite_once& once)
{
    if (!once.done) {
        once.done = true;
        std::string failed; // why the set-up failed; empty when it did not
        std::size_t const before = failed_checks::count();
        try {
            once.set_up();
        } catch (...) {
            // A hard check that failed there threw what it recorded, which tells it better.
            if (failed_checks::count() == before)
                failed = what_went_wrong();
        }
        if (failed.empty() && failed_checks::count() != before) {
            failure f;
            std::size_t total = 0;
            failed = failed_checks::newest(f, total) ? record_text(f) : std::string("a check failed");
        }
        if (failed.empty()) {
            if (once.tear_down != nullptr)
                suite_fixtures::remember(once.tear_down, once.name);
        } else {
            // The cause is in each test's error alike, the first one's as the others'.
            failed_checks::clear();
            once.failed = new std::string(std::string("set_up_suite of ") + once.name + " failed: " + failed);
        }
    }
    if (once.failed != nullptr)
        throw std::string(*static_cast<std::string const*>(once.failed));
}

// Whatever runs a test has this header (through outcome.hpp), and with it the set-up's runner;
// the header that defines tests stays free of what that needs.
inline bool install_suite_set_up()
{
    suite_set_up = &run_suite_set_up;
    return true;
}
inline bool const suite_set_up_installed = install_suite_set_up();

} // namespace tavo::detail

#endif
