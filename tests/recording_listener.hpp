// A listener for the framework's own tests: every call it gets, as one line of text each.
#ifndef TAVO_TESTS_RECORDING_LISTENER_HPP
#define TAVO_TESTS_RECORDING_LISTENER_HPP

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <tavo/tavo_listener.hpp>

using log_t = std::vector<std::string>;

// Writes each call into a log it shares with its copies, since the runner works on a copy.
struct recording_listener {
    std::shared_ptr<log_t> log = std::make_shared<log_t>();
    int own_calls = 0; // counts on this object only, to tell the copy from the original
    bool throw_at_start = false;

    void note(std::string entry)
    {
        ++own_calls;
        log->push_back(std::move(entry));
    }
    void begin(tavo::suite const& s, char const* info)
    {
        note("begin " + std::string(info) + " " + std::to_string(s.size()));
    }
    void end(tavo::suite const&, char const* info) { note("end " + std::string(info)); }
    void start(tavo::test const& t)
    {
        note("start " + t.name());
        if (throw_at_start)
            throw std::string("start broke");
    }
    void success(tavo::test const& t, char const* msg) { note("success " + t.name() + " " + msg); }
    void failure(tavo::test const& t, tavo::test_failure const& e)
    {
        note("failure " + t.name() + " " + e.filename + ":" + std::to_string(e.lineno) + " " + e.reason);
    }
    void error(tavo::test const& t, char const* what)
    {
        note("error " + t.name() + " " + (what != nullptr ? what : "<null>"));
    }
};

#endif
