// The reporter catalog: every kind of report a run can be asked for, one entry each. The command
// line, its help, the build system's XML report and the session all read it, so adding a reporter
// is its header and one entry here.
#ifndef TAVO_DETAIL_CATALOG_HPP
#define TAVO_DETAIL_CATALOG_HPP

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <ostream>
#include <string>

#include "../azure_listener.hpp"
#include "../catch_xml_listener.hpp"
#include "../eclipse_listener.hpp"
#include "../github_listener.hpp"
#include "../gitlab_listener.hpp"
#include "../gtest_listener.hpp"
#include "../gtest_output_listener.hpp"
#include "../ide_stream_listener.hpp"
#include "../junit_listener.hpp"
#include "../plain_listener.hpp"
#include "../tap_listener.hpp"
#include "../teamcity_listener.hpp"
#include "capture.hpp"
#include "cold.hpp"
#include "owned.hpp"
#include "reporters.hpp"
#include "run_options.hpp"

namespace tavo::detail {

// `file` is null for standard output; `capture` is null unless some reporter wants it. A kind
// without one only lists.
using make_reporter = owned<reporter> (*)(std::ostream* file, run_options const& options,
                                          output_capture const* capture);

struct reporter_kind {
    char const* name;
    char const* help;   // one line for --help
    bool wants_capture; // files each test's standard output and error with the test
    bool is_junit_xml;  // the report a build system asks for by XML_OUTPUT_FILE
    make_reporter make;
};

TAVO_DETAIL_COLD inline owned<reporter> make_ide(std::ostream* file, run_options const&, output_capture const*)
{
    // On standard output, where std::cout writes when the run starts, whatever a test does to it.
    if (file == nullptr)
        return make_owned<reporter_of<eclipse_listener>>();
    return make_owned<reporter_of<ide_stream_listener>>(*file);
}

// Colour on standard output: asked for, or by default on a terminal unless NO_COLOR says no (as
// no-color.org asks), or forced by CLICOLOR_FORCE, for a pager that shows it. A file gets none.
inline bool in_colour(run_options const& options)
{
    auto const set = [](char const* name) {
        char const* v = std::getenv(name);
        return v != nullptr && *v != '\0';
    };
    if (options.colour != colour_choice::automatic)
        return options.colour == colour_choice::yes;
    char const* force = std::getenv("CLICOLOR_FORCE");
    if (force != nullptr && *force != '\0' && std::strcmp(force, "0") != 0)
        return true;
    return options.terminal && !set("NO_COLOR");
}

TAVO_DETAIL_COLD inline owned<reporter> make_plain(std::ostream* file, run_options const& options,
                                                   output_capture const*)
{
    plain_listener::options o;
    o.verbose = options.verbose;
    o.durations = options.durations;
    o.colour = file == nullptr && in_colour(options);
    o.slowest = options.slowest;
    return make_owned<reporter_of<plain_listener>>(file != nullptr ? *file : std::cout, o);
}

TAVO_DETAIL_COLD inline owned<reporter> make_tap(std::ostream* file, run_options const&, output_capture const*)
{
    return make_owned<reporter_of<tap_listener>>(file != nullptr ? *file : std::cout);
}

TAVO_DETAIL_COLD inline owned<reporter> make_junit(std::ostream* file, run_options const&,
                                                   output_capture const* capture)
{
    return make_owned<reporter_of<junit_listener>>(file != nullptr ? *file : std::cout, capture);
}

TAVO_DETAIL_COLD inline owned<reporter> make_xml(std::ostream* file, run_options const& options,
                                                 output_capture const* capture)
{
    return make_owned<reporter_of<catch_xml_listener>>(file != nullptr ? *file : std::cout, capture, options.durations);
}

TAVO_DETAIL_COLD inline owned<reporter> make_github(std::ostream* file, run_options const&, output_capture const*)
{
    return make_owned<reporter_of<github_listener>>(file != nullptr ? *file : std::cout);
}

TAVO_DETAIL_COLD inline owned<reporter> make_teamcity(std::ostream* file, run_options const&,
                                                      output_capture const* capture)
{
    return make_owned<reporter_of<teamcity_listener>>(file != nullptr ? *file : std::cout, capture);
}

TAVO_DETAIL_COLD inline owned<reporter> make_azure(std::ostream* file, run_options const&, output_capture const*)
{
    return make_owned<reporter_of<azure_listener>>(file != nullptr ? *file : std::cout);
}

TAVO_DETAIL_COLD inline owned<reporter> make_gitlab(std::ostream* file, run_options const&, output_capture const*)
{
    return make_owned<reporter_of<gitlab_listener>>(file != nullptr ? *file : std::cout);
}

TAVO_DETAIL_COLD inline owned<reporter> make_gtest(std::ostream* file, run_options const& options,
                                                   output_capture const*)
{
    gtest_listener::options o;
    o.colour = file != nullptr ? 0 : options.gtest_color;
    o.brief = options.gtest_brief;
    o.print_time = options.gtest_print_time;
    o.filter = options.gtest_filter;
    o.shuffled = options.order.shuffle;
    o.seed = options.order.seed;
    o.disabled = options.gtest_disabled;
    o.plan = options.gtest_plan;
    return make_owned<reporter_of<gtest_listener>>(file != nullptr ? *file : std::cout, o);
}

TAVO_DETAIL_COLD inline owned<reporter> make_gtest_document(std::ostream* file, run_options const& options, bool json)
{
    gtest_output_listener::options o;
    o.json = json;
    o.plan = options.gtest_plan;
    return make_owned<reporter_of<gtest_output_listener>>(file != nullptr ? *file : std::cout, o);
}
TAVO_DETAIL_COLD inline owned<reporter> make_gtest_xml(std::ostream* file, run_options const& options,
                                                       output_capture const*)
{
    return make_gtest_document(file, options, false);
}
TAVO_DETAIL_COLD inline owned<reporter> make_gtest_json(std::ostream* file, run_options const& options,
                                                        output_capture const*)
{
    return make_gtest_document(file, options, true);
}

// The first is the default.
inline constexpr reporter_kind reporter_catalog[] = {
    {"ide", "the IDE's line protocol, each record flushed as it happens", false, false, &make_ide},
    {"plain", "for a terminal: failures as file:line: diagnostics and a closing count", false, false, &make_plain},
    {"tap", "TAP version 13, for prove and other harnesses", false, false, &make_tap},
    {"junit", "a JUnit XML document, each test's output filed with it", true, true, &make_junit},
    {"xml", "Catch2's XML report for IDEs, each test case written as it ends", true, false, &make_xml},
    {"github", "GitHub Actions' error annotations, at most 50; a summary table with GITHUB_STEP_SUMMARY", false, false,
     &make_github},
    {"teamcity", "TeamCity's service messages, a flowId per worker, each test's output filed with it", true, false,
     &make_teamcity},
    {"azure", "Azure Pipelines' logging commands, an error issue per failure", false, false, &make_azure},
    {"gitlab-codequality", "GitLab's Code Quality JSON, an issue per failure, for a report file", false, false,
     &make_gitlab},
    {"gtest", "GoogleTest's console report: [ RUN      ], [       OK ], [  FAILED  ] and its summary", false, false,
     &make_gtest},
    {"gtest-xml", "GoogleTest's XML document, as --gtest_output=xml writes it", false, false, &make_gtest_xml},
    {"gtest-json", "GoogleTest's JSON document, as --gtest_output=json writes it", false, false, &make_gtest_json},
    // A listing alone: with --list-tests, the tests as Catch2's JSON reporter lists them.
    {"json", "with --list-tests: Catch2's JSON listing, for catch_discover_tests", false, false, nullptr},
};

// Null for a name no reporter has. Catch2's console reporter, which IDEs ask for, is plain.
inline reporter_kind const* find_reporter(std::string const& name)
{
    for (reporter_kind const& k : reporter_catalog)
        if (name == k.name || (name == "console" && std::strcmp(k.name, "plain") == 0))
            return &k;
    return nullptr;
}

// The report on standard output when none is named: plain for a person at a terminal, the IDE's
// protocol for a pipe or a file, which an IDE or a harness reads.
inline reporter_choice default_report(run_options const& options)
{
    return {options.terminal ? find_reporter("plain") : &reporter_catalog[0], ""};
}

// "ide (the default), plain, tap or junit"
inline std::string reporter_names()
{
    std::string out;
    std::size_t const n = sizeof reporter_catalog / sizeof reporter_catalog[0];
    for (std::size_t i = 0; i < n; ++i) {
        out += i == 0 ? "" : i + 1 == n ? " or " : ", ";
        out += reporter_catalog[i].name;
        if (i == 0)
            out += " (the default)";
    }
    return out;
}

} // namespace tavo::detail

#endif
