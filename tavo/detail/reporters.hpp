// Reporters chosen at run time: any listener behind one virtual interface, and the fan-out that
// hands every event to all of them.
#ifndef TAVO_DETAIL_REPORTERS_HPP
#define TAVO_DETAIL_REPORTERS_HPP

#include <utility>

#include "../tavo_listener.hpp"
#include "last_words.hpp"
#include "lean_vector.hpp"

namespace tavo::detail {

// For the command line, which picks its reporters from the options. Runs that name their listener
// in code keep the direct, non-virtual calls.
// Header-only, so no source file holds an out-of-line virtual member to emit the vtable once: each
// source that uses the class emits it and the linker keeps one. That is all -Wweak-vtables says,
// and it has no mend here but a source file of tavo's own, so it is silenced for this class alone.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wweak-vtables"
#endif
class reporter {
public:
    virtual ~reporter() = default;
    virtual void begin(suite const& s, char const* info) = 0;
    virtual void end(suite const& s, char const* info) = 0;
    virtual void start(test const& t) = 0;
    virtual void success(test const& t, char const* msg) = 0;
    virtual void failure(test const& t, test_failure const& e) = 0;
    virtual void error(test const& t, char const* what) = 0;
    virtual void skipped(test const& t, char const* why) = 0;
    virtual void prepare_last_words(test const& t, last_words& w) = 0;
};
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

template <class Listener>
class reporter_of final : public reporter {
    Listener l;

public:
    template <class... Args>
    explicit reporter_of(Args&&... args) : l(std::forward<Args>(args)...)
    {
    }
    void begin(suite const& s, char const* info) override { l.begin(s, info); }
    void end(suite const& s, char const* info) override { l.end(s, info); }
    void start(test const& t) override { l.start(t); }
    void success(test const& t, char const* msg) override { l.success(t, msg); }
    void failure(test const& t, test_failure const& e) override { l.failure(t, e); }
    void error(test const& t, char const* what) override { l.error(t, what); }
    void skipped(test const& t, char const* why) override { report_skipped(l, t, why); }
    void prepare_last_words(test const& t, last_words& w) override { detail::prepare_last_words(l, t, w); }
};

// A listener that hands each event to several reporters, in the order given. It holds them by
// pointer, so the runner's copy of it reaches the same ones.
class fan_out {
    lean_vector<reporter*> to;

public:
    explicit fan_out(lean_vector<reporter*> reporters) : to(std::move(reporters)) {}

    void begin(suite const& s, char const* info)
    {
        for (reporter* r : to)
            r->begin(s, info);
    }
    void end(suite const& s, char const* info)
    {
        for (reporter* r : to)
            r->end(s, info);
    }
    void start(test const& t)
    {
        for (reporter* r : to)
            r->start(t);
    }
    void success(test const& t, char const* msg)
    {
        for (reporter* r : to)
            r->success(t, msg);
    }
    void failure(test const& t, test_failure const& e)
    {
        for (reporter* r : to)
            r->failure(t, e);
    }
    void error(test const& t, char const* what)
    {
        for (reporter* r : to)
            r->error(t, what);
    }
    void skipped(test const& t, char const* why)
    {
        for (reporter* r : to)
            r->skipped(t, why);
    }
    void prepare_last_words(test const& t, last_words& w)
    {
        for (reporter* r : to)
            r->prepare_last_words(t, w);
    }
};

} // namespace tavo::detail

#endif
