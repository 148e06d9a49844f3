// output_capture: what a test writes to standard output and error, taken at the descriptors.
#ifndef TAVO_DETAIL_CAPTURE_HPP
#define TAVO_DETAIL_CAPTURE_HPP

#include <cstdio>
#include <string>
#include <utility>

#include "../tavo_crash_guard.hpp"
#include "../tavo_listener.hpp"
#include "output.hpp"
#include "platform.hpp"

namespace tavo::detail {

// Points descriptors 1 and 2 at files of its own while a test runs, so printf, std::cout and child
// processes are all caught, then puts them back and keeps the text for a report that files it
// with the test (JUnit's system-out and system-err). With `echo`, the text is also written where it
// would have gone, for a reporter that shows the run on the console.
class output_capture {
    int saved[2] = {-1, -1};
    std::FILE* files[2] = {nullptr, nullptr};
    bool echo;
    bool active = false;

    static std::string read_all(int fd)
    {
        std::string text;
        platform::rewind(fd);
        char chunk[4096];
        for (;;) {
            long const n = platform::read_some(fd, chunk, sizeof chunk);
            if (n <= 0)
                return text;
            text.append(chunk, static_cast<std::size_t>(n));
        }
    }

public:
    std::string out, err; // the last test's text

    // Without `at_descriptors`, the text comes from elsewhere (a worker sends it) through `hold`.
    explicit output_capture(bool echo_to_console, bool at_descriptors = true) : echo(echo_to_console)
    {
        for (int i = 0; at_descriptors && i < 2; ++i) {
            files[i] = std::tmpfile();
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
            platform::empty_file(fd);
            platform::rewind(fd);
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
        hold(read_all(platform::descriptor_of(files[0])), read_all(platform::descriptor_of(files[1])));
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
