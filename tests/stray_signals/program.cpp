// Tests that signal the process above them, as code that notifies its parent does, or kill it
// outright; run by check.sh, which tells what the run left behind.
#include <cstdlib>
#include <fstream>

#include <signal.h> // NOLINT(modernize-deprecated-headers): POSIX declares kill and sigaction here
#include <unistd.h>

#include <tavo/tavo_checks.hpp>
#include <tavo/tavo_main.hpp>

#include "../hostile.hpp"

namespace {
bool by_default(int sig)
{
    struct sigaction a {};
    sigaction(sig, nullptr, &a);
    return (a.sa_flags & SA_SIGINFO) == 0 && a.sa_handler == SIG_DFL; // NOLINT(cppcoreguidelines-pro-type-union-access)
}
} // namespace

TAVO_TEST(passes) { TAVO_CHECK(1 + 1 == 2); }

TAVO_TEST(notifiesItsParent)
{
    TAVO_CHECK(kill(getppid(), SIGUSR1) == 0);
    TAVO_CHECK(kill(getppid(), SIGUSR2) == 0);
}

// What the supervisor set for itself is not what a test finds.
TAVO_TEST(findsTheDefaultDispositions)
{
    TAVO_CHECK(by_default(SIGUSR1));
    TAVO_CHECK(by_default(SIGUSR2));
}

TAVO_TEST(diesOfSIGUSR1) { raise(SIGUSR1); }

TAVO_TEST(passesAfterwards) { TAVO_CHECK(true); }

// Starts a process that would sleep 30 s, says its id in the file TAVO_GRANDCHILD_FILE names, and
// kills the supervisor.
TAVO_TEST(killsTheSupervisor)
{
    char const* const file = std::getenv("TAVO_GRANDCHILD_FILE");
    TAVO_CHECK(file != nullptr);
    pid_t const grandchild = fork();
    if (grandchild == 0) {
        for (int i = 0; i < 300; ++i)
            sleep_for_ms(100);
        _exit(0);
    }
    TAVO_CHECK(grandchild > 0);
    {
        std::ofstream(file) << grandchild << '\n';
    }
    kill(getppid(), SIGKILL);
    sleep_for_ms(10000); // the worker is killed meanwhile
}

TAVO_MAIN("Stray signals")
