/*
 * Runs a passing test, then one whose ending an OUTCOME_ macro picks at compile time, both
 * reported through ide_listener.
 */
#include <cstdlib>
#include <stdexcept>

#include <tavo/ide_listener.hpp>
#include <tavo/tavo.hpp>
#include <tavo/tavo_runner.hpp>

namespace {

void holds() { TAVO_CHECK(2 + 2 == 4); }

void last()
{
#if defined(OUTCOME_failing)
    TAVO_CHECK(2 + 2 == 5);
#elif defined(OUTCOME_erroring)
    throw std::runtime_error("no such file");
#elif defined(OUTCOME_unfinished)
    std::exit(0); // the suite never reports its end
#endif
}

} // namespace

int main()
{
    tavo::suite s;
    s.push_back(TAVO(holds));
    s.push_back(TAVO(last));
    tavo::ide_listener lis;
    tavo::makeRunner(lis)(s, "Consumer Suite");
    // Fixed at 0, so the exit status does not reflect a failed check.
    return 0;
}
