// The session: one run of a suite as its run_options ask, from the selection to the closed report
// files.
#ifndef TAVO_DETAIL_SESSION_HPP
#define TAVO_DETAIL_SESSION_HPP

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "../tavo_crash_guard.hpp"
#include "../tavo_format.hpp"
#include "../tavo_isolation.hpp"
#include "../tavo_runner.hpp"
#include "../tavo_suite.hpp"
#include "capture.hpp"
#include "catalog.hpp"
#include "debugger.hpp"
#include "output.hpp"
#include "reporters.hpp"
#include "run_options.hpp"
#include "selection.hpp"
#include "test_environment.hpp"

namespace tavo::detail {

// How the session's loop runs each test: in process, or in a child of its own; after a test that
// did not pass, on or not.
struct session_policy {
    bool isolate = false;
    bool fail_fast = false;
    isolation isolated;

    template <class Runner>
    bool run_one(Runner& r, test const& t) const
    {
        return isolate ? run_isolated(r, t, isolated) : r(t);
    }
    bool stops_at_failure() const { return fail_fast; }
};

// A seed for a shuffle that was given none: different from run to run and process to process.
inline std::uint64_t fresh_seed()
{
    auto const now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    auto const wall = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    return shuffle_draw(now ^ (wall << 17) ^ (static_cast<std::uint64_t>(::getpid()) << 40))();
}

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
        std::unique_ptr<fd_buffer> buffer;
        std::unique_ptr<std::ostream> stream;
    };
    std::vector<report_file> files;
    std::vector<std::unique_ptr<reporter>> reporters;
    std::unique_ptr<output_capture> capture;

    void list(std::vector<std::size_t> const& run) const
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
    // captured; a reporter on the console, if there is one, still shows that output there.
    std::string make_reporters()
    {
        if (options.reporters.empty())
            options.reporters.push_back({&reporter_catalog[0], ""});
        bool wanted = false, console = false;
        for (reporter_choice const& r : options.reporters) {
            wanted = wanted || r.kind->wants_capture;
            console = console || (!r.kind->wants_capture && r.file.empty());
        }
        if (wanted)
            capture = std::make_unique<output_capture>(console);
        for (reporter_choice const& r : options.reporters) {
            std::ostream* file = nullptr;
            if (!r.file.empty()) {
                auto buffer = std::make_unique<fd_buffer>(r.file.c_str());
                if (!buffer->is_open())
                    return std::string("cannot write the ") + r.kind->name + " report to '" + r.file + "'";
                auto stream = std::make_unique<std::ostream>(buffer.get());
                file = stream.get();
                files.push_back({std::move(buffer), std::move(stream)});
            }
            reporters.push_back(r.kind->make(file, options, capture.get()));
        }
        return {};
    }

    // True when every test passed.
    bool run_tests(suite const& run)
    {
        // A test that crashes, exits or hangs still leaves its error record and the end of every
        // report. Without --isolate the timeout ends the run at the test that hangs; with it each
        // child is timed instead, and no alarm may go off in this process.
        crash_guard::install(options.isolate ? 0 : options.timeout, timeout_text(options.timeout));
        std::vector<reporter*> to;
        for (auto const& r : reporters)
            to.push_back(r.get());
        // The listener stack, outermost first:
        //   runner              sorts each test's outcome; its loop runs the tests as the policy says
        //   guarded_listener    arms the crash guard once every reporter has started the test and
        //                       left its last words, and disarms it before the outcome is reported
        //   capturing_listener  captures the test's output from after the reporters' start to
        //                       before its outcome, so no record is captured and the text is in hand
        //                       when the outcome reaches a report that files it
        //   fan_out             each event to every reporter, in the order they were asked for
        using stack = guarded_listener<capturing_listener<fan_out>>;
        stack listeners(capturing_listener<fan_out>(fan_out(to), capture.get()));
        runner<stack> r(listeners);
        session_policy const policy{options.isolate, options.fail_fast, isolation{options.timeout}};
        return r.run_suite(run, name, policy);
    }

public:
    session(run_options& o, suite const& s, char const* suite_name) : options(o), all(s), name(suite_name) {}

    // The exit status: 0 when every selected test passed, 1 when one did not, 2 when the options
    // or the environment are wrong or select nothing.
    int run()
    {
        std::string problem = view.read(all);
        if (problem.empty() && options.stop_in_debugger && options.isolate)
            problem = "--break stops in the debugger in this process, and --isolate runs each test in another";
        if (problem.empty())
            problem = test_environment::apply(options);
        if (problem.empty() && options.chosen.unknown_name(view) != nullptr)
            problem = "no test is named '" + listed(*options.chosen.unknown_name(view)) + "'";
        if (!problem.empty())
            return usage_error(problem);

        std::vector<std::size_t> const chosen = options.chosen.apply(view);
        if (chosen.empty()) {
            std::cerr << "tavo: no test matches the selection; nothing was run\n";
            return 2;
        }
        if (options.order.shuffle && !options.seeded)
            options.order.seed = fresh_seed();
        std::vector<std::size_t> const order = options.order.apply(chosen);
        if (options.order.shuffle)
            std::cerr << "tavo: shuffled with --seed " << options.order.seed << '\n';
        if (options.list) {
            list(order);
            return 0;
        }

        problem = make_reporters();
        if (!problem.empty())
            return usage_error(problem);
        suite run;
        run.reserve(order.size());
        for (std::size_t i : order)
            run.push_back(all[i]);
        if (options.stop_in_debugger)
            failed_checks::on_recorded = &break_if_debugged;
        bool const passed = run_tests(run);
        failed_checks::on_recorded = nullptr;
        for (report_file const& f : files) {
            f.buffer->close();
            if (!f.buffer->good())
                std::cerr << "tavo: a report file could not be written completely\n";
        }
        return passed ? 0 : 1;
    }
};

} // namespace tavo::detail

#endif
