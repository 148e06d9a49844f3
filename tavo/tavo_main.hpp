// main: the command line of a test program: selection, order, reporters and exit status.
#ifndef TAVO_TAVO_MAIN_HPP
#define TAVO_TAVO_MAIN_HPP

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "eclipse_listener.hpp"
#include "fd_buffer.hpp"
#include "ide_stream_listener.hpp"
#include "junit_listener.hpp"
#include "multi_listener.hpp"
#include "output_capture.hpp"
#include "plain_listener.hpp"
#include "tap_listener.hpp"
#include "tavo_crash_guard.hpp"
#include "tavo_isolation.hpp"
#include "tavo_registry.hpp"
#include "tavo_runner.hpp"
#include "tavo_selection.hpp"
#include "tavo_suite.hpp"

namespace tavo {
namespace detail {

inline char const usage[] = R"(usage: PROGRAM [option...]
  --list                 list the selected tests, one name a line, in run order; with --verbose
                         each name is followed by a tab and its tags
  --run NAME             run exactly this test (repeatable); NAME as --list writes it
  --filter PATTERN       run the tests whose name or one of whose tags ([tag]) matches; * matches
                         any text, ? one character, \ escapes; a leading - excludes (repeatable)
  --reporter KIND[:FILE] report as ide (the default), plain, tap or junit, to FILE instead of
                         standard output (repeatable)
  --shuffle              run in a random order; the seed is told on standard error
  --seed N               shuffle with this seed, to replay an order
  --repeat N             run the selection N times
  --fail-fast            stop after the first test that does not pass
  --isolate              run each test in a child process of its own: a test that crashes, exits
                         or hangs ends as an error and the run goes on
  --timeout SECONDS      end a test still running after SECONDS (e.g. 2 or 0.5): with --isolate
                         its child is killed and the run goes on; without, the run ends there
                         with the test's error record and the end of every report
  --verbose              plain reporter: show passing tests too
  --durations            plain reporter: show each test's time
  --help                 show this text
Names are listed with \\ for a backslash, \n, \r and \t for line ends and tabs, and \xHH for other
control bytes. Exit status: 0 when every selected test passed, 1 when one did not, 2 on a usage
error or when no test is selected.
)";

struct reporter_choice {
    std::string kind;
    std::string file; // empty: standard output
};

struct command_line {
    bool help = false, list = false, fail_fast = false, verbose = false, durations = false, isolate = false;
    double timeout = 0;   // seconds; 0: no limit
    bool selects = false; // --run or --filter given
    selection chosen;
    run_order order;
    bool seeded = false;
    std::vector<reporter_choice> reporters;
};

// A whole decimal number, no sign, nothing after it.
inline bool read_count(std::string const& text, std::uint64_t& n)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    errno = 0;
    n = std::strtoull(text.c_str(), nullptr, 10);
    return errno == 0;
}

// Digits, a point and digits after it if any, above 0, whatever the program's locale.
inline bool read_seconds(std::string text, double& s)
{
    std::string::size_type const point = text.find('.');
    std::string const whole = text.substr(0, point), part = point == std::string::npos ? "0" : text.substr(point + 1);
    if (whole.empty() || part.empty() || (whole + part).find_first_not_of("0123456789") != std::string::npos)
        return false;
    if (point != std::string::npos)
        text[point] = *std::localeconv()->decimal_point;
    char* end = nullptr;
    s = std::strtod(text.c_str(), &end);
    return *end == '\0' && s > 0 && std::isfinite(s);
}

// Empty when the arguments make sense, else the one line that says what is wrong.
inline std::string parse(int argc, char** argv, command_line& cl)
{
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg.compare(0, 2, "--") != 0)
            return "unexpected argument '" + arg + "'";
        std::string value;
        bool const has_value = arg.find('=') != std::string::npos;
        if (has_value) {
            value = arg.substr(arg.find('=') + 1);
            arg.erase(arg.find('='));
        }
        bool* const flag = arg == "--help"        ? &cl.help
                           : arg == "--list"      ? &cl.list
                           : arg == "--fail-fast" ? &cl.fail_fast
                           : arg == "--verbose"   ? &cl.verbose
                           : arg == "--durations" ? &cl.durations
                           : arg == "--shuffle"   ? &cl.order.shuffle
                           : arg == "--isolate"   ? &cl.isolate
                                                  : nullptr;
        if (flag != nullptr) {
            if (has_value)
                return "option " + arg + " takes no value";
            *flag = true;
            continue;
        }
        if (arg != "--run" && arg != "--filter" && arg != "--reporter" && arg != "--seed" && arg != "--repeat" &&
            arg != "--timeout")
            return "unknown option '" + arg + "'";
        if (!has_value) {
            if (i + 1 == argc)
                return "option " + arg + " needs a value";
            value = argv[++i];
        }
        std::uint64_t n = 0;
        if (arg == "--run") {
            if (!cl.chosen.add_name(value))
                return "bad escape in test name '" + value + "'";
            cl.selects = true;
        } else if (arg == "--filter") {
            if (!cl.chosen.add_pattern(value))
                return "bad pattern '" + value + "'";
            cl.selects = true;
        } else if (arg == "--reporter") {
            std::string::size_type const colon = value.find(':');
            reporter_choice r{value.substr(0, colon), colon == std::string::npos ? "" : value.substr(colon + 1)};
            if (r.kind != "ide" && r.kind != "plain" && r.kind != "tap" && r.kind != "junit")
                return "unknown reporter '" + r.kind + "' (ide, plain, tap or junit)";
            if (colon != std::string::npos && r.file.empty())
                return "reporter " + r.kind + ": no file name after ':'";
            cl.reporters.push_back(r);
        } else if (arg == "--seed") {
            if (!read_count(value, n))
                return "--seed needs a whole number, not '" + value + "'";
            cl.order.seed = n;
            cl.order.shuffle = cl.seeded = true;
        } else if (arg == "--timeout") {
            if (!read_seconds(value, cl.timeout))
                return "--timeout needs a number of seconds above 0, e.g. 2 or 0.5, not '" + value + "'";
        } else {
            if (!read_count(value, n) || n == 0)
                return "--repeat needs a whole number above 0, not '" + value + "'";
            cl.order.repeat = static_cast<std::size_t>(n);
        }
    }
    if (cl.isolate && !isolation_supported)
        return "--isolate needs fork, which this platform lacks";
    return {};
}

inline char const* env(char const* name)
{
    char const* v = std::getenv(name);
    return v != nullptr && *v != '\0' ? v : nullptr;
}

// The test protocol of a build system that runs test programs in shards across processes and
// machines. A premature-exit file still there after the run tells it the program did not end
// normally, e.g. a test called exit.
class sharding_protocol {
    char const* premature = env("TEST_PREMATURE_EXIT_FILE");

    static void touch(char const* path)
    {
        if (path != nullptr)
            std::ofstream(path, std::ios::app).close();
    }

public:
    sharding_protocol()
    {
        touch(env("TEST_SHARD_STATUS_FILE")); // says this program knows how to shard
        touch(premature);
    }
    sharding_protocol(sharding_protocol const&) = delete;
    sharding_protocol& operator=(sharding_protocol const&) = delete;
    // Not run when a test ends the process: that is the point.
    ~sharding_protocol()
    {
        if (premature != nullptr)
            std::remove(premature);
    }

    // What the environment asks for, where the command line did not ask otherwise.
    static std::string apply(command_line& cl)
    {
        char const* only = env("TESTBRIDGE_TEST_ONLY");
        if (only != nullptr && !cl.selects && !cl.chosen.add_pattern(only))
            return std::string("bad pattern in TESTBRIDGE_TEST_ONLY: '") + only + "'";
        char const* total = env("TEST_TOTAL_SHARDS");
        char const* index = env("TEST_SHARD_INDEX");
        if (total != nullptr || index != nullptr) {
            std::uint64_t t = 0, k = 0;
            if (total == nullptr || index == nullptr || !read_count(total, t) || !read_count(index, k) || t == 0 ||
                k >= t)
                return "TEST_TOTAL_SHARDS and TEST_SHARD_INDEX must give a shard index below the shard count";
            cl.order.shard_count = static_cast<std::size_t>(t);
            cl.order.shard_index = static_cast<std::size_t>(k);
        }
        char const* xml = env("XML_OUTPUT_FILE");
        bool has_junit = false;
        for (reporter_choice const& r : cl.reporters)
            has_junit = has_junit || r.kind == "junit";
        if (xml != nullptr && !has_junit) {
            // Beside the report the command line asked for, so the test's log still shows the run.
            if (cl.reporters.empty())
                cl.reporters.push_back({"ide", ""});
            cl.reporters.push_back({"junit", xml});
        }
        return {};
    }
};

// Every name once, and tags of the form "[a][b]": both are needed for selecting by them.
inline std::string check_names(suite const& s, std::unordered_map<std::string, char const*>& tags)
{
    std::unordered_map<std::string, char const*> seen;
    seen.reserve(s.size());
    for (test const& t : s)
        if (!seen.emplace(t.name(), nullptr).second)
            return "two tests are named '" + listed(t.name()) + "'; --run needs every name once";
    std::vector<std::string> split;
    for (registration const* r = registration::first(); r != nullptr; r = r->next) {
        if (r->tags == nullptr || seen.count(r->name) == 0)
            continue;
        if (!split_tags(r->tags, split))
            return "test '" + listed(r->name) + "' has tags '" + r->tags + "'; write them as [tag][tag]";
        tags[r->name] = r->tags;
    }
    return {};
}

inline std::unique_ptr<reporter> make_reporter(command_line const& cl, std::string const& kind, std::ostream* file,
                                               output_capture const* capture)
{
    std::ostream& out = file != nullptr ? *file : std::cout;
    if (kind == "plain") {
        plain_listener::options o;
        o.verbose = cl.verbose;
        o.durations = cl.durations;
        return std::make_unique<reporter_of<plain_listener>>(out, o);
    }
    if (kind == "tap")
        return std::make_unique<reporter_of<tap_listener>>(out);
    if (kind == "junit")
        return std::make_unique<reporter_of<junit_listener>>(out, capture);
    if (file != nullptr)
        return std::make_unique<reporter_of<ide_stream_listener>>(out);
    return std::make_unique<reporter_of<eclipse_listener>>();
}

inline int fail_usage(std::string const& message)
{
    std::cerr << "tavo: " << message << " (see --help)\n";
    return 2;
}

inline int run_main(int argc, char** argv, suite const& s, char const* name)
{
    sharding_protocol const protocol;
    command_line cl;
    std::string problem = parse(argc, argv, cl);
    if (problem.empty() && cl.help) {
        std::cout << usage;
        return 0;
    }
    std::unordered_map<std::string, char const*> tags;
    if (problem.empty())
        problem = check_names(s, tags);
    if (problem.empty())
        problem = sharding_protocol::apply(cl);
    if (problem.empty() && cl.chosen.unknown_name(s) != nullptr)
        problem = "no test is named '" + listed(*cl.chosen.unknown_name(s)) + "'";
    if (!problem.empty())
        return fail_usage(problem);

    suite const chosen = cl.chosen.apply(s, tags);
    if (chosen.empty()) {
        std::cerr << "tavo: no test matches the selection; nothing was run\n";
        return 2;
    }
    if (cl.order.shuffle && !cl.seeded)
        cl.order.seed = std::random_device()();
    suite const run = cl.order.apply(chosen);
    if (cl.order.shuffle)
        std::cerr << "tavo: shuffled with --seed " << cl.order.seed << '\n';

    if (cl.list) {
        std::string text;
        for (test const& t : run) {
            text += listed(t.name());
            auto const tagged = tags.find(t.name());
            if (cl.verbose && tagged != tags.end())
                text += '\t' + listed(tagged->second);
            text += '\n';
        }
        std::cout << text << std::flush;
        return 0;
    }

    if (cl.reporters.empty())
        cl.reporters.push_back({"ide", ""});
    // A JUnit report files each test's output with the test; a reporter on the console still
    // shows it there.
    bool junit = false, console = false;
    for (reporter_choice const& r : cl.reporters) {
        junit = junit || r.kind == "junit";
        console = console || (r.kind != "junit" && r.file.empty());
    }
    std::unique_ptr<output_capture> const capture = junit ? std::make_unique<output_capture>(console) : nullptr;
    std::vector<std::unique_ptr<fd_buffer>> files;
    std::vector<std::unique_ptr<std::ostream>> file_streams;
    std::vector<std::unique_ptr<reporter>> owned;
    std::vector<reporter*> reporters;
    for (reporter_choice const& r : cl.reporters) {
        std::ostream* file = nullptr;
        if (!r.file.empty()) {
            files.push_back(std::make_unique<fd_buffer>(r.file.c_str()));
            if (!files.back()->is_open())
                return fail_usage("cannot write the " + r.kind + " report to '" + r.file + "'");
            file_streams.push_back(std::make_unique<std::ostream>(files.back().get()));
            file = file_streams.back().get();
        }
        owned.push_back(make_reporter(cl, r.kind, file, capture.get()));
        reporters.push_back(owned.back().get());
    }

    // A test that crashes, exits or hangs still leaves its error record and the end of the report.
    // Without --isolate the timeout ends the run at the test that hangs; with it each child is
    // timed instead, and no alarm may go off in this process.
    crash_guard::install(cl.isolate ? 0 : cl.timeout, detail::timeout_text(cl.timeout));
    guarded_listener<capturing_listener<multi_listener>> all(
        capturing_listener<multi_listener>(multi_listener(reporters), capture.get()));
    runner<guarded_listener<capturing_listener<multi_listener>>> r(all);
    r.begin(run, name);
    bool passed = true;
    isolation const isolated{cl.timeout};
    for (test const& t : run) {
        bool const this_one = cl.isolate ? run_isolated(r, t, isolated) : r(t);
        passed = this_one && passed;
        if (!passed && cl.fail_fast)
            break;
    }
    r.end(run, name);
    for (auto const& f : files) {
        f->close();
        if (!f->good())
            std::cerr << "tavo: a report file could not be written completely\n";
    }
    return passed ? 0 : 1;
}

} // namespace detail

// Runs `s` as the command line asks and returns the exit status: 0 when every selected test
// passed, 1 when one did not, 2 when the command line is wrong or selects nothing.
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
