// output_capture: what a test writes to standard output and error, taken at the descriptors.
#ifndef TAVO_DETAIL_CAPTURE_HPP
#define TAVO_DETAIL_CAPTURE_HPP

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "../tavo_crash_guard.hpp"
#include "../tavo_listener.hpp"
#include "output.hpp"
#include "platform.hpp"

namespace tavo::detail {

// Why a capture file could not grow, as the C library words the error number, in the words of a
// record ("no space left on device").
inline std::string capture_error_text(int number)
{
    std::string text = std::strerror(number);
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z')
        text[0] = static_cast<char>(text[0] - 'A' + 'a');
    return text;
}

// A test's writes into capture files that could not grow failed in the test, which seldom tells:
// its captured output ends with why, so that the record that files the output says it is short.
inline void mark_output_lost(std::string& out, std::string const& why)
{
    if (!out.empty() && out.back() != '\n')
        out += '\n';
    out += "tavo: output lost: " + why + '\n';
}

// Capture files, standard output's and standard error's, grow with each test's output from where
// the last test's ended, and are emptied between tests once they are big. Room is kept ahead of
// their ends, taken from the file system, so that a test's writes into it succeed on a full disk;
// a test that wrote past that room may have lost some of it, which `full` tells. Costs a system
// call only once a test has written past the room kept.
class capture_files {
    static constexpr std::uint64_t ahead = 64 << 10;
    static constexpr std::uint64_t limit = 1 << 20; // past this, emptied between tests
    std::uint64_t kept[2] = {0, 0};                 // where the room kept ends
    bool keeps = true;                              // false where the file system keeps no room

public:
    std::uint64_t from[2] = {0, 0}; // where the running test's output starts

    // Why output written up to `sizes` into the files under `fds` may be lost, or 0.
    int full(int const (&fds)[2], std::uint64_t const (&sizes)[2])
    {
        for (int i = 0; i < 2; ++i) {
            if (sizes[i] >= platform::file_size_limit())
                return platform::file_too_large;
            if (sizes[i] < kept[i])
                continue;
            int const why = keeps ? platform::reserve_room(fds[i], sizes[i], ahead) : -1;
            if (why == 0)
                kept[i] = sizes[i] + ahead;
            else if (why > 0)
                return why;
            else if (int const left = platform::room_left(fds[i], sizes[i]); left != 0) {
                keeps = false;
                return left;
            } else
                keeps = false;
        }
        return 0;
    }

    // After the test, whose output ended at `sizes`: the next starts there, or in files emptied.
    void next(int const (&fds)[2], std::uint64_t const (&sizes)[2], bool empty_anyway)
    {
        from[0] = sizes[0];
        from[1] = sizes[1];
        if (empty_anyway || from[0] > limit || from[1] > limit) {
            for (int fd : fds)
                platform::empty_file(fd);
            from[0] = from[1] = 0;
            kept[0] = kept[1] = 0; // emptying gives the room back
        }
    }
};

// Points descriptors 1 and 2 at files of its own while a test runs, so printf, std::cout and child
// processes are all caught, then puts them back and keeps the text for a report that files it
// with the test (JUnit's system-out and system-err). With `echo`, the text is also written where it
// would have gone, for a reporter that shows the run on the console.
class output_capture {
    int saved[2] = {-1, -1};
    std::FILE* files[2] = {nullptr, nullptr};
    capture_files room;
    bool echo;
    bool active = false;

public:
    std::string out, err; // the last test's text
    std::string lost;     // why a test's output was lost, the first time it was; empty while none was

    // Without `at_descriptors`, the text comes from elsewhere (a worker sends it) through `hold`.
    explicit output_capture(bool echo_to_console, bool at_descriptors = true) : echo(echo_to_console)
    {
        for (int i = 0; at_descriptors && i < 2; ++i) {
            files[i] = platform::temporary_file();
            saved[i] = platform::duplicate(i + 1);
        }
    }
    output_capture(output_capture const&) = delete;
    output_capture& operator=(output_capture const&) = delete;
    ~output_capture()
    {
        end();
        for (int i = 0; i < 2; ++i) {
            if (files[i] != nullptr)
                std::fclose(files[i]);
            if (saved[i] >= 0)
                platform::close_descriptor(saved[i]);
        }
    }

    bool works() const { return files[0] != nullptr && files[1] != nullptr && saved[0] >= 0 && saved[1] >= 0; }

    void begin()
    {
        if (!works() || active)
            return;
        flush_standard_streams();
        for (int i = 0; i < 2; ++i) {
            int const fd = platform::descriptor_of(files[i]);
            platform::set_append(fd); // wherever the test leaves the offset
            platform::duplicate_onto(fd, i + 1);
        }
        crash_guard::capturing(saved[0], saved[1]);
        active = true;
    }

    void end()
    {
        if (!active)
            return;
        flush_standard_streams();
        platform::duplicate_onto(saved[0], 1);
        platform::duplicate_onto(saved[1], 2);
        crash_guard::capturing(-1, -1);
        active = false;
        int const fds[2] = {platform::descriptor_of(files[0]), platform::descriptor_of(files[1])};
        platform::file_identity ids[2];
        platform::identify(fds[0], ids[0]);
        platform::identify(fds[1], ids[1]);
        std::uint64_t const sizes[2] = {ids[0].size, ids[1].size};
        int const full = room.full(fds, sizes);
        std::string test_out = read_range(fds[0], room.from[0], sizes[0]);
        std::string test_err = read_range(fds[1], room.from[1], sizes[1]);
        room.next(fds, sizes, full != 0);
        if (full != 0) {
            std::string const why = capture_error_text(full);
            mark_output_lost(test_out, why);
            if (lost.empty())
                lost = why;
        }
        hold(std::move(test_out), std::move(test_err));
    }

    // The last test's text, written where it would have gone when echoing.
    void hold(std::string test_out, std::string test_err)
    {
        out = std::move(test_out);
        err = std::move(test_err);
        if (echo) {
            flush_standard_streams();
            write_all(1, out.data(), out.size());
            write_all(2, err.data(), err.size());
        }
    }
};

// Captures the output of each test between its start and its outcome, wherever the test runs: after
// the listener's start, so no start record is captured, and ended before the outcome reaches the
// listener, so the text is in hand for the report that files it and, echoed, comes before the
// outcome's record.
template <class Listener>
class capturing_listener : public Listener {
    output_capture* capture;

public:
    capturing_listener(Listener const& l, output_capture* c) : Listener(l), capture(c) {}

    void start(test const& t)
    {
        Listener::start(t);
        if (capture != nullptr)
            capture->begin();
    }
    void success(test const& t, char const* msg)
    {
        if (capture != nullptr)
            capture->end();
        Listener::success(t, msg);
    }
    void failure(test const& t, test_failure const& e)
    {
        if (capture != nullptr)
            capture->end();
        Listener::failure(t, e);
    }
    void error(test const& t, char const* what)
    {
        if (capture != nullptr)
            capture->end();
        Listener::error(t, what);
    }
    void skipped(test const& t, char const* why)
    {
        if (capture != nullptr)
            capture->end();
        report_skipped(static_cast<Listener&>(*this), t, why);
    }
};

} // namespace tavo::detail

#endif
