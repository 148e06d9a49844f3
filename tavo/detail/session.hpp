// The session: one run of a suite as its run_options ask, from the selection to the closed report
// files.
#ifndef TAVO_DETAIL_SESSION_HPP
#define TAVO_DETAIL_SESSION_HPP

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include "../tavo_crash_guard.hpp"
#include "../tavo_format.hpp"
#include "../tavo_runner.hpp"
#include "../tavo_suite.hpp"
#include "capture.hpp"
#include "catalog.hpp"
#include "catch_listing.hpp"
#include "cold.hpp"
#include "debugger.hpp"
#include "gtest_names.hpp"
#include "lean_vector.hpp"
#include "output.hpp"
#include "owned.hpp"
#include "platform.hpp"
#include "property_child.hpp"
#include "property_settings.hpp"
#include "reporters.hpp"
#include "run_options.hpp"
#include "run_policy.hpp"
#include "selection.hpp"
#include "suite_fixtures.hpp"
#include "supervisor.hpp"
#include "test_environment.hpp"

namespace tavo::detail {

// How the session's loop runs each test in this process: each test's end counted against the run
// policy, which says whether the run stops after it; the standard streams' buffers put back after
// each test; a check that failed between tests noted, since no test's record holds it.
struct in_process_policy {
    failure_count* failures;
    standard_buffers buffers;
    bool* failed_outside;

    template <class Runner>
    bool run_one(Runner& r, test const& t) const
    {
        if (failed_checks::count() != 0)
            *failed_outside = true;
        bool const passed = r(t);
        buffers.restore();
        failures->stop_after(!passed);
        return passed;
    }
    bool stops_at_failure() const { return failures->reached(); }
};

// The same loop under the supervisor, which runs each test in a worker.
struct supervised_policy {
    supervisor& boss;
    output_capture* capture;

    template <class Runner>
    bool run_one(Runner& r, test const& t) const
    {
        return boss.run_one(r, t, capture);
    }
    bool stops_at_failure() const { return boss.stops_at_failure(); }
};

// How many threads this process runs; 1 where the system does not say.
inline long threads_running()
{
    long const n = process_status_number("Threads:");
    return n > 0 ? n : 1;
}

// A seed for a shuffle that was given none: different from run to run and process to process.
inline std::uint64_t fresh_seed()
{
    auto const now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    auto const wall = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    return shuffle_draw(now ^ (wall << 17) ^ (static_cast<std::uint64_t>(platform::current_process()) << 40))();
}

// "suite" of "src/suite.test.cpp": the file's name without its folders and last extension.
inline std::string file_stem(std::string const& path)
{
    std::string name = path.substr(path.find_last_of('/') + 1);
    std::string::size_type const dot = name.rfind('.');
    return dot == 0 || dot == std::string::npos ? name : name.substr(0, dot);
}

// Counts the run's outcomes beside the reporters, for the exit status: a run whose every test
// skipped passed nothing, and says so as Catch2 3 does, with status 4. Silenced as `reporter` is:
// a header-only class has no source file to emit its vtable once.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wweak-vtables"
#endif
class outcome_tally final : public reporter {
public:
    std::size_t outcomes = 0, skips = 0;
    void begin(suite const&, char const*) override {}
    void end(suite const&, char const*) override {}
    void start(test const&) override {}
    void success(test const&, char const*) override { ++outcomes; }
    void failure(test const&, test_failure const&) override { ++outcomes; }
    void error(test const&, char const*) override { ++outcomes; }
    void skipped(test const&, char const*) override
    {
        ++outcomes;
        ++skips;
    }
    void prepare_last_words(test const&, last_words&) override {}
    bool all_skipped() const { return outcomes != 0 && skips == outcomes; }
};
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

inline int usage_error(std::string const& message)
{
    std::cerr << "tavo: " << message << " (see --help)\n";
    return 2;
}

class session {
    run_options& options;
    suite const& all;
    char const* name;
    suite_view view;

    // The report files, open for the whole run; their streams are what the reporters write to.
    struct report_file {
        owned<fd_buffer> buffer;
        owned<std::ostream> stream;
    };
    lean_vector<report_file> files;
    lean_vector<owned<reporter>> reporters;
    owned<output_capture> capture;

    TAVO_DETAIL_COLD void list(lean_vector<std::size_t> const& run) const
    {
        std::string text;
        for (std::size_t i : run) {
            test_facts const& t = view.facts[i];
            text += listed(t.name);
            if (options.verbose && (t.tags != nullptr || t.file != nullptr))
                text += '\t' + listed(t.tags != nullptr ? t.tags : "");
            if (options.verbose && t.file != nullptr)
                text += '\t' + listed(t.file) + ':' + std::to_string(t.line);
            text += '\n';
        }
        std::cout << text << std::flush;
    }

    // The reporters as the options ask, standard output's and files' alike; empty when all could be
    // made, else what is wrong. A report that files each test's output with the test has it
    // captured; a reporter on the console, if there is one, still shows that output there. The
    // files are emptied only once every one of them is open and no two are the same, so a run that
    // refuses its command line leaves every file as it was.
    TAVO_DETAIL_COLD std::string open_reporters(bool at_descriptors)
    {
        if (options.reporters.empty())
            options.reporters.push_back(default_report(options));
        bool wanted = false, console = false;
        for (reporter_choice const& r : options.reporters) {
            wanted = wanted || r.kind->wants_capture;
            console = console || (!r.kind->wants_capture && r.file.empty());
        }
        lean_vector<std::ostream*> streams;
        lean_vector<platform::file_identity> seen;
        for (reporter_choice const& r : options.reporters) {
            if (r.file.empty()) {
                streams.push_back(nullptr);
                continue;
            }
            auto buffer = make_owned<fd_buffer>(r.file.c_str());
            platform::file_identity id;
            if (!buffer->is_open() || !platform::identify(buffer->fd(), id))
                return std::string("cannot write the ") + r.kind->name + " report to '" + r.file + "'";
            for (auto const& other : seen)
                if (other.same_file(id) && !id.character_device)
                    return "two reporters write to '" + r.file + "'; give each its own file";
            seen.push_back(id);
            auto stream = make_owned<std::ostream>(buffer.get());
            streams.push_back(stream.get());
            files.push_back({std::move(buffer), std::move(stream)});
        }
        for (report_file const& f : files)
            f.buffer->empty();
        if (wanted)
            capture = make_owned<output_capture>(console, at_descriptors);
        for (std::size_t i = 0; i < options.reporters.size(); ++i)
            reporters.push_back(options.reporters[i].kind->make(streams[i], options, capture.get()));
        return {};
    }

    // Where the tests run: in workers under a supervisor, unless asked otherwise, or unless this
    // process cannot fork one faithfully; then why, for standard error.
    bool supervised(std::string& why) const
    {
        if (options.in_process || options.stop_in_debugger || !platform::workers_supported)
            return false;
        if (options.isolate || options.jobs > 1)
            return true;
        if (debugger_attached()) {
            why = "tavo: the tests run in this process, since a debugger is attached\n";
            return false;
        }
        if (threads_running() > 1) {
            why = "tavo: the tests run in this process, since it already runs other threads, which a "
                  "worker process would not have\n";
            return false;
        }
        return true;
    }

    // The run's problems that no test's record tells, for the exit status.
    std::string trouble;

    // True when every test passed.
    bool run_tests(suite const& run, bool supervise)
    {
        lean_vector<reporter*> to;
        for (auto const& r : reporters)
            to.push_back(r.get());
        to.push_back(&tally);
        // The listener stack, outermost first:
        //   runner              sorts each test's outcome; its loop runs the tests as the policy says
        //   guarded_listener    in process: arms the crash guard once every reporter has started the
        //                       test and left its last words, and disarms it before the outcome is
        //                       reported
        //   capturing_listener  in process: captures the test's output from after the reporters'
        //                       start to before its outcome, so no record is captured and the text
        //                       is in hand when the outcome reaches a report that files it
        //   fan_out             each event to every reporter, in the order they were asked for
        // Under the supervisor the workers capture, and no crash reaches this process.
        using stack = guarded_listener<capturing_listener<fan_out>>;
        stack listeners(capturing_listener<fan_out>(fan_out(to), supervise ? nullptr : capture.get()), !supervise);
        runner<stack> r(listeners);
        if (!supervise) {
            // A test that crashes, exits or hangs still leaves its error record and the end of
            // every report; the run ends there.
            crash_guard::install(options.timeout, timeout_text(options.timeout));
            bool failed_outside = false;
            failure_count failures(options.policy);
            in_process_policy const policy{&failures, {}, &failed_outside};
            bool const passed = r.run_suite(run, name, policy);
            suite_fixtures::tear_down_all();
            crash_guard::stop_timing();
            if (failed_outside || failed_checks::count() != 0)
                trouble = "a check failed outside any test";
            else if (capture && !capture->lost.empty())
                trouble = "output lost: " + capture->lost;
            return passed;
        }
        supervision how;
        how.jobs = options.jobs;
        how.isolate = options.isolate;
        how.policy = options.policy;
        how.timeout = options.timeout;
        for (report_file const& f : files)
            how.foreign.push_back(f.buffer->fd());
        worker_seed() = options.order.seed; // for a worker that is the program started again
        supervisor boss(run, how);
        bool const passed = r.run_suite(run, name, supervised_policy{boss, capture.get()});
        boss.finish();
        trouble = boss.trouble();
        interrupted = boss.interrupted();
        return passed;
    }

    int interrupted = 0;  // the signal that ended a supervised run early
    bool serving = false; // this program was started again as a worker (worker_start.hpp)
    outcome_tally tally;

    // Empty when the options, the environment and the suite's names and tags make sense together,
    // else what is wrong.
    TAVO_DETAIL_COLD std::string check_options()
    {
        std::string problem = view.read(all);
        bool const elsewhere = options.isolate || options.jobs > 1;
        char const* const how = options.isolate ? "--isolate" : "--jobs";
        if (problem.empty() && options.stop_in_debugger && elsewhere)
            problem =
                std::string("--break stops in the debugger in this process, and ") + how + " runs each test in another";
        if (problem.empty() && options.in_process && elsewhere)
            problem =
                std::string("--in-process runs the tests in this process, and ") + how + " runs each test in another";
        if (problem.empty() && elsewhere && !platform::workers_supported)
            problem =
                std::string(how) + " runs each test in a worker process, which tavo does not start on this system yet";
        if (problem.empty())
            problem = test_environment::apply(options);
        if (problem.empty() && options.chosen.unknown_name(view) != nullptr)
            problem = "no test is named '" + listed(*options.chosen.unknown_name(view)) + "'";
        return problem;
    }

    // GoogleTest's selection of `chosen` (all tests, hidden too, when nothing else selects): each
    // suite's tests together where its first test stands, whether or not that one is selected; by
    // --gtest_filter on their GoogleTest names; the disabled left out unless asked for. Or the exit status when the run
    // ends here: a listing, or two tests of one GoogleTest name.
    TAVO_DETAIL_COLD std::optional<int> choose_gtest(lean_vector<std::size_t>& chosen)
    {
        if (!options.selects) {
            chosen.clear();
            for (std::size_t i = 0; i < view.facts.size(); ++i)
                chosen.push_back(i);
        }
        lean_vector<gtest_name> names;
        lean_vector<std::size_t> kept;
        for (std::size_t i : chosen) {
            test_facts const& f = view.facts[i];
            kept.push_back(i);
            names.push_back(gtest_name_of(f.name, f.fixture, f.file, f.hidden, name));
        }
        // Each suite's tests in a row, the suites in the order their first tests come.
        lean_vector<std::size_t> grouped, group_names;
        lean_vector<bool> taken(kept.size(), false);
        for (std::size_t k = 0; k < kept.size(); ++k) {
            if (taken[k])
                continue;
            for (std::size_t j = k; j < kept.size(); ++j)
                if (!taken[j] && names[j].suite == names[k].suite) {
                    taken[j] = true;
                    if (!gtest_filter_selects(options.gtest_filter, names[j].full()))
                        continue;
                    grouped.push_back(kept[j]);
                    group_names.push_back(j);
                }
        }
        for (std::size_t a = 0; a < group_names.size(); ++a)
            for (std::size_t b = a + 1;
                 b < group_names.size() && names[group_names[b]].suite == names[group_names[a]].suite; ++b)
                if (names[group_names[b]].name == names[group_names[a]].name)
                    return usage_error("tests '" + listed(view.facts[grouped[a]].name) + "' and '" +
                                       listed(view.facts[grouped[b]].name) + "' have one GoogleTest name, " +
                                       names[group_names[a]].full());
        lean_vector<gtest_planned> plan;
        for (std::size_t k = 0; k < group_names.size(); ++k) {
            test_facts const& f = view.facts[grouped[k]];
            plan.push_back({names[group_names[k]], f.file != nullptr ? f.file : "", f.line});
        }
        if (options.gtest_list) {
            std::string text;
            for (std::size_t k = 0; k < plan.size(); ++k) {
                if (k == 0 || plan[k - 1].name.suite != plan[k].name.suite)
                    text += plan[k].name.suite + ".\n";
                text += "  " + plan[k].name.name + '\n';
            }
            std::cout << text << std::flush;
            // With --gtest_output, the listing's document too.
            for (reporter_choice const& r : options.reporters)
                if (r.kind->make == &make_gtest_xml || r.kind->make == &make_gtest_json) {
                    fd_buffer file(r.file.c_str());
                    std::string const doc = gtest_listing_document(plan, r.kind->make == &make_gtest_json);
                    file.empty();
                    if (!file.is_open() || file.sputn(doc.data(), static_cast<std::streamsize>(doc.size())) !=
                                               static_cast<std::streamsize>(doc.size()))
                        return usage_error("cannot write the listing to '" + r.file + "'");
                }
            return 0;
        }
        // The documents name the disabled tests and this shard's share of the others.
        chosen.clear();
        options.gtest_disabled = 0;
        options.gtest_plan.clear();
        for (std::size_t k = 0; k < group_names.size(); ++k) {
            if (!options.gtest_disabled_too && gtest_disabled(names[group_names[k]])) {
                ++options.gtest_disabled;
                options.gtest_plan.push_back(plan[k]);
                continue;
            }
            if (chosen.size() % options.order.shard_count == options.order.shard_index)
                options.gtest_plan.push_back(plan[k]);
            chosen.push_back(grouped[k]);
        }
        return std::nullopt;
    }

    // The selected tests in run order, in `order`; or the exit status when the run ends before any
    // test runs: a listing, a selection of nothing, or a selection too large to run.
    TAVO_DETAIL_COLD std::optional<int> choose(lean_vector<std::size_t>& order)
    {
        if (options.filenames_as_tags)
            for (test_facts& t : view.facts)
                if (t.file != nullptr)
                    t.tag_list.push_back("[#" + file_stem(t.file) + "]");
        lean_vector<std::size_t> chosen = options.chosen.apply(view);
        if (options.gtest)
            if (std::optional<int> const ended = choose_gtest(chosen))
                return ended;
        if (options.lexical)
            view.order_by_name(chosen);
        std::size_t const mine = options.order.in_shard(chosen.size());
        if (mine != 0 && options.order.repeat > run_order::max_runs / mine)
            return usage_error("--repeat " + std::to_string(options.order.repeat) + " runs " + std::to_string(mine) +
                               " tests more times than one run holds (" + std::to_string(run_order::max_runs) +
                               " runs)");
        if (options.catch_list != catch_listing::none) {
            // As Catch2 lists: nothing matched is an empty listing. The status is 0 for --list-tests,
            // as Catch2 3 and its catch_discover_tests have it, and the count for the others, as
            // Catch2 2 has it and its catch_discover_tests reads --list-test-names-only.
            std::size_t n = 0;
            std::cout << catch_list(options, name, view, options.order.apply(chosen), n) << std::flush;
            return options.catch_list == catch_listing::tests ? 0 : static_cast<int>(std::min<std::size_t>(n, 255));
        }
        if (chosen.empty() && !options.gtest) { // GoogleTest runs nothing and passes
            std::cerr << "tavo: no test matches the selection; nothing was run\n";
            return 2;
        }
        if (options.order.shuffle && !options.seeded)
            options.order.seed = options.gtest ? fresh_seed() % 99999 + 1 : fresh_seed(); // GoogleTest's range
        order = options.order.apply(chosen);
        if (options.order.shuffle && !serving)
            std::cerr << "tavo: shuffled with --seed " << options.order.seed << '\n';
        if (options.list) {
            list(order);
            return 0;
        }
        return std::nullopt;
    }

    // The reporters and their files, and where the tests run, in `supervise`; empty when all could
    // be had, else what is wrong. Why the tests run here when not asked to is told on standard
    // error once the reports are open.
    std::string make_reporters(bool& supervise)
    {
        for (reporter_choice const& r : options.reporters)
            if (r.kind->make == nullptr)
                return std::string("the ") + r.kind->name + " reporter only lists, with --list-tests";
        std::string why;
        supervise = supervised(why);
        std::string problem = open_reporters(!supervise);
        if (problem.empty())
            std::cerr << why;
        return problem;
    }

    // Runs the tests of `order` and closes the reports; the exit status, unless a signal
    // interrupted the run, which then ends the program as the signal would have.
    int run_chosen(lean_vector<std::size_t> const& order, bool supervise)
    {
        // Every test in the suite's order, as most runs have it, runs from the suite itself: a copy
        // of each test would cost a run of many empty tests more than it does to run them.
        bool every = order.size() == all.size();
        for (std::size_t k = 0; every && k < order.size(); ++k)
            every = order[k] == k;
        suite chosen;
        if (!every) {
            chosen.reserve(order.size());
            for (std::size_t i : order)
                chosen.push_back(all[i]);
        }
        suite const& run = every ? all : chosen;
        if (options.stop_in_debugger)
            failed_checks::on_recorded = &break_if_debugged;
        record_output::lost = false; // this run's reports alone
        section_tree::only_path() = options.sections;
        // Properties draw from the run's seed: the one given or told for the shuffle, else a new
        // one, which a falsified property tells with its replay.
        property_settings::current().seed = options.seeded || options.order.shuffle ? options.order.seed : fresh_seed();
        property_settings::current().runs = options.property_runs;
        property_settings::current().elsewhere = supervise ? &search_in_children : nullptr;
        bool const passed = run_tests(run, supervise);
        section_tree::only_path().clear();
        property_settings::current().elsewhere = nullptr;
        failed_checks::on_recorded = nullptr;
        bool complete = !record_output::lost;
        for (report_file const& f : files) {
            f.buffer->close();
            complete = complete && f.buffer->good();
        }
        if (!complete && trouble.empty())
            trouble = "a report could not be written completely";
        if (!trouble.empty())
            std::cerr << "tavo: " << trouble << '\n';
        if (interrupted != 0) {
            // Every report has ended; the program ends as the signal would have ended it.
            std::cerr << std::flush;
            platform::default_action(interrupted);
            platform::raise_signal(interrupted);
        }
        if (!passed || !trouble.empty())
            return 1;
        // Catch2 3's status for a run that skipped every test; GoogleTest's tools read 0 there.
        return tally.all_skipped() && !options.gtest ? 4 : 0;
    }

public:
    session(run_options& o, suite const& s, char const* suite_name) : options(o), all(s), name(suite_name) {}

    // The worker's side, in a program started again for it: the supervisor's selection and order,
    // made again from the same command line, environment and seed, and the tests it is handed.
    [[noreturn]] void serve(worker_call const& call)
    {
        serving = true;
        options.order.seed = call.seed;
        options.seeded = true;
        lean_vector<std::size_t> order;
        if (!check_options().empty() || choose(order).has_value())
            platform::end_process_now(2);
        suite run;
        run.reserve(order.size());
        for (std::size_t i : order)
            run.push_back(all[i]);
        section_tree::only_path() = options.sections;
        be_the_worker(run, call.ends, call.from, call.to);
    }

    // The exit status: 0 when every selected test passed, 1 when one did not, 2 when the options
    // or the environment are wrong or select nothing, 4 when every test that ran skipped.
    int run()
    {
        std::string problem = check_options();
        if (!problem.empty())
            return usage_error(problem);
        lean_vector<std::size_t> order;
        if (std::optional<int> const ended = choose(order))
            return *ended;
        bool supervise = false;
        problem = make_reporters(supervise);
        if (!problem.empty())
            return usage_error(problem);
        return run_chosen(order, supervise);
    }
};

} // namespace tavo::detail

#endif
