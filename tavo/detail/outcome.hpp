// test_outcome: what one test came to, sorted from how it ended, and handed to a listener.
#ifndef TAVO_DETAIL_OUTCOME_HPP
#define TAVO_DETAIL_OUTCOME_HPP

#include <cstddef>
#include <exception>
#include <string>
#include <utility>

#include "../tavo_base.hpp"
#include "../tavo_demangle.hpp"
#include "../tavo_listener.hpp"
#include "../tavo_test.hpp"
#include "death_call.hpp"
#include "failed_checks.hpp"
#include "failure.hpp"
#include "lean_vector.hpp"
#include "platform/basic.hpp"
#include "property_settings.hpp"
#include "sections.hpp"
#include "suite_fixtures.hpp" // what runs a test runs its fixture's suite set-up
#include "text.hpp"

namespace tavo::detail {

enum class outcome_kind : char { success = 's', failure = 'f', error = 'e', skipped = 'k' };

// A plain value, so a test run elsewhere (in a child process) sends back exactly what it would
// have reported here, and one function reports it either way.
struct test_outcome {
    outcome_kind kind = outcome_kind::success;
    std::string text = "OK"; // the success message, the error or why skipped; a failure has none
    bool null_text = false;  // an error thrown as a null char const*: the listener gets null too
    // Every check that failed while the test ran, soft ones included, in order: a failure's whole
    // story, and for an error, what failed before it. Past the kept ones they are only counted.
    lean_vector<failure> failures;
    std::size_t failures_total = 0;
    // An error that ended the test's process (a crash, an exit, a timeout, an interrupt), not one
    // the test threw.
    bool ended_process = false;
    lean_vector<std::string> sections; // where the test was when its process ended, outermost first
};

inline test_outcome error_outcome(std::string text, bool ended_process = false)
{
    test_outcome o;
    o.kind = outcome_kind::error;
    o.text = std::move(text);
    o.ended_process = ended_process;
    return o;
}

// What a supervising process reports for a test whose process ended under it: the cause, and
// where the test was as the block it shared with that process says (crash_site).
inline test_outcome ended_outcome(std::string cause, char const* site = nullptr)
{
    std::size_t length = 0;
    char const* const where = crash_site::text(site, length);
    test_outcome o = error_outcome(std::move(cause.append(where, length)), true);
    o.sections = crash_site::sections(site);
    return o;
}

// The line a record shows for the outcome: an error names the checks that failed before it.
TAVO_COLD inline std::string record_text(test_outcome const& o)
{
    if (o.kind == outcome_kind::failure)
        return joined(o.failures, o.failures_total, false);
    if (o.kind == outcome_kind::error && o.failures_total != 0)
        return std::string(printable(o.null_text ? nullptr : o.text.c_str())) +
               after_failed_checks(o.failures, o.failures_total);
    return o.text;
}

// What the checks recorded while the test ran, into the outcome.
inline void take_failures(test_outcome& o) { failed_checks::take(o.failures, o.failures_total); }

// The test returned: it passed, unless checks failed while it ran (soft ones, or checks whose
// throw the test caught).
TAVO_COLD inline test_outcome failed_outcome()
{
    test_outcome o;
    o.kind = outcome_kind::failure;
    o.text.clear();
    take_failures(o);
    return o;
}

inline test_outcome returned() { return failed_checks::count() == 0 ? test_outcome() : failed_outcome(); }

// An error is what ended the test; the checks that failed before it go with it.
TAVO_COLD inline test_outcome error_after_checks(char const* what)
{
    test_outcome o;
    o.kind = outcome_kind::error;
    o.text = what != nullptr ? what : "";
    o.null_text = what == nullptr;
    if (failed_checks::count() != 0)
        take_failures(o);
    return o;
}

// Called in a handler for anything but a failure or a skip: what the exception says, and whether
// it was a null char const*.
TAVO_COLD inline std::string error_text(bool& null)
{
    null = false;
    try {
        throw;
    } catch (std::exception const& e) {
        return demangle(e.what());
    } catch (std::string& e) {
        return e;
    } catch (char const*& e) {
        null = e == nullptr;
        return null ? std::string() : std::string(e);
    } catch (...) {
        return "unknown exception thrown";
    }
}

inline test_outcome error_after_checks(std::string const& what, bool null)
{
    return error_after_checks(null ? nullptr : what.c_str());
}

// A skip stands unless a check failed first.
TAVO_COLD inline test_outcome skipped_outcome(test_skipped const& s)
{
    if (failed_checks::count() != 0)
        return returned();
    test_outcome o;
    o.kind = outcome_kind::skipped;
    o.text = s.why;
    return o;
}

// A failure that code threw by hand rather than a check: its reason is its message, in the sections
// of the path that threw it, and it comes after what the checks recorded.
TAVO_COLD inline void add_thrown_by_hand(test_failure const& e, lean_vector<std::string> sections = {}) noexcept
{
    if (failed_checks::holds(e.reason, e.filename, e.lineno))
        return;
    try {
        failure f = failure::of_message("", e.reason, e.filename, e.lineno);
        f.sections = std::move(sections);
        failed_checks::add_placed(std::move(f));
    } catch (...) { // out of memory: counted all the same
        failed_checks::add_placed(failure{});
    }
}

// Called in a handler: the exception being handled, sorted. A test_failure is a failure, which
// stands for all the test's failed checks; anything else is an error, told by its text. What the
// sorting itself throws (demangling out of memory) leaves the caller.
TAVO_COLD inline test_outcome thrown()
{
    try {
        throw;
    } catch (test_failure const& e) {
        add_thrown_by_hand(e);
        test_outcome o = returned();
        if (o.failures.empty()) { // none could be kept: the one thrown stands for them
            o.failures_total = o.failures_total != 0 ? o.failures_total : 1;
            try {
                o.failures.push_back(failure::of_message("", e.reason, e.filename, e.lineno));
            } catch (...) { // NOLINT(bugprone-empty-catch): the count still tells
            }
        }
        return o;
    } catch (test_skipped const& e) {
        return skipped_outcome(e);
    } catch (...) {
        bool null = false;
        std::string const what = error_text(null);
        return error_after_checks(what, null);
    }
}

// How the paths of a test with sections ended, beyond their failed checks, which stay recorded
// until the last path has run: the first error, with its path, and the first skip.
struct path_ends {
    bool errored = false, null_error = false, skipped = false;
    std::string error, why;

    // Called in a handler, for the path that threw.
    void note(section_tree const& sections)
    {
        try {
            throw;
        } catch (test_failure const& e) {
            add_thrown_by_hand(e, sections.path());
        } catch (test_skipped const& e) {
            if (!skipped) {
                skipped = true;
                why = e.why;
            }
        } catch (...) {
            bool null = false;
            std::string const what = error_text(null);
            if (!errored) {
                errored = true;
                null_error = null && sections.path().empty();
                error = in_path(sections, what);
            }
        }
    }

    static std::string in_path(section_tree const& sections, std::string const& text)
    {
        lean_vector<std::string> const where = sections.path();
        if (where.empty())
            return text;
        std::string out;
        append_joined(out, where, " / ");
        return out + ": " + text;
    }
};

// A test that forks and whose child returns from the test instead of ending: the child would go
// on to report this test and run every later one beside its parent. It ends here, before it
// writes anything, as a child that returned would; whatever way it leaves the test.
class forked_child_returns {
    platform::process_id const pid;

public:
    // `here`: this process, when the caller knows it already, which spares asking the system.
    explicit forked_child_returns(platform::process_id here = 0) : pid(here != 0 ? here : platform::current_process())
    {
    }
    forked_child_returns(forked_child_returns const&) = delete;
    forked_child_returns& operator=(forked_child_returns const&) = delete;
    ~forked_child_returns()
    {
        if (platform::current_process() != pid)
            platform::end_process_now(0);
    }
};

// The test that is running, while it runs, for what names it (a property's replay).
class running_test {
    test const* const before = property_settings::current().running;

public:
    explicit running_test(test const& t) { property_settings::current().running = &t; }
    ~running_test() { property_settings::current().running = before; }
    running_test(running_test const&) = delete;
    running_test& operator=(running_test const&) = delete;
};

// A start with nothing to do, for a test whose listeners started it in another process.
struct started_elsewhere {
    void operator()() const {}
};

// Runs the test after `start` (the listeners' start, in process) and sorts how it ended: the one
// sorting of every test, in process and in a child alike. A test with sections runs again from
// its top for each path left, whatever the paths before did: their failed checks make one
// failure, each told with its path; an error, told with its path, makes the outcome an error
// once every path has run; a skip stands when nothing failed.
// `here` is this process when the caller knows it, or 0.
template <class Start>
test_outcome outcome_of_test(test const& t, Start&& start, platform::process_id here = 0)
{
    forked_child_returns const same_process(here);
    death_call::test_starts(t);
    running_test const named(t);
    section_tree& sections = section_tree::current();
    sections.clear();
    path_ends ends;
    bool returned_normally = false;
    try {
        start();
        sections.begin_run();
        t();
        returned_normally = true;
    } catch (...) {
        if (!sections.used())
            return thrown();
        ends.note(sections);
    }
    if (!sections.used())
        return returned();
    while (sections.end_run(returned_normally)) {
        sections.begin_run();
        returned_normally = false;
        try {
            t();
            returned_normally = true;
        } catch (...) {
            ends.note(sections);
        }
    }
    if (ends.errored)
        return error_after_checks(ends.error, ends.null_error);
    if (ends.skipped)
        return skipped_outcome(test_skipped{ends.why});
    return returned();
}

// The outcome being reported, while a listener's outcome operation runs: where a report finds the
// parts of each failure beside the record's line. Null when a listener is called by other code.
inline test_outcome const* outcome_in_report = nullptr;

// Which worker ran the test being started and reported, from 1 (its place among the supervisor's
// workers); 0 in this process. A report that tells parallel flows apart reads it.
inline std::size_t worker_in_report = 0;

class reporting_outcome {
    test_outcome const* const before = outcome_in_report;

public:
    explicit reporting_outcome(test_outcome const& o) { outcome_in_report = &o; }
    ~reporting_outcome() { outcome_in_report = before; }
    reporting_outcome(reporting_outcome const&) = delete;
    reporting_outcome& operator=(reporting_outcome const&) = delete;
};

// Hands the outcome to the listener operation it names; true for a success. A `success` that
// throws is sorted like a throw of the test, since reporting the pass is part of running it;
// what `failure` or `error` throw leaves the caller.
template <class Listener>
bool report_outcome(Listener& l, test const& t, test_outcome const& o)
{
    reporting_outcome const reporting(o);
    if (o.kind == outcome_kind::failure) {
        failure const* const first = o.failures.empty() ? nullptr : &o.failures[0];
        l.failure(t, test_failure(record_text(o), first != nullptr ? first->file.c_str() : "",
                                  first != nullptr ? first->line : 0));
        return false;
    }
    if (o.kind == outcome_kind::error) {
        std::string const text = record_text(o);
        l.error(t, o.null_text && o.failures_total == 0 ? nullptr : text.c_str());
        return false;
    }
    char const* const text = o.null_text ? nullptr : o.text.c_str();
    try {
        if (o.kind == outcome_kind::skipped)
            report_skipped(l, t, text);
        else
            l.success(t, text);
        return true;
    } catch (...) {
        return report_outcome(l, t, thrown());
    }
}

} // namespace tavo::detail

#endif
