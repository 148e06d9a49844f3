// The part of the POSIX seam that the record-writing headers need (tavo.hpp, tavo_runner.hpp and
// the listeners): writing and reading descriptors, report files, the process's identity and end,
// a monotonic clock. Kept apart from posix.hpp, so a source that only runs suites does not parse
// the headers of processes, signals and threads.
#ifndef TAVO_DETAIL_PLATFORM_POSIX_BASIC_HPP
#define TAVO_DETAIL_PLATFORM_POSIX_BASIC_HPP

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <sys/types.h>
#include <time.h> // NOLINT(modernize-deprecated-headers): POSIX declares clock_gettime here
#include <unistd.h>

#include "../converted.hpp"

namespace tavo::detail::platform {

// All of it, through interruptions; false when the descriptor takes no more. Async-signal-safe,
// so the crash guard writes its last records with it too.
inline bool write_all(int fd, char const* data, std::size_t size)
{
    while (size > 0) {
        ssize_t const n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The bytes of a file from `from` to `to`, as many as it holds.
inline std::string read_range(int fd, std::uint64_t from, std::uint64_t to)
{
    std::string text;
    if (to > from) {
        text.resize(converted<std::size_t>(to - from));
        ssize_t const n = ::pread(fd, &text[0], text.size(), static_cast<off_t>(from));
        text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    }
    return text;
}

// The descriptor under a C stream; -1 for none.
inline int descriptor_of(std::FILE* f) { return f != nullptr ? fileno(f) : -1; }

// False when closing failed (the last writes may not have reached the file).
inline bool close_descriptor(int fd) { return ::close(fd) == 0; }

// Cut to nothing; true too for a device or pipe, which has nothing to empty.
inline bool empty_file(int fd) { return ::ftruncate(fd, 0) == 0 || errno == EINVAL; }

// A report file: created, or opened as it is, for writing; not inherited by what a test runs.
// -1 when it cannot be.
inline int open_report_file(char const* path) { return ::open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0666); }

using process_id = pid_t;

// Nanoseconds on a clock that only goes forward, from some fixed point.
inline long long monotonic_nanoseconds()
{
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

inline process_id current_process() { return ::getpid(); }

// The working directory, empty when the system cannot say.
inline std::string current_directory()
{
    std::string path(4096, '\0');
    if (::getcwd(&path[0], path.size()) == nullptr)
        return {};
    path.resize(path.find('\0'));
    return path;
}

// The local calendar time of a moment, in seconds since the epoch; false when it has none.
inline bool local_time(long long seconds, ::tm& out)
{
    auto const t = static_cast<::time_t>(seconds);
    return ::localtime_r(&t, &out) != nullptr;
}

// Whether the descriptor is a terminal, where a report may colour its text.
inline bool is_terminal(int fd) { return fd >= 0 && ::isatty(fd) == 1; }

// Out at once, past every destructor, exit handler and stdio buffer. Async-signal-safe.
[[noreturn]] inline void end_process_now(int status) { ::_exit(status); }

} // namespace tavo::detail::platform

#endif
