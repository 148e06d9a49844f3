// test_outcome: what one test came to, sorted from how it ended, and handed to a listener.
#ifndef TAVO_DETAIL_OUTCOME_HPP
#define TAVO_DETAIL_OUTCOME_HPP

#include <exception>
#include <string>

#include <unistd.h>

#include "../tavo_base.hpp"
#include "../tavo_demangle.hpp"
#include "../tavo_listener.hpp"
#include "../tavo_test.hpp"
#include "failed_checks.hpp"
#include "sections.hpp"
#include "text.hpp"

namespace tavo::detail {

enum class outcome_kind : char { success = 's', failure = 'f', error = 'e', skipped = 'k' };

// A plain value, so a test run elsewhere (in a child process) sends back exactly what it would
// have reported here, and one function reports it either way.
struct test_outcome {
    outcome_kind kind = outcome_kind::success;
    std::string text = "OK"; // the success message, the failure's reason, the error or why skipped
    bool null_text = false;  // an error thrown as a null char const*: the listener gets null too
    std::string file;        // a failure's site
    int line = 0;
};

inline test_outcome failure_outcome(std::string const& reason, std::string const& file, int line)
{
    return {outcome_kind::failure, reason, false, file, line};
}

// One failure standing for all of a test's failed checks: the first one's site, every reason.
inline test_outcome failure_of_all(failed_checks::snapshot const& failed)
{
    failed_check const& first = failed.kept[0]; // empty, with line 0, if none could be kept
    return failure_outcome(failed_checks::joined(failed, false), first.filename, first.lineno);
}

// The test returned: it passed, unless checks failed while it ran (soft ones, or checks whose
// throw the test caught), which all go into one failure.
inline test_outcome returned()
{
    if (failed_checks::count() == 0)
        return {};
    failed_checks::snapshot failed;
    failed_checks::take(failed);
    return failure_of_all(failed);
}

// An error is what ended the test; the checks that failed before it are told after it.
inline test_outcome error_after_checks(char const* what)
{
    if (failed_checks::count() == 0)
        return {outcome_kind::error, what != nullptr ? what : "", what == nullptr, {}, 0};
    failed_checks::snapshot failed;
    failed_checks::take(failed);
    return {outcome_kind::error,
            std::string(printable(what)) + " | after failed checks: " + failed_checks::joined(failed, true),
            false,
            {},
            0};
}

// Called in a handler for anything but a failure or a skip: what the exception says, and whether
// it was a null char const*.
inline std::string error_text(bool& null)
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
inline test_outcome skipped_outcome(test_skipped const& s)
{
    if (failed_checks::count() != 0)
        return returned();
    return {outcome_kind::skipped, s.why, false, {}, 0};
}

// Called in a handler: the exception being handled, sorted. A test_failure is a failure, which
// stands for all the test's failed checks; anything else is an error, told by its text. What the
// sorting itself throws (demangling out of memory) leaves the caller.
inline test_outcome thrown()
{
    try {
        throw;
    } catch (test_failure const& e) {
        failed_checks::snapshot failed;
        failed_checks::take(failed);
        if (!failed.holds(e.reason, e.filename, e.lineno))
            failed.add(e.reason, e.filename, e.lineno); // thrown by hand: it comes last
        if (failed.total == 1)
            return failure_outcome(e.reason, e.filename, e.lineno);
        return failure_of_all(failed);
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
            if (!failed_checks::holds(e.reason, e.filename, e.lineno)) // thrown by hand
                failed_checks::add(in_path(sections, e.reason), e.filename.c_str(), e.lineno);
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
        std::string const where = sections.path();
        return where.empty() ? text : where + ": " + text;
    }
};

// A test that forks and whose child returns from the test instead of ending: the child would go
// on to report this test and run every later one beside its parent. It ends here, before it
// writes anything, as a child that returned would; whatever way it leaves the test.
class forked_child_returns {
    pid_t const pid = ::getpid();

public:
    forked_child_returns() = default;
    forked_child_returns(forked_child_returns const&) = delete;
    forked_child_returns& operator=(forked_child_returns const&) = delete;
    ~forked_child_returns()
    {
        if (::getpid() != pid)
            ::_exit(0);
    }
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
template <class Start>
test_outcome outcome_of_test(test const& t, Start&& start)
{
    forked_child_returns const same_process;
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

// Hands the outcome to the listener operation it names; true for a success. A `success` that
// throws is sorted like a throw of the test, since reporting the pass is part of running it;
// what `failure` or `error` throw leaves the caller.
template <class Listener>
bool report_outcome(Listener& l, test const& t, test_outcome const& o)
{
    char const* const text = o.null_text ? nullptr : o.text.c_str();
    if (o.kind == outcome_kind::failure) {
        l.failure(t, test_failure(o.text, o.file.c_str(), o.line));
        return false;
    }
    if (o.kind == outcome_kind::error) {
        l.error(t, text);
        return false;
    }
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
