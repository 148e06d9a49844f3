// Runs tavo::main as a program would, on given arguments, and hands back what it wrote and returned.
#ifndef TAVO_TESTS_RUN_MAIN_HPP
#define TAVO_TESTS_RUN_MAIN_HPP

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <tavo/tavo_main.hpp>

struct main_outcome {
    int status;
    std::string out, err;
};

// The arguments after the program's name; standard output and error are captured while it runs.
inline main_outcome run_main_of(std::vector<std::string> args, tavo::suite const& s, char const* name)
{
    args.insert(args.begin(), "program");
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& a : args)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    std::ostringstream out, err;
    std::streambuf* const saved_out = std::cout.rdbuf(out.rdbuf());
    std::streambuf* const saved_err = std::cerr.rdbuf(err.rdbuf());
    int const status = tavo::main(static_cast<int>(args.size()), argv.data(), s, name);
    std::cout.rdbuf(saved_out);
    std::cerr.rdbuf(saved_err);
    return {status, out.str(), err.str()};
}

#endif
