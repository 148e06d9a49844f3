// Stopping in a debugger at a failed check (--break), and only when one is attached.
#ifndef TAVO_DETAIL_DEBUGGER_HPP
#define TAVO_DETAIL_DEBUGGER_HPP

#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace tavo::detail {

// A number from the process's status file on Linux ("TracerPid:", "Threads:"); -1 where there is none.
inline long process_status_number(char const* field)
{
    int const fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    char text[4096];
    ssize_t const n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0)
        return -1;
    text[n] = '\0';
    char const* const at = std::strstr(text, field);
    if (at == nullptr)
        return -1;
    char const* p = at + std::strlen(field);
    while (*p == ' ' || *p == '\t')
        ++p;
    long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        value = value * 10 + (*p - '0');
    return value;
}

// Linux says who traces a process in its status file; elsewhere no debugger is ever seen, and the
// failure goes on as without --break.
inline bool debugger_attached() { return process_status_number("TracerPid:") > 0; }

// A SIGTRAP stops the debugger at the check's frame, a few calls up; with no debugger it would
// end the program, so it is raised only under one.
inline void break_if_debugged()
{
    if (debugger_attached())
        std::raise(SIGTRAP);
}

} // namespace tavo::detail

#endif
