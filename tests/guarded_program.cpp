// A program with its own main that opts in to crash records: the second test crashes, and the
// report must still end with its error record and the end record.
#include <csignal>

#include <tavo/ide_listener.hpp>
#include <tavo/tavo.hpp>
#include <tavo/tavo_crash_guard.hpp>
#include <tavo/tavo_runner.hpp>

namespace {
void passes() {}
void crashes() { std::raise(SIGSEGV); }
} // namespace

int main()
{
    tavo::crash_guard::install();
    tavo::suite s;
    s.push_back(TAVO(passes));
    s.push_back(TAVO(crashes));
    s.push_back(TAVO(passes));
    tavo::guarded_listener<tavo::ide_listener> lis;
    return tavo::makeRunner(lis)(s, "Guarded") ? 0 : 1;
}
