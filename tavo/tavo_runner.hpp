// runner: runs a suite and sorts each test's outcome into success, failure or error.
#ifndef TAVO_TAVO_RUNNER_HPP
#define TAVO_TAVO_RUNNER_HPP

#include <exception>
#include <string>

#include "tavo_base.hpp"
#include "tavo_checks.hpp"
#include "tavo_demangle.hpp"
#include "tavo_failed_checks.hpp"
#include "tavo_listener.hpp"
#include "tavo_suite.hpp"

namespace tavo {
namespace detail {

// One failure standing for all of a test's failed checks: the first one's site, every reason.
inline test_failure all_of(failed_checks::snapshot const& failed)
{
    failed_check const& first = failed.kept[0]; // empty, with line 0, if none could be kept
    return {failed_checks::joined(failed, false), first.filename.c_str(), first.lineno};
}

// A check records its failure just before throwing it; a failure thrown by hand was not recorded
// and comes last.
inline void add_thrown(failed_checks::snapshot& failed, test_failure const& e)
{
    failed_check const* last = failed.count == 0 ? nullptr : &failed.kept[failed.count - 1];
    if (last == nullptr || last->lineno != e.lineno || last->reason != e.reason || last->filename != e.filename)
        failed.add(e.reason, e.filename, e.lineno);
}

} // namespace detail

// The runner is its own listener: events go to the inherited operations, bound at compile time,
// so a listener costs no virtual call and may hold whatever state it likes in this copy.
template <class Listener>
class runner : public Listener {
public:
    runner() : Listener() {}
    explicit runner(Listener& s) : Listener(s) {}

    // True when every test passed. Every test runs, whatever happened to the ones before it.
    bool operator()(suite const& s, char const* info)
    {
        this->begin(s, info);
        bool result = true;
        for (test const& t : s)
            result = runit(t) && result;
        this->end(s, info);
        return result;
    }

    // One test on its own, reported without a suite's begin and end.
    bool operator()(test const& t) { return runit(t); }

private:
    // Nothing a test throws gets past this: whatever it is ends as one report and a false result.
    // A test fails when a check failed while it ran, even if the test caught what the check threw
    // or the check was a soft one; all its failed checks then go into its one failure record.
    bool runit(test const& t)
    {
        static_cast<void>(detail::failed_checks_throw);
        static_cast<void>(detail::plain_failures_formatted);
        try {
            failed_checks::clear();
            this->start(t);
            t();
            if (failed_checks::count() == 0) {
                this->success(t, "OK");
                return true;
            }
            failed_checks::snapshot failed;
            failed_checks::take(failed);
            this->failure(t, detail::all_of(failed));
        } catch (test_failure const& e) {
            failed_checks::snapshot failed;
            failed_checks::take(failed);
            detail::add_thrown(failed, e);
            if (failed.total == 1)
                this->failure(t, e);
            else
                this->failure(t, detail::all_of(failed));
        } catch (std::exception const& e) {
            report_error(t, demangle(e.what()).c_str());
        } catch (std::string& e) {
            report_error(t, e.c_str());
        } catch (char const*& e) {
            report_error(t, e);
        } catch (...) {
            report_error(t, "unknown exception thrown");
        }
        return false;
    }

    // An error is what ended the test; the checks that failed before it are told after it.
    void report_error(test const& t, char const* what)
    {
        if (failed_checks::count() == 0) {
            this->error(t, what);
            return;
        }
        failed_checks::snapshot failed;
        failed_checks::take(failed);
        std::string const text =
            std::string(detail::printable(what)) + " | after failed checks: " + failed_checks::joined(failed, true);
        this->error(t, text.c_str());
    }
};

template <class Listener>
runner<Listener> makeRunner(Listener& s)
{
    return runner<Listener>(s);
}

} // namespace tavo

#endif
