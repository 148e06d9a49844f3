// Stopping in a debugger at a failed check (--break), and only when one is attached.
#ifndef TAVO_DETAIL_DEBUGGER_HPP
#define TAVO_DETAIL_DEBUGGER_HPP

#include "platform.hpp"

namespace tavo::detail {

// A number from the process's status file on Linux ("TracerPid:", "Threads:"); -1 where there is none.
using platform::process_status_number;

// Linux says who traces a process in its status file; elsewhere no debugger is ever seen, and the
// failure goes on as without --break.
using platform::debugger_attached;

// A SIGTRAP stops the debugger at the check's frame, a few calls up; with no debugger it would
// end the program, so it is raised only under one.
inline void break_if_debugged()
{
    if (debugger_attached())
        platform::trap_into_debugger();
}

} // namespace tavo::detail

#endif
