// isolation: one test run in a child process, so a crash, an exit or a hang ends that test alone.
#ifndef TAVO_TAVO_ISOLATION_HPP
#define TAVO_TAVO_ISOLATION_HPP

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "detail/child.hpp"
#include "detail/crash_site.hpp"
#include "detail/failed_checks.hpp"
#include "detail/outcome.hpp"
#include "detail/output.hpp"
#include "detail/platform.hpp"
#include "detail/sections.hpp"
#include "detail/text.hpp"
#include "tavo_format.hpp"
#include "tavo_test.hpp"

namespace tavo {

struct isolation {
    double timeout_seconds = 0; // above 0: a test still running after this long is killed
};

// Runs one test in a child process and reports its outcome through r's own operations, start first,
// so every listener reads it as if the test had run in process. A child that crashes, exits or runs
// past the timeout ends as an error ("crashed: SIGSEGV", "exited with status 3", "timed out after
// 2 s"); the process running the suite goes on. True when the test passed.
template <class Runner>
bool run_isolated(Runner& r, test const& t, isolation const& opts)
{
    detail::failed_checks::clear(); // its record is set up here once, not in every child
    try {
        r.start(t);
    } catch (...) {
        return detail::report_outcome(r, t, detail::thrown());
    }
    detail::flush_standard_streams();
    int ends[2] = {-1, -1};
    detail::child_process child;
    detail::platform::process_id pid = -1;
    // Shared with every child, one at a time, for the program's life: where the child's test is.
    static char* const site = detail::platform::shared_block(detail::crash_site::size);
    if (site != nullptr)
        detail::crash_site::clear(site);
    if (detail::open_pipe(ends)) {
        child.from_child = ends[0];
        pid = detail::platform::fork_process();
    }
    if (pid < 0) {
        int const problem = errno;
        if (ends[1] >= 0)
            detail::platform::close_descriptor(ends[1]);
        r.error(t, ("could not start a process for the test: " + std::string(std::strerror(problem))).c_str());
        return false;
    }
    if (pid == 0) {
        detail::platform::close_descriptor(ends[0]);
        detail::crash_site::use(site);
        detail::be_the_child(t, ends[1]);
    }
    child.pid = pid;
    detail::platform::close_descriptor(ends[1]);

    std::string got;
    bool const in_time = detail::collect(child, opts.timeout_seconds, got);
    // The child's sections went with it; those of a test run here before must not stand for them.
    detail::section_tree::current().trace.clear();
    detail::test_outcome o;
    unsigned long long checks = 0;
    if (detail::decoded(got, o, checks)) {
        // The child's checks count here, where the reports read the count.
        detail::add_checks(checks);
        return detail::report_outcome(r, t, o);
    }
    std::string cause = !in_time             ? detail::timed_out_after(detail::timeout_text(opts.timeout_seconds))
                        : child.status == -1 ? "ended without an outcome"
                                             : detail::ending(child.status);
    return detail::report_outcome(r, t, detail::ended_outcome(std::move(cause), site));
}

} // namespace tavo

#endif
