// A generated suite of N tests run through the IDE listener to standard output:
//   scale N passing    every test passes
//   scale N mixed      tests pass, fail a check, throw a std::exception and throw an int in turn
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <string>

#include <tavo/ide_listener.hpp>
#include <tavo/tavo.hpp>
#include <tavo/tavo_runner.hpp>

namespace {

int counter = 0;
void passes() { TAVO_CHECK(++counter > 0); }
void fails() { TAVO_CHECK(counter < 0); }
void throws_exception() { throw std::runtime_error("generated error"); }
void throws_int() { throw 7; }

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || (std::strcmp(argv[2], "passing") != 0 && std::strcmp(argv[2], "mixed") != 0)) {
        std::cerr << "usage: scale N passing|mixed\n";
        return 2;
    }
    long const n = std::strtol(argv[1], nullptr, 10);
    bool const mixed = std::strcmp(argv[2], "mixed") == 0;
    void (*const kinds[])() = {&passes, &fails, &throws_exception, &throws_int};
    tavo::suite s;
    s.reserve(static_cast<std::size_t>(n));
    for (long i = 0; i < n; ++i)
        s.push_back(tavo::test(kinds[mixed ? i % 4 : 0], "test" + std::to_string(i)));
    tavo::ide_listener lis;
    tavo::makeRunner(lis)(s, "Scale");
    return 0;
}
