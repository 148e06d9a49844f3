// runner: runs a suite and sorts each test's outcome into success, failure or error.
#ifndef TAVO_TAVO_RUNNER_HPP
#define TAVO_TAVO_RUNNER_HPP

#include "detail/failed_checks.hpp"
#include "detail/outcome.hpp"
#include "detail/standard_buffers.hpp"
#include "tavo_base.hpp"
#include "tavo_checks.hpp"
#include "tavo_demangle.hpp"
#include "tavo_listener.hpp"
#include "tavo_suite.hpp"

namespace tavo {
namespace detail {

// Formats the comparisons of plain values in the whole program, from start-up on. It stands here,
// not beside the formatting, so that only the sources that run tests compile the formatting of
// every plain type; a source that defines tests and compares plain values pays nothing for it.
inline bool const plain_failures_formatted = [] {
    on_compare_failed = &plain_failed;
    on_decided_failed = &plain_decided_failed;
    return true;
}();

// Reading the variables that install what failed checks do guarantees that they are set before the
// first test runs, in every program that runs tests.
inline void checks_installed()
{
    static_cast<void>(failed_checks_throw);
    static_cast<void>(plain_failures_formatted);
    static_cast<void>(sections_tracked);
}

// How the runner's loop runs each test: here, in this process, every test whatever came before.
struct in_process {
    template <class Runner>
    bool run_one(Runner& r, test const& t) const
    {
        return r(t);
    }
    bool stops_at_failure() const { return false; }
};

} // namespace detail

// The runner is its own listener: events go to the inherited operations, bound at compile time,
// so a listener costs no virtual call and may hold whatever state it likes in this copy.
template <class Listener>
class runner : public Listener {
public:
    runner() : Listener() {}
    explicit runner(Listener& s) : Listener(s) {}

    // True when every test passed. Every test runs, whatever happened to the ones before it.
    bool operator()(suite const& s, char const* info) { return run_suite(s, info, detail::in_process()); }

    // One test on its own, reported without a suite's begin and end.
    bool operator()(test const& t) { return runit(t); }

    // The one loop of every run: `how` runs each test (in this process, in a child of its own) and
    // says whether a test that did not pass ends the run. The end is reported either way.
    template <class How>
    bool run_suite(suite const& s, char const* info, How const& how)
    {
        this->begin(s, info);
        bool result = true;
        // Asked once, not for every test: a child forked in a test and returning from it is
        // ended at that test's end, so this loop never goes on in another process.
        detail::platform::process_id const outer = process_of_run;
        process_of_run = detail::platform::current_process();
        for (test const& t : s) {
            result = how.run_one(*this, t) && result;
            if (!result && how.stops_at_failure())
                break;
        }
        process_of_run = outer;
        this->end(s, info);
        return result;
    }

private:
    detail::platform::process_id process_of_run = 0; // this process, while run_suite runs its tests

    // Nothing a test throws gets past this: whatever it is ends as one report and a false result.
    // A test fails when a check failed while it ran, even if the test caught what the check threw
    // or the check was a soft one; all its failed checks then go into its one failure record. A
    // test with sections is still one test: one start, one outcome for all its paths.
    // The standard streams' buffers are put back before the outcome is reported, so neither this
    // test's listener nor one made after the run writes into a buffer the test left behind.
    bool runit(test const& t)
    {
        detail::checks_installed();
        detail::standard_buffers const buffers;
        detail::test_outcome const o = detail::outcome_of_test(
            t,
            [this, &t] {
                detail::failed_checks::clear();
                this->start(t);
            },
            process_of_run);
        buffers.restore();
        return detail::report_outcome(*this, t, o);
    }
};

template <class Listener>
runner<Listener> makeRunner(Listener& s)
{
    return runner<Listener>(s);
}

} // namespace tavo

#endif
