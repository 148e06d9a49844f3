// A death check in a program whose main is its own (makeRunner, not tavo::main): on Windows the
// program started again for the statement never reaches the check, and starts no process of its
// own for it, so the check fails once and the run ends.
#include <cstdlib>

#include <tavo/ostream_listener.hpp>
#include <tavo/tavo.hpp>
#include <tavo/tavo_death.hpp>
#include <tavo/tavo_runner.hpp>

void exits() { TAVO_CHECK_EXITS(std::exit(3), 3); }

int main()
{
    tavo::suite s;
    s.push_back(TAVO(exits));
    tavo::ostream_listener listener;
    tavo::makeRunner(listener)(s, "Own main");
    return 0;
}
