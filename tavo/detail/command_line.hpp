// The command line of a test program: one table of options that both parses the arguments into
// run_options and writes --help, so the two never disagree.
#ifndef TAVO_DETAIL_COMMAND_LINE_HPP
#define TAVO_DETAIL_COMMAND_LINE_HPP

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "../tavo_version.hpp"
#include "catalog.hpp"
#include "cold.hpp"
#include "converted.hpp"
#include "platform.hpp"
#include "run_options.hpp"

namespace tavo::detail {

// A whole decimal number, no sign, nothing after it.
inline bool read_count(std::string const& text, std::uint64_t& n)
{
    // The digits-only test comes first because strtoull would skip leading spaces and accept a
    // sign: "-1" would wrap round to a huge count instead of failing.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    // strtoull tells overflow through errno and leaves it alone on success, so an old error must
    // be cleared first. "18446744073709551616", one above the largest 64-bit value, fails this
    // way; n has been written by then, so it counts only when the result is true.
    errno = 0;
    n = std::strtoull(text.c_str(), nullptr, 10);
    return errno == 0;
}

// Digits, a point and digits after it if any, above 0, whatever the program's locale.
inline bool read_seconds(std::string text, double& s)
{
    // The text is taken by value because its point may be overwritten below.
    std::string::size_type const point = text.find('.');
    std::string const whole = text.substr(0, point), part = point == std::string::npos ? "0" : text.substr(point + 1);
    if (whole.empty() || part.empty() || (whole + part).find_first_not_of("0123456789") != std::string::npos)
        return false;
    // strtod expects the decimal point of the current locale. Where that is a comma, "0.5" has to
    // become "0,5", or parsing would stop after the 0.
    if (point != std::string::npos)
        text[point] = *std::localeconv()->decimal_point;
    char* end = nullptr;
    s = std::strtod(text.c_str(), &end);
    return *end == '\0' && s > 0 && s <= DBL_MAX; // digits make no NaN; too many make infinity
}

struct option {
    char const* name;  // "--run"
    char const* value; // how --help names its value ("NAME"); null for a flag, which takes none
    char const* help;  // one paragraph, wrapped by --help; "{reporters}" stands for the catalog's names
    // Takes the value into the options; empty when it makes sense, else what is wrong.
    std::string (*take)(run_options& o, std::string const& value);
    char const* alias = nullptr; // a short spelling, "-l"
    bool yes_no = false;         // a flag that may be followed by yes or no, as Catch2 writes it
    bool optional_value = false; // a flag that may take =VALUE, never the next argument, as GoogleTest's
};

// A GoogleTest flag's value: none, or anything but 0, f, F or false, is true.
inline bool gtest_bool(std::string const& v) { return !(v == "0" || v == "f" || v == "F" || v == "false"); }

// For an option that takes one of a few words.
inline std::string one_of(char const* option, std::string const& v, std::initializer_list<char const*> words)
{
    // The list grows while the words are compared, and a match leaves at once, so it is complete
    // just when the message needs it: "--order takes decl, lex, rand, not 'x'".
    std::string list;
    for (char const* w : words) {
        if (v == w)
            return {};
        list += (list.empty() ? "" : ", ") + std::string(w);
    }
    return std::string(option) + " takes " + list + ", not '" + v + "'";
}

// --max-failures and its Catch2 spelling: a count of failed tests, told by the spelling given.
inline std::string take_max_failures(char const* option, run_options& o, std::string const& v)
{
    std::uint64_t n = 0;
    if (!read_count(v, n) || n == 0 || converted<std::size_t>(n) != n)
        return std::string(option) + " needs a whole number above 0, not '" + v + "'";
    o.policy.max_failures = converted<std::size_t>(n);
    return {};
}

// Every option, in the order --help shows them.
inline option const* options_table(std::size_t& count)
{
    using o_t = run_options;
    using v_t = std::string const&;
    static option const table[] = {
        {"--list", nullptr,
         "list the selected tests, one name a line, in run order; with --verbose each name is followed by a tab, "
         "its tags, a tab and its file:line",
         [](o_t& o, v_t) {
             o.list = true;
             return std::string();
         }},
        {"--run", "NAME", "run exactly this test (repeatable); NAME as --list writes it",
         [](o_t& o, v_t v) {
             o.selects = true;
             return o.chosen.add_name(v) ? std::string() : "bad escape in test name '" + v + "'";
         }},
        {"--filter", "PATTERN",
         "run the tests whose name or one of whose tags ([tag]) matches; * matches any text, ? one character, \\ "
         "escapes; a leading - excludes (repeatable)",
         [](o_t& o, v_t v) {
             o.selects = true;
             return o.chosen.add_pattern(v) ? std::string() : "bad pattern '" + v + "'";
         }},
        {"--reporter", "KIND[:FILE]", "report as {reporters}, to FILE instead of standard output (repeatable)",
         [](o_t& o, v_t v) {
             std::string::size_type const colon = v.find(':');
             std::string const kind = v.substr(0, colon);
             reporter_choice r{find_reporter(kind), colon == std::string::npos ? "" : v.substr(colon + 1)};
             if (r.kind == nullptr)
                 return "unknown reporter '" + kind + "' (" + reporter_names() + ")";
             if (colon != std::string::npos && r.file.empty())
                 return "reporter " + kind + ": no file name after ':'";
             o.reporters.push_back(r);
             return std::string();
         },
         "-r"},
        {"--shuffle", nullptr, "run in a random order; the seed is told on standard error",
         [](o_t& o, v_t) {
             o.order.shuffle = true;
             return std::string();
         }},
        {"--seed", "N", "shuffle with this seed, to replay an order",
         [](o_t& o, v_t v) {
             std::uint64_t n = 0;
             if (!read_count(v, n))
                 return "--seed needs a whole number, not '" + v + "'";
             o.order.seed = n;
             o.order.shuffle = o.seeded = true;
             return std::string();
         }},
        {"--property-runs", "N",
         "try each property (tavo::for_all) on N inputs, 100 unless given, drawn from the seed of --seed or --shuffle",
         [](o_t& o, v_t v) {
             std::uint64_t n = 0;
             if (!read_count(v, n) || n == 0 || converted<std::size_t>(n) != n)
                 return "--property-runs needs a whole number above 0, not '" + v + "'";
             o.property_runs = converted<std::size_t>(n);
             return std::string();
         }},
        {"--repeat", "N", "run the selection N times",
         [](o_t& o, v_t v) {
             std::uint64_t n = 0;
             if (!read_count(v, n) || n == 0)
                 return "--repeat needs a whole number above 0, not '" + v + "'";
             if (n > run_order::max_runs)
                 return "--repeat " + v + " is more runs than one run holds (" + std::to_string(run_order::max_runs) +
                        ")";
             o.order.repeat = converted<std::size_t>(n);
             return std::string();
         }},
        {"--fail-fast", nullptr, "stop after the first test that does not pass",
         [](o_t& o, v_t) {
             o.policy.max_failures = 1;
             return std::string();
         }},
        {"--max-failures", "N", "stop after the Nth test that does not pass (a skip does not count)",
         [](o_t& o, v_t v) { return take_max_failures("--max-failures", o, v); }},
        {"--jobs", "N",
         "run N tests at once, each worker a process of its own; auto: one per core. The reports are written in "
         "run order, each test's output before its record",
         [](o_t& o, v_t v) {
             std::uint64_t n = 0;
             if (v == "auto") {
                 long const cores = platform::online_cores();
                 n = cores > 0 ? static_cast<std::uint64_t>(cores) : 1;
             } else if (!read_count(v, n) || n == 0 || n > 4096) {
                 return "--jobs needs a whole number from 1 to 4096, or auto, not '" + v + "'";
             }
             o.jobs = converted<std::size_t>(n);
             return std::string();
         }},
        {"--isolate", nullptr, "run each test in a worker process of its own, which no earlier test has touched",
         [](o_t& o, v_t) {
             o.isolate = true;
             return std::string();
         }},
        {"--in-process", nullptr,
         "run the tests in this process, as a debugger needs: a crash, exit or timeout then ends the run, with "
         "the test's error record and the end of every report",
         [](o_t& o, v_t) {
             o.in_process = true;
             return std::string();
         }},
        {"--timeout", "SECONDS",
         "end a test still running after SECONDS (e.g. 2 or 0.5, at least 0.001) as an error; the run goes on "
         "with the next test (in process, the run ends there)",
         [](o_t& o, v_t v) {
             if (!read_seconds(v, o.timeout))
                 return "--timeout needs a number of seconds above 0, e.g. 2 or 0.5, not '" + v + "'";
             return o.timeout < 0.001 ? "--timeout " + v + " is shorter than the timer can measure (0.001 s)"
                                      : std::string();
         }},
        {"--break", nullptr,
         "stop in the debugger at each failed check, when one is attached to the program; the tests run in this "
         "process",
         [](o_t& o, v_t) {
             o.stop_in_debugger = true;
             return std::string();
         },
         "-b"},
        {"--verbose", nullptr, "plain reporter: show passing tests too",
         [](o_t& o, v_t) {
             o.verbose = true;
             return std::string();
         }},
        {"--durations", nullptr,
         "plain reporter: show each test's time in milliseconds (Catch2's spelling: --durations yes|no)",
         [](o_t& o, v_t v) {
             o.durations = v != "no";
             return std::string();
         },
         "-d", true},
        {"--slowest", "N", "plain reporter: list the N slowest tests, with their times, at the end",
         [](o_t& o, v_t v) {
             std::uint64_t n = 0;
             if (!read_count(v, n) || n == 0 || converted<std::size_t>(n) != n)
                 return "--slowest needs a whole number above 0, not '" + v + "'";
             o.slowest = converted<std::size_t>(n);
             return std::string();
         }},
        {"--version", nullptr, "show tavo's version",
         [](o_t& o, v_t) {
             o.version = true;
             return std::string();
         }},
        {"--help", nullptr, "show this text",
         [](o_t& o, v_t) {
             o.help = true;
             return std::string();
         },
         "-h"},
        // The spellings of Catch2's command line, which the IDEs and CMake's catch_discover_tests
        // speak; --help lists them apart. Test specs come as plain arguments.
        {"--list-tests", nullptr,
         "list the selected tests as Catch2 3 does, with status 0 (with --verbosity high, their file:line too; "
         "with --verbosity quiet, their names alone, one a line)",
         [](o_t& o, v_t) {
             o.catch_list = catch_listing::tests;
             return std::string();
         },
         "-l"},
        {"--list-test-names-only", nullptr,
         "list the selected tests' names, one a line, with their count as the status (Catch2 2's rule)",
         [](o_t& o, v_t) {
             o.catch_list = catch_listing::names;
             return std::string();
         }},
        {"--list-tags", nullptr, "list the selected tests' tags, each with how many tests have it",
         [](o_t& o, v_t) {
             o.catch_list = catch_listing::tags;
             return std::string();
         },
         "-t"},
        {"--list-reporters", nullptr, "list the reporters",
         [](o_t& o, v_t) {
             o.catch_list = catch_listing::reporters;
             return std::string();
         }},
        {"--out", "FILE", "write the report (the last --reporter without a file, or the default) to FILE",
         [](o_t& o, v_t v) {
             if (v.empty())
                 return std::string("--out needs a file name");
             o.out_file = v;
             return std::string();
         },
         "-o"},
        {"--order", "ORDER", "decl: as defined (the default), lex: by name, rand: shuffled (see --rng-seed)",
         [](o_t& o, v_t v) {
             std::string problem = one_of("--order", v, {"decl", "lex", "rand"});
             o.lexical = v == "lex";
             o.order.shuffle = v == "rand";
             return problem;
         }},
        {"--rng-seed", "N|time", "the seed of --order rand; time: a new one each run",
         [](o_t& o, v_t v) {
             std::uint64_t n = 0;
             if (v == "time") {
                 o.seeded = false;
                 return std::string();
             }
             if (!read_count(v, n))
                 return "--rng-seed needs a whole number or time, not '" + v + "'";
             o.order.seed = n;
             o.seeded = true;
             return std::string();
         }},
        {"--section", "NAME",
         "run only the section of this name at the top of each test; given again, only the section of the next "
         "name inside it, and so on; the sections within the last all run",
         [](o_t& o, v_t v) {
             o.sections.push_back(v);
             return std::string();
         },
         "-c"},
        {"--abort", nullptr, "stop after the first test that does not pass, as --fail-fast",
         [](o_t& o, v_t) {
             o.policy.max_failures = 1;
             return std::string();
         },
         "-a"},
        {"--abortx", "N", "stop after the Nth test that does not pass, as --max-failures",
         [](o_t& o, v_t v) { return take_max_failures("--abortx", o, v); }, "-x"},
        {"--success", nullptr, "show passing tests too, as --verbose",
         [](o_t& o, v_t) {
             o.verbose = true;
             return std::string();
         },
         "-s"},
        {"--verbosity", "LEVEL",
         "quiet, normal or high; high lists each test's file:line, quiet has --list-tests list the names alone",
         [](o_t& o, v_t v) {
             o.high_verbosity = v == "high";
             o.quiet_verbosity = v == "quiet";
             return one_of("--verbosity", v, {"quiet", "normal", "high"});
         },
         "-v"},
        {"--filenames-as-tags", nullptr, "tag each test [#name], the name of its source file without extension",
         [](o_t& o, v_t) {
             o.filenames_as_tags = true;
             return std::string();
         },
         "-#"},
        {"--shard-count", "N", "split the selected tests into N shards and run one of them (see --shard-index)",
         [](o_t& o, v_t v) {
             std::uint64_t n = 0;
             if (!read_count(v, n) || n == 0 || converted<std::size_t>(n) != n)
                 return "--shard-count needs a whole number above 0, not '" + v + "'";
             o.order.shard_count = converted<std::size_t>(n);
             return std::string();
         }},
        {"--shard-index", "I", "run the shard of this index, from 0, below --shard-count",
         [](o_t& o, v_t v) {
             std::uint64_t n = 0;
             if (!read_count(v, n) || converted<std::size_t>(n) != n)
                 return "--shard-index needs a whole number, not '" + v + "'";
             o.order.shard_index = converted<std::size_t>(n);
             return std::string();
         }},
        {"--use-colour", "auto|yes|no",
         "colour the plain report on standard output; auto (the default): when it is a terminal and NO_COLOR is "
         "not set, or when CLICOLOR_FORCE is",
         [](o_t& o, v_t v) {
             o.colour = v == "yes" ? colour_choice::yes : v == "no" ? colour_choice::no : colour_choice::automatic;
             return one_of("--use-colour", v, {"auto", "yes", "no"});
         },
         "--colour"},
        // GoogleTest's spellings, which CMake's gtest_discover_tests and the IDEs' GoogleTest
        // support speak; any of them makes the run GoogleTest's in names, console report and exit
        // statuses.
        {"--gtest_list_tests", nullptr, "list the selected tests as GoogleTest does: Suite. lines, each test indented",
         [](o_t& o, v_t) {
             o.gtest_list = true;
             return std::string();
         }},
        {"--gtest_filter", "PATTERNS",
         "run the tests whose Suite.Name matches one of the positive patterns and none of the negative ones: "
         "POS[:POS...][-NEG[:NEG...]], * any text, ? one character",
         [](o_t& o, v_t v) {
             o.gtest_filter = v;
             return std::string();
         }},
        {"--gtest_also_run_disabled_tests", nullptr, "run the disabled tests too: hidden ([.]) ones, names DISABLED_*",
         [](o_t& o, v_t v) {
             o.gtest_disabled_too = gtest_bool(v);
             return std::string();
         },
         nullptr, false, true},
        {"--gtest_output", "xml|json[:FILE|:DIR/]",
         "write GoogleTest's XML or JSON document to FILE, to DIR/PROGRAM.xml, or to test_detail.xml (.json); "
         "with --gtest_list_tests, the listing's",
         [](o_t& o, v_t v) {
             std::string const kind = v.substr(0, v.find(':'));
             if (kind != "xml" && kind != "json")
                 return "--gtest_output takes xml or json, then :FILE or :DIR/ if any, not '" + v + "'";
             o.gtest_output = v;
             return std::string();
         }},
        {"--gtest_color", "yes|no|auto", "colour the console report; auto: when standard output is a terminal",
         [](o_t& o, v_t v) {
             bool const yes = v == "yes" || v == "true" || v == "t" || v == "1";
             bool const no = v == "no" || v == "false" || v == "f" || v == "0";
             o.gtest_color = yes ? 1 : no ? 0 : -1;
             return yes || no || v == "auto" ? std::string() : "--gtest_color takes yes, no or auto, not '" + v + "'";
         }},
        {"--gtest_brief", nullptr, "show only failed tests and the summary",
         [](o_t& o, v_t v) {
             o.gtest_brief = gtest_bool(v);
             return std::string();
         },
         nullptr, false, true},
        {"--gtest_print_time", nullptr, "=0: no times in the console report",
         [](o_t& o, v_t v) {
             o.gtest_print_time = gtest_bool(v);
             return std::string();
         },
         nullptr, false, true},
        {"--gtest_shuffle", nullptr, "run in a random order, told on standard error",
         [](o_t& o, v_t v) {
             o.order.shuffle = gtest_bool(v);
             return std::string();
         },
         nullptr, false, true},
        {"--gtest_random_seed", "N", "the seed of --gtest_shuffle, 1 to 99999; 0: a new one each run",
         [](o_t& o, v_t v) {
             std::uint64_t n = 0;
             if (!read_count(v, n) || n > 99999)
                 return "--gtest_random_seed needs a whole number from 0 to 99999, not '" + v + "'";
             o.order.seed = n;
             o.seeded = n != 0;
             return std::string();
         }},
        {"--gtest_repeat", "N", "run the selection N times",
         [](o_t& o, v_t v) {
             std::uint64_t n = 0;
             if (!v.empty() && v[0] == '-')
                 return "--gtest_repeat " + v + ": tavo does not repeat for ever; give a count";
             if (!read_count(v, n) || n > run_order::max_runs)
                 return "--gtest_repeat needs a whole number up to " + std::to_string(run_order::max_runs) + ", not '" +
                        v + "'";
             o.order.repeat = converted<std::size_t>(n);
             return std::string();
         }},
        {"--gtest_break_on_failure", nullptr, "as --break",
         [](o_t& o, v_t v) {
             o.stop_in_debugger = gtest_bool(v);
             return std::string();
         },
         nullptr, false, true},
        {"--gtest_fail_fast", nullptr, "as --fail-fast",
         [](o_t& o, v_t v) {
             o.policy.max_failures = gtest_bool(v) ? 1 : 0;
             return std::string();
         },
         nullptr, false, true},
        {"--gtest_catch_exceptions", nullptr, "accepted: tavo always reports what a test throws",
         [](o_t&, v_t) { return std::string(); }, nullptr, false, true},
    };
    count = sizeof table / sizeof table[0];
    return table;
}

// Empty when the arguments make sense, else the one line that says what is wrong. A value follows
// its option as the next argument or after '='; an argument that is no option is a test spec.
TAVO_DETAIL_COLD inline std::string parse(int argc, char** argv, run_options& o)
{
    std::size_t count = 0;
    option const* const table = options_table(count);
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg.empty() || arg[0] != '-') {
            o.selects = true;
            std::string problem = o.chosen.add_spec(arg);
            if (!problem.empty())
                return problem;
            continue;
        }
        if (arg == "-?")
            arg = "--help";
        std::string value;
        std::string::size_type const equals = arg.find('=');
        bool has_value = equals != std::string::npos;
        if (has_value) {
            value = arg.substr(equals + 1);
            arg.erase(equals);
        }
        option const* opt = nullptr;
        for (std::size_t k = 0; k < count && opt == nullptr; ++k)
            if (arg == table[k].name || (table[k].alias != nullptr && arg == table[k].alias))
                opt = &table[k];
        if (opt == nullptr)
            return "unknown option '" + arg + "'";
        o.gtest = o.gtest || arg.compare(0, 8, "--gtest_") == 0;
        if (opt->yes_no && !has_value && i + 1 < argc &&
            (std::string(argv[i + 1]) == "yes" || std::string(argv[i + 1]) == "no")) {
            value = argv[++i];
            has_value = true;
        }
        if (opt->value == nullptr && has_value && !(opt->yes_no && (value == "yes" || value == "no")) &&
            !opt->optional_value)
            return "option " + arg + (opt->yes_no ? " takes yes or no, or nothing" : " takes no value");
        if (opt->value != nullptr && !has_value) {
            if (i + 1 == argc)
                return "option " + arg + " needs a value";
            value = argv[++i];
        }
        std::string problem = opt->take(o, value);
        if (!problem.empty())
            return problem;
    }
    if (o.order.shard_index >= o.order.shard_count)
        return "--shard-index " + std::to_string(o.order.shard_index) + " is not below --shard-count " +
               std::to_string(o.order.shard_count);
    // GoogleTest's command line has GoogleTest's console report unless another is asked for, and
    // its document where --gtest_output says.
    if (o.gtest && o.reporters.empty())
        o.reporters.push_back({find_reporter("gtest"), ""});
    if (!o.gtest_output.empty()) {
        std::string::size_type const colon = o.gtest_output.find(':');
        std::string const kind = o.gtest_output.substr(0, colon);
        std::string path = colon == std::string::npos ? "" : o.gtest_output.substr(colon + 1);
        if (path.empty())
            path = "test_detail." + kind;
        else if (path.back() == '/' || path.back() == '\\')
            path += gtest_file_stem(argc > 0 && argv[0] != nullptr ? argv[0] : "test_detail") + '.' + kind;
        o.reporters.push_back({find_reporter("gtest-" + kind), path});
    }
    // Catch2's --out names the file of the report it asks for with --reporter, or of the default.
    if (!o.out_file.empty()) {
        if (o.reporters.empty())
            o.reporters.push_back({&reporter_catalog[0], ""}); // a file takes the IDE's protocol
        reporter_choice* last = nullptr;
        for (reporter_choice& r : o.reporters)
            if (r.file.empty())
                last = &r;
        if (last == nullptr)
            return "--out " + o.out_file + ": every reporter already has its file";
        last->file = o.out_file;
    }
    return {};
}

// The help text: each option with its value, its paragraph wrapped beside it, then the reporters.
TAVO_DETAIL_COLD inline std::string usage()
{
    constexpr std::size_t column = 25, width = 97;
    // The second line is what an IDE's Catch2 support may match to learn the command line's version.
    std::string out = "usage: PROGRAM [option...] [test spec...]   (a test program of tavo " TAVO_VERSION_STRING
                      ")\nIt speaks tavo's options and, beside them, the command line of Catch2 v3.7.1.\n";
    auto const paragraph = [&out](std::string line, std::string const& text) {
        std::size_t from = 0;
        bool first = true;
        while (from < text.size()) {
            std::size_t end = text.find(' ', from);
            if (end == std::string::npos)
                end = text.size();
            std::string const word = text.substr(from, end - from);
            if (!first && line.size() + 1 + word.size() > width) {
                out += line + '\n';
                line = std::string(column, ' ');
                first = true;
            }
            line += (first ? "" : " ") + word;
            first = false;
            from = end + 1;
        }
        out += line + '\n';
    };
    std::size_t count = 0;
    option const* const table = options_table(count);
    for (std::size_t k = 0; k < count; ++k) {
        if (std::string(table[k].name) == "--gtest_list_tests")
            out += "GoogleTest's spellings, for gtest_discover_tests and the IDEs; a test's name is Suite.Name "
                   "(see\ndocs/command-line.md), its exit statuses GoogleTest's: 0 when every test ran passed.\n";
        if (std::string(table[k].name) == "--list-tests")
            out += "Catch2's spellings, for IDEs and CMake's catch_discover_tests. Test specs are arguments: "
                   "names\nwith *, [tag]s, ~ to exclude, ',' for or, \\ to escape; a test's exact name "
                   "names that test.\n";
        std::string head =
            std::string("  ") + (table[k].alias != nullptr ? std::string(table[k].alias) + ", " : "") + table[k].name;
        if (table[k].value != nullptr)
            head += std::string(" ") + table[k].value;
        head.resize(std::max(head.size() + 1, column), ' ');
        std::string text = table[k].help;
        std::string::size_type const at = text.find("{reporters}");
        if (at != std::string::npos)
            text.replace(at, sizeof "{reporters}" - 1, reporter_names());
        paragraph(head, text);
    }
    out += "Reporters:\n";
    for (reporter_kind const& r : reporter_catalog) {
        std::string head = std::string("  ") + r.name;
        head.resize(std::max(head.size() + 1, column), ' ');
        paragraph(head, r.help);
    }
    return out + "Names are listed with \\\\ for a backslash, \\n, \\r and \\t for line ends and tabs, and \\xHH "
                 "for other\ncontrol bytes. Exit status: 0 when every selected test passed, 1 when one did not, 2 "
                 "on a usage\nerror or when no test is selected, 4 when every test that ran skipped.\n";
}

} // namespace tavo::detail

#endif
