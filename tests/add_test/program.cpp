// A program for tavo_add_test, with a main of its own: it keeps its first two arguments (the
// directory it should run in, an argument holding `;`) so that tests can see what arrived, and
// hands the rest to tavo.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

#include <tavo/tavo_checks.hpp>
#include <tavo/tavo_main.hpp>
#include <tavo/tavo_registry.hpp>

namespace {

std::string expected_directory;
std::string odd_argument;

} // namespace

TAVO_TEST(passes) { TAVO_CHECK(1 + 1 == 2); }
TAVO_TEST(fails) { TAVO_CHECK(2 + 2 == 5); }
TAVO_TEST(errors) { throw std::runtime_error("no such file"); }
TAVO_TEST(crashes) { std::abort(); }
// Past every handler, as a process killed from outside would be: the report never ends.
TAVO_TEST(exitsEarly) { std::_Exit(0); }
TAVO_TEST(hangs)
{
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}
TAVO_TEST(runsInItsDirectory)
{
    TAVO_CHECK_EQUAL(std::filesystem::canonical(expected_directory), std::filesystem::current_path());
}
TAVO_TEST(receivesItsArgument) { TAVO_CHECK_EQUAL(std::string("a;b [c \\;d"), odd_argument); }

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    expected_directory = argv[1];
    odd_argument = argv[2];
    argv[2] = argv[0];
    return tavo::main(argc - 2, argv + 2, tavo::registered(), "Add test");
}
