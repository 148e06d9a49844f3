// run_policy: when a run stops before its last test. The command line sets it once, in
// run_options; the session's loop in this process and the supervisor ask it the same question
// after each test, so a new way of stopping is one field here and its option.
#ifndef TAVO_DETAIL_RUN_POLICY_HPP
#define TAVO_DETAIL_RUN_POLICY_HPP

#include <cstddef>

namespace tavo::detail {

struct run_policy {
    // Failed tests (a failure or an error; a skip fails nothing) after which no test starts; 0:
    // the run goes on to its last test. --fail-fast is 1.
    std::size_t max_failures = 0;

    // Whether some outcome may stop the run: the supervisor then hands a worker one test at a
    // time, so that none has started past the one that stops it.
    bool may_stop() const { return max_failures != 0; }

    // Whether the run stops now, `failed` tests having failed so far.
    bool stops_after(std::size_t failed) const { return max_failures != 0 && failed >= max_failures; }
};

// One run's failed tests, counted as they end, against its policy.
class failure_count {
    run_policy policy;
    std::size_t failed = 0;

public:
    explicit failure_count(run_policy const& p) : policy(p) {}

    // One more test has ended, failed or not; true when the run stops now, after it.
    bool stop_after(bool test_failed)
    {
        failed += test_failed ? 1 : 0;
        return reached();
    }
    bool reached() const { return policy.stops_after(failed); }
};

} // namespace tavo::detail

#endif
