// The one source with main: the command line over every test the program registers.
#include <tavo/tavo_main.hpp>

TAVO_MAIN("Parser tests")
