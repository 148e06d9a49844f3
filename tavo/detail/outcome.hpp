// test_outcome: what one test came to, sorted from how it ended, and handed to a listener.
#ifndef TAVO_DETAIL_OUTCOME_HPP
#define TAVO_DETAIL_OUTCOME_HPP

#include <exception>
#include <string>

#include "../tavo_base.hpp"
#include "../tavo_demangle.hpp"
#include "../tavo_test.hpp"
#include "failed_checks.hpp"
#include "text.hpp"

namespace tavo::detail {

enum class outcome_kind : char { success = 's', failure = 'f', error = 'e' };

// A plain value, so a test run elsewhere (in a child process) sends back exactly what it would
// have reported here, and one function reports it either way.
struct test_outcome {
    outcome_kind kind = outcome_kind::success;
    std::string text = "OK"; // the success message, the failure's reason or the error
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

// Called in a handler: the exception being handled, sorted. A test_failure is a failure, which
// stands for all the test's failed checks; anything else is an error, told by its text. What the
// sorting itself throws (demangling out of memory) leaves the caller.
inline test_outcome thrown()
{
    try {
        throw;
    } catch (test_failure const& e) {
        // A check records its failure just before throwing it; a failure thrown by hand was not
        // recorded and comes last.
        failed_checks::snapshot failed;
        failed_checks::take(failed);
        failed_check const* last = failed.count == 0 ? nullptr : &failed.kept[failed.count - 1];
        if (last == nullptr || last->lineno != e.lineno || last->reason != e.reason || last->filename != e.filename)
            failed.add(e.reason, e.filename, e.lineno);
        if (failed.total == 1)
            return failure_outcome(e.reason, e.filename, e.lineno);
        return failure_of_all(failed);
    } catch (std::exception const& e) {
        return error_after_checks(demangle(e.what()).c_str());
    } catch (std::string& e) {
        return error_after_checks(e.c_str());
    } catch (char const*& e) {
        return error_after_checks(e);
    } catch (...) {
        return error_after_checks("unknown exception thrown");
    }
}

// Runs `body` (the test, and in process its start before it) and sorts how it ended: the one
// sorting of every test, in process and in a child alike.
template <class Body>
test_outcome outcome_of(Body&& body)
{
    try {
        body();
        return returned();
    } catch (...) {
        return thrown();
    }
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
        l.success(t, text);
        return true;
    } catch (...) {
        return report_outcome(l, t, thrown());
    }
}

} // namespace tavo::detail

#endif
