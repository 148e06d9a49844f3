// test: one named test case.
#ifndef TAVO_TAVO_TEST_HPP
#define TAVO_TAVO_TEST_HPP

#include <string>
#include <utility>

// Only the zero-argument part of Boost.Function: the umbrella header costs every test source
// noticeably more compile time for arities nobody here uses.
#include <boost/function/function0.hpp>

namespace tavo {

class test;
namespace detail {
inline std::string const& name_of(test const& t);
} // namespace detail

class test {
    boost::function<void()> theTest;
    std::string name_;

public:
    // A null function pointer leaves the callable empty; calling it then throws
    // boost::bad_function_call, which the runner reports as an error.
    template <class T>
    test(T const& t, std::string sname) : theTest(t), name_(std::move(sname))
    {
    }

    void operator()() const { theTest(); }

    std::string name() const { return name_; }

    // What the framework reads of the name for every test, without the copy name() makes.
    friend std::string const& detail::name_of(test const& t);

    // The callable as the type it was made of, or null when it is of another: how a report finds
    // what travels inside a registered test's callable, its registration.
    template <class F>
    F const* target() const
    {
        return theTest.template target<F>();
    }
};

// The test's name as it holds it, for the framework's own reading.
inline std::string const& detail::name_of(test const& t) { return t.name_; }

} // namespace tavo

// Registers a function under its own identifier, so the reported name can never drift from it.
#define TAVO(fn) ::tavo::test(&(fn), #fn)

#endif
