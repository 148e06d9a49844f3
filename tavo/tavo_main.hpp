// main: the command line of a test program: selection, order, reporters and exit status.
#ifndef TAVO_TAVO_MAIN_HPP
#define TAVO_TAVO_MAIN_HPP

#include <exception>
#include <iostream>

#include "detail/command_line.hpp"
#include "detail/death_start.hpp"
#include "detail/platform.hpp"
#include "detail/run_options.hpp"
#include "detail/session.hpp"
#include "detail/test_environment.hpp"
#include "detail/worker_start.hpp"
#include "tavo_registry.hpp"
#include "tavo_suite.hpp"
#include "tavo_version.hpp"

namespace tavo {
namespace detail {

// The program's file name without its folder, the prebuilt main's suite name unless its build
// gave one; "Tests" when the system gives no name.
inline char const* program_name(int argc, char** argv)
{
    if (argc < 1 || argv[0] == nullptr || *argv[0] == '\0')
        return "Tests";
    char const* name = argv[0];
    for (char const* p = argv[0]; *p != '\0'; ++p)
        if (*p == '/' && p[1] != '\0')
            name = p + 1;
    return name;
}

inline int run_main(int argc, char** argv, suite const& s, char const* name)
{
    std::string death_test;
    bool const death = started_for_death_check(argc, argv, death_test);
    worker_call call;
    bool const worker = !death && started_as_worker(argc, argv, call);
    test_environment const environment;
    run_options options;
    options.terminal = platform::is_terminal(1);
    std::string const problem = parse(argc, argv, options);
    if (!problem.empty())
        return usage_error(problem);
    if (options.help) {
        std::cout << usage();
        return 0;
    }
    if (death)
        run_to_death_check(s, death_test, options);
    if (worker)
        session(options, s, name).serve(call);
    if (options.version) {
        std::cout << "tavo " TAVO_VERSION_STRING "\n";
        return 0;
    }
    return session(options, s, name).run();
}

} // namespace detail

// Runs `s` as the command line asks and returns the exit status: 0 when every selected test
// passed, 1 when one did not, 2 when the command line is wrong or selects nothing, 4 when every
// test that ran skipped.
inline int main(int argc, char** argv, suite const& s, char const* name)
{
    try {
        return detail::run_main(argc, argv, s, name);
    } catch (std::exception const& e) {
        std::cerr << "tavo: " << e.what() << '\n';
    } catch (...) {
        std::cerr << "tavo: unknown exception\n";
    }
    return 1;
}

} // namespace tavo

// Defines the program's main over every test it registers, under the given suite name.
#define TAVO_MAIN(suite_name)                                                                                          \
    int main(int argc, char** argv) { return ::tavo::main(argc, argv, ::tavo::registered(), suite_name); }

#endif
