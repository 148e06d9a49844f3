// A test that writes a log line into every pipe it did not open, tavo's event pipe among them, as
// code that logs to a descriptor it closed long ago would; then quick tests. Run by check.sh.
#include <csignal>

#include <sys/stat.h>
#include <unistd.h>

#include <tavo/tavo_checks.hpp>
#include <tavo/tavo_main.hpp>

#include "../hostile.hpp"

namespace {
bool is_pipe(int fd)
{
    struct stat st {};
    return fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode);
}
} // namespace

TAVO_TEST(quick1) { sleep_for_ms(20); }

TAVO_TEST(logsIntoEveryPipe)
{
    static char const line[] = "log line\n";
    // A pipe the run inherited whose reader is gone must not end the test before it reaches tavo's.
    auto const before = std::signal(SIGPIPE, SIG_IGN);
    for (int fd = 3; fd < 1024; ++fd)
        if (is_pipe(fd))
            (void)!write(fd, line, sizeof line - 1);
    std::signal(SIGPIPE, before);
    sleep_for_ms(200); // the supervisor reads the line before this test could send its outcome
}

TAVO_TEST(quick2) { sleep_for_ms(20); }
TAVO_TEST(quick3) { sleep_for_ms(20); }
TAVO_TEST(quick4) { sleep_for_ms(20); }
TAVO_TEST(quick5) { sleep_for_ms(20); }
TAVO_TEST(quick6) { sleep_for_ms(20); }

TAVO_MAIN("Stray bytes")
