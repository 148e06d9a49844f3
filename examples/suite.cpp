// One small suite under the listener picked at compile time: build with
// -DTAVO_EXAMPLE_LISTENER=tavo::tap_listener (or ide_listener, ostream_listener, junit_listener).
// -DTAVO_EXAMPLE_MIXED adds a failing and an erroring test; -DTAVO_EXAMPLE_AWKWARD gives the
// tests names and messages full of markup characters and a control character.
//
// The exit status is the runner's result, as a program run by CI should have it.
#include <stdexcept>

#include <tavo/ide_listener.hpp>
#include <tavo/junit_listener.hpp>
#include <tavo/tap_listener.hpp>
#include <tavo/tavo.hpp>
#include <tavo/tavo_runner.hpp>

#ifndef TAVO_EXAMPLE_LISTENER
#define TAVO_EXAMPLE_LISTENER tavo::ide_listener
#endif

namespace {

int add(int a, int b) { return a + b; }

void addsUp() { TAVO_CHECK(add(2, 2) == 4); }
#if defined(TAVO_EXAMPLE_AWKWARD)
void awkwardCheck() { TAVO_CHECK(add(1, 1) < 2 && "a & b > \"c\"" != nullptr); }
[[noreturn]] void awkwardThrow() { throw std::runtime_error("bell \a in <tag attr='x'> & \"more\""); }
#else
void addsNegatives() { TAVO_CHECK(add(-2, -3) == -5); }
#if defined(TAVO_EXAMPLE_MIXED)
void overflowsNot() { TAVO_CHECK(add(2, 2) == 5); }
[[noreturn]] void readsConfig() { throw std::runtime_error("config.ini: no such file"); }
#endif
#endif

} // namespace

int main()
{
    tavo::suite s;
#ifdef TAVO_EXAMPLE_AWKWARD
    s.push_back(tavo::test(&addsUp, "sums & <totals> \"quoted\" 'single'"));
    s.push_back(tavo::test(&awkwardCheck, "check # with \\ and \x01 control"));
    s.push_back(tavo::test(&awkwardThrow, "throws <error>"));
#else
    s.push_back(TAVO(addsUp));
    s.push_back(TAVO(addsNegatives));
#ifdef TAVO_EXAMPLE_MIXED
    s.push_back(TAVO(overflowsNot));
    s.push_back(TAVO(readsConfig));
#endif
#endif
    TAVO_EXAMPLE_LISTENER lis;
    return tavo::makeRunner(lis)(s, "Example Suite") ? 0 : 1;
}
