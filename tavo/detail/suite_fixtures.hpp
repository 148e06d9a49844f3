// suite_fixtures: a fixture's set-up and tear-down for all its tests at once, once per process.
#ifndef TAVO_DETAIL_SUITE_FIXTURES_HPP
#define TAVO_DETAIL_SUITE_FIXTURES_HPP

#include <cstddef>
#include <exception>
#include <string>
#include <type_traits>
#include <utility>

#include "failed_checks.hpp"
#include "lean_vector.hpp"

namespace tavo::detail {

template <class Fixture, class = void>
struct has_suite_set_up : std::false_type {
};
template <class Fixture>
struct has_suite_set_up<Fixture, std::void_t<decltype(Fixture::set_up_suite())>> : std::true_type {
};
template <class Fixture, class = void>
struct has_suite_tear_down : std::false_type {
};
template <class Fixture>
struct has_suite_tear_down<Fixture, std::void_t<decltype(Fixture::tear_down_suite())>> : std::true_type {
};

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

    template <class Fixture>
    static void remember(char const* name)
    {
        if constexpr (has_suite_tear_down<Fixture>::value)
            set_up_ones().push_back({&Fixture::tear_down_suite, name});
        else
            static_cast<void>(name);
    }
};

// Before the first test of `Fixture` in this process, its suite set-up; a set-up that threw or
// failed a check puts that test and every later one of the fixture in error with the cause,
// without running them.
template <class Fixture>
void set_up_suite_once(char const* name)
{
    static bool done = false;
    static std::string failed; // why the set-up failed; empty when it did not
    if (!done) {
        done = true;
        std::size_t const before = failed_checks::count();
        try {
            Fixture::set_up_suite();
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
        if (failed.empty())
            suite_fixtures::remember<Fixture>(name);
        else {
            // The cause is in each test's error alike, the first one's as the others'.
            failed_checks::clear();
            failed = std::string("set_up_suite of ") + name + " failed: " + failed;
        }
    }
    if (!failed.empty())
        throw std::string(failed);
}

} // namespace tavo::detail

#endif
