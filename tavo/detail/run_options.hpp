// run_options: everything a run is asked for, by the command line and the test environment; the
// one value the session and every reporter read.
#ifndef TAVO_DETAIL_RUN_OPTIONS_HPP
#define TAVO_DETAIL_RUN_OPTIONS_HPP

#include <cstddef>
#include <string>

#include "gtest_names.hpp"
#include "lean_vector.hpp"
#include "run_policy.hpp"
#include "selection.hpp"

namespace tavo::detail {

struct reporter_kind; // an entry of the reporter catalog (catalog.hpp)

struct reporter_choice {
    reporter_kind const* kind; // never null: the command line takes only kinds the catalog has
    std::string file;          // empty: standard output
};

// --use-colour: auto colours a report on a terminal.
enum class colour_choice { automatic, yes, no };

// The listings the IDEs' Catch2 support asks for.
enum class catch_listing { none, tests, names, tags, reporters };

struct run_options {
    bool version = false; // --version
    bool help = false, list = false, verbose = false, durations = false, isolate = false;
    run_policy policy;             // when the run stops before its last test
    bool stop_in_debugger = false; // --break
    bool in_process = false;       // --in-process: the tests run in this process, not in workers
    std::size_t jobs = 1;          // workers running tests at once
    double timeout = 0;            // seconds; 0: no limit
    bool selects = false;          // --run or --filter given
    selection chosen;
    run_order order;
    bool seeded = false;
    std::size_t property_runs = 100; // inputs each property is tried on
    lean_vector<reporter_choice> reporters;
    // The Catch2 spellings' own wishes.
    catch_listing catch_list = catch_listing::none;
    bool high_verbosity = false;       // --verbosity high: listings with each test's file and line
    bool quiet_verbosity = false;      // --verbosity quiet: --list-tests lists the names alone
    bool lexical = false;              // --order lex
    bool filenames_as_tags = false;    // -#: each test tagged [#file], its source's name without extension
    std::string out_file;              // -o, --out: the report's file
    lean_vector<std::string> sections; // -c, --section: the one section path to run
    // What a person at a terminal sees.
    bool terminal = false;                           // standard output is a terminal: the default report is plain
    colour_choice colour = colour_choice::automatic; // --use-colour
    std::size_t slowest = 0;                         // --slowest N
    // The GoogleTest spellings' own wishes. `gtest` when any --gtest_ option was given: tests go by
    // their GoogleTest names, the console report is GoogleTest's and so are the exit statuses.
    bool gtest = false;
    bool gtest_list = false;               // --gtest_list_tests
    std::string gtest_filter;              // --gtest_filter; empty: every test
    bool gtest_disabled_too = false;       // --gtest_also_run_disabled_tests
    bool gtest_brief = false;              // --gtest_brief: failures and the summary only
    bool gtest_print_time = true;          // --gtest_print_time
    int gtest_color = -1;                  // --gtest_color: 1 yes, 0 no, -1 auto
    std::size_t gtest_disabled = 0;        // disabled tests the selection leaves out, for the summary
    std::string gtest_output;              // --gtest_output: xml or json, then :FILE or :DIR/ if any
    lean_vector<gtest_planned> gtest_plan; // the tests GoogleTest's documents name, in order
};

} // namespace tavo::detail

#endif
