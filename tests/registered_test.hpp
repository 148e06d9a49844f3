// The test of this name among those TAVO_TEST and its kin registered, for tests that run one by
// hand; a name that is not there is the calling test's mistake, thrown as such.
#ifndef TAVO_TESTS_REGISTERED_TEST_HPP
#define TAVO_TESTS_REGISTERED_TEST_HPP

#include <stdexcept>
#include <string>

#include <tavo/tavo_registry.hpp>
#include <tavo/tavo_suite.hpp>

inline tavo::test const& registered_test(std::string const& name)
{
    static tavo::suite const all = tavo::registered();
    for (tavo::test const& t : all)
        if (t.name() == name)
            return t;
    throw std::logic_error("no test named " + name);
}

#endif
