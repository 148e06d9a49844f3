// Tests that use the terminal on standard input as they may in process: they set its modes, read
// it, or stop themselves. Run by check.sh on a pseudo-terminal.
#include <csignal>

#include <termios.h>
#include <unistd.h>

#include <tavo/tavo_checks.hpp>
#include <tavo/tavo_main.hpp>

#include "../hostile.hpp"

// The modes set again as they are; a moment with them held, so another worker's terminal test
// on --jobs 2 comes while this one has the terminal.
TAVO_TEST(setsTheModesAgain)
{
    termios modes{};
    TAVO_CHECK(tcgetattr(0, &modes) == 0);
    TAVO_CHECK(tcsetattr(0, TCSANOW, &modes) == 0);
    sleep_for_ms(200);
    TAVO_CHECK(tcsetattr(0, TCSANOW, &modes) == 0);
}

// Raw input that returns at once, read whatever was typed (nothing, on check.sh's terminal),
// then the modes as they were.
TAVO_TEST(readsRawInput)
{
    termios modes{};
    TAVO_CHECK(tcgetattr(0, &modes) == 0);
    termios raw = modes;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    TAVO_CHECK(tcsetattr(0, TCSANOW, &raw) == 0);
    char typed[16];
    TAVO_CHECK(read(0, typed, sizeof typed) >= 0);
    TAVO_CHECK(tcsetattr(0, TCSANOW, &modes) == 0);
}

// Its error, and the run goes on.
TAVO_TEST(stopsItself) { std::raise(SIGSTOP); }

TAVO_TEST(afterward1) { sleep_for_ms(20); }
TAVO_TEST(afterward2) { sleep_for_ms(20); }
TAVO_TEST(setsTheModesLast)
{
    termios modes{};
    TAVO_CHECK(tcgetattr(0, &modes) == 0);
    TAVO_CHECK(tcsetattr(0, TCSADRAIN, &modes) == 0);
}

// Run alone, for Ctrl-C on the terminal to interrupt: the worker's group has the foreground.
TAVO_TEST(waitsForCtrlC) { sleep_for_ms(10000); }

TAVO_MAIN("Terminal")
