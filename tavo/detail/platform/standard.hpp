// The few system services that a program without supervision needs (the IDE records, a test's
// sections), in plain standard C++, for a system tavo has no implementation of its own for yet.
// Only standard output and error are descriptors here (1 and 2, written through their C streams);
// report files, a process's id and the like do not exist, and each function says what it gives
// instead. Include it through basic.hpp.
#ifndef TAVO_DETAIL_PLATFORM_STANDARD_HPP
#define TAVO_DETAIL_PLATFORM_STANDARD_HPP

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace tavo::detail::platform {

inline std::FILE* stream_of(int fd) { return fd == 1 ? stdout : fd == 2 ? stderr : nullptr; }

// All of it, then flushed; false when the stream takes no more or the descriptor is neither 1
// nor 2.
inline bool write_all(int fd, char const* data, std::size_t size)
{
    std::FILE* const f = stream_of(fd);
    return f != nullptr && std::fwrite(data, 1, size, f) == size && std::fflush(f) == 0;
}

// No file can be read back by its descriptor here: nothing.
inline std::string read_range(int, std::uint64_t, std::uint64_t) { return {}; }

inline int descriptor_of(std::FILE* f) { return f == stdout ? 1 : f == stderr ? 2 : -1; }

// No report file opens here: -1, which the caller reads as a file it cannot write.
inline int open_report_file(char const*) { return -1; }
inline bool empty_file(int) { return true; }
inline bool close_descriptor(int) { return true; }

// One process id for all: a process here never sees itself forked.
using process_id = int;
inline process_id current_process() { return 0; }

// No working directory is known here: empty.
inline std::string current_directory() { return {}; }
// The local calendar time of a moment; std::localtime's one buffer is copied at once (a suite runs
// on one thread here).
inline bool local_time(long long seconds, std::tm& out)
{
    auto const t = static_cast<std::time_t>(seconds);
    std::tm const* const tm = std::localtime(&t); // NOLINT(concurrency-mt-unsafe)
    if (tm == nullptr)
        return false;
    out = *tm;
    return true;
}

// Plain standard C++ cannot tell a terminal; a report asked to colour "auto" stays plain.
inline bool is_terminal(int) { return false; }

[[noreturn]] inline void end_process_now(int status) { std::_Exit(status); }

inline long long monotonic_nanoseconds()
{
    return static_cast<long long>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

} // namespace tavo::detail::platform

#endif
