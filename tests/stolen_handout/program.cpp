// A first test that leaves threads behind reading every pipe the worker can read, so the command
// pipe's next hand-out goes to them and not to the worker; then quick tests. Run by check.sh.
#include <atomic>
#include <cerrno>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <tavo/tavo_checks.hpp>
#include <tavo/tavo_main.hpp>

#include "../hostile.hpp"

namespace {
// A descriptor this process may read that is a pipe: the worker's command pipe, when it has one.
bool readable_pipe(int fd)
{
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode))
        return false;
    int const mode = fcntl(fd, F_GETFL) & O_ACCMODE;
    return mode == O_RDONLY || mode == O_RDWR;
}

std::atomic<int> waiting{0};

// Blocks in read before the worker does, so the next bytes written are this thread's.
void steal_from(int fd)
{
    char sink[256];
    for (;;) {
        waiting.fetch_add(1);
        long const n = read(fd, sink, sizeof sink);
        waiting.fetch_sub(1);
        if (n == 0 || (n < 0 && errno != EINTR))
            return;
    }
}
} // namespace

TAVO_TEST(leavesAThiefBehind)
{
    int thieves = 0;
    for (int fd = 3; fd < 1024; ++fd) // tavo keeps its pipes high
        if (readable_pipe(fd)) {
            std::thread(steal_from, fd).detach();
            ++thieves;
        }
    for (int i = 0; i < 1000 && waiting.load() < thieves; ++i)
        sleep_for_ms(1);
    sleep_for_ms(20); // from the count going up to the thread's read blocking
    TAVO_CHECK(waiting.load() == thieves);
}

// Slow enough that the other worker cannot take every one before the thieves' worker asks again.
TAVO_TEST(quick1) { sleep_for_ms(50); }
TAVO_TEST(quick2) { sleep_for_ms(50); }
TAVO_TEST(quick3) { sleep_for_ms(50); }
TAVO_TEST(quick4) { sleep_for_ms(50); }
TAVO_TEST(quick5) { sleep_for_ms(50); }
TAVO_TEST(quick6) { sleep_for_ms(50); }

TAVO_MAIN("Stolen hand-out")
