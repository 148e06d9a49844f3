// The prebuilt main: linked into a program whose sources only define tests, it runs them under
// tavo's command line, as TAVO_MAIN does. A program that links it defines no main of its own.
#include <tavo/tavo_main.hpp>

// Referenced from the link line of every program that takes this library (CMake's tavo::main,
// pkg-config's tavo-main), so this object is always linked: a program that defines main as well
// then fails to link with two definitions of main, rather than silently running its own.
extern "C" {
extern int const tavo_prebuilt_main;
int const tavo_prebuilt_main = 1;
}

int main(int argc, char** argv)
{
#if defined(TAVO_MAIN_SUITE_NAME)
    char const* const name = TAVO_MAIN_SUITE_NAME;
#else
    char const* const name = tavo::detail::program_name(argc, argv);
#endif
    return tavo::main(argc, argv, tavo::registered(), name);
}
