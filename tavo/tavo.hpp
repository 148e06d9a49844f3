// The header a test source includes to write tests, checks and suites.
#ifndef TAVO_TAVO_HPP
#define TAVO_TAVO_HPP

#include "tavo_base.hpp"
#include "tavo_checks.hpp"
#include "tavo_demangle.hpp"
#include "tavo_registry.hpp"
#include "tavo_suite.hpp"
#include "tavo_test.hpp"
#include "tavo_version.hpp"

#endif
