// runner: runs a suite and sorts each test's outcome into success, failure or error.
#ifndef TAVO_TAVO_RUNNER_HPP
#define TAVO_TAVO_RUNNER_HPP

#include <exception>
#include <string>

#include "tavo_base.hpp"
#include "tavo_demangle.hpp"
#include "tavo_suite.hpp"

namespace tavo {

// The runner is its own listener: events go to the inherited operations, bound at compile time,
// so a listener costs no virtual call and may hold whatever state it likes in this copy.
template <class Listener>
class runner : public Listener {
public:
    runner() : Listener() {}
    explicit runner(Listener& s) : Listener(s) {}

    // True when every test passed. Every test runs, whatever happened to the ones before it.
    bool operator()(suite const& s, char const* info)
    {
        this->begin(s, info);
        bool result = true;
        for (test const& t : s)
            result = runit(t) && result;
        this->end(s, info);
        return result;
    }

    // One test on its own, reported without a suite's begin and end.
    bool operator()(test const& t) { return runit(t); }

private:
    // Nothing a test throws gets past this: whatever it is ends as one report and a false result.
    bool runit(test const& t)
    {
        try {
            this->start(t);
            t();
            this->success(t, "OK");
            return true;
        } catch (test_failure const& e) {
            this->failure(t, e);
        } catch (std::exception const& e) {
            this->error(t, demangle(e.what()).c_str());
        } catch (std::string& e) {
            this->error(t, e.c_str());
        } catch (char const*& e) {
            this->error(t, e);
        } catch (...) {
            this->error(t, "unknown exception thrown");
        }
        return false;
    }
};

template <class Listener>
runner<Listener> makeRunner(Listener& s)
{
    return runner<Listener>(s);
}

} // namespace tavo

#endif
