// The part of the Windows seam that the record-writing headers need (tavo.hpp, tavo_runner.hpp and
// the listeners): writing and reading the C runtime's descriptors, report files, the process's
// identity and end, a monotonic clock. Kept apart from windows.hpp, so a source that only runs
// suites does not parse <windows.h>.
#ifndef TAVO_DETAIL_PLATFORM_WINDOWS_BASIC_HPP
#define TAVO_DETAIL_PLATFORM_WINDOWS_BASIC_HPP

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>

#include "../converted.hpp"

namespace tavo::detail::platform {

// All of it, through interruptions; false when the descriptor takes no more. The C runtime's
// descriptors, so standard output and error keep the line ends of the console's text mode.
inline bool write_all(int fd, char const* data, std::size_t size)
{
    while (size > 0) {
        unsigned const chunk = size > (1U << 30) ? (1U << 30) : static_cast<unsigned>(size);
        int const n = ::_write(fd, data, chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The bytes of a file from `from` to `to`, as many as it holds. Windows has no positioned read on
// a descriptor: the offset, which a duplicate of the descriptor (standard output captured) shares,
// is put back where it was.
inline std::string read_range(int fd, std::uint64_t from, std::uint64_t to)
{
    std::string text;
    if (to <= from)
        return text;
    long long const was = ::_lseeki64(fd, 0, SEEK_CUR);
    if (was < 0 || ::_lseeki64(fd, static_cast<long long>(from), SEEK_SET) < 0)
        return text;
    text.resize(converted<std::size_t>(to - from));
    std::size_t got = 0;
    while (got < text.size()) {
        std::size_t const left = text.size() - got;
        int const n = ::_read(fd, &text[got], left > (1U << 30) ? (1U << 30) : static_cast<unsigned>(left));
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    text.resize(got);
    ::_lseeki64(fd, was, SEEK_SET);
    return text;
}

// The descriptor under a C stream; -1 for none.
inline int descriptor_of(std::FILE* f) { return f != nullptr ? ::_fileno(f) : -1; }

// False when closing failed (the last writes may not have reached the file).
inline bool close_descriptor(int fd) { return ::_close(fd) == 0; }

// Cut to nothing, the next write at the start (no descriptor appends here); true too for a console
// or pipe, which has nothing to empty.
inline bool empty_file(int fd)
{
    if (::_chsize_s(fd, 0) != 0)
        return errno == EINVAL || errno == EBADF;
    ::_lseeki64(fd, 0, SEEK_SET);
    return true;
}

// A report file: created, or opened as it is, for writing, in binary (the report's own line ends);
// not inherited by what a test starts. -1 when it cannot be.
inline int open_report_file(char const* path)
{
    return ::_open(path, _O_WRONLY | _O_CREAT | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}

// The working directory, empty when the system cannot say.
inline std::string current_directory()
{
    std::string path(4096, '\0');
    if (::_getcwd(&path[0], static_cast<int>(path.size())) == nullptr)
        return {};
    path.resize(path.find('\0'));
    return path;
}

// The local calendar time of a moment, in seconds since the epoch; false when it has none.
inline bool local_time(long long seconds, std::tm& out)
{
    auto const t = static_cast<std::time_t>(seconds);
    return ::localtime_s(&out, &t) == 0;
}

// Whether the descriptor is a console, where a person reads what is written (and a report may
// colour its text).
inline bool is_terminal(int fd) { return fd >= 0 && ::_isatty(fd) != 0; }

using process_id = int;

// Nanoseconds on a clock that only goes forward, from some fixed point.
inline long long monotonic_nanoseconds()
{
    return static_cast<long long>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

inline process_id current_process() { return ::_getpid(); }

// Out at once, past every destructor, exit handler and stdio buffer.
[[noreturn]] inline void end_process_now(int status) { ::_exit(status); }

} // namespace tavo::detail::platform

#endif
