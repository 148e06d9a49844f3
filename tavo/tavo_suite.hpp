// suite: the tests a runner runs, in the order they were appended.
#ifndef TAVO_TAVO_SUITE_HPP
#define TAVO_TAVO_SUITE_HPP

#include <vector>

#include "tavo_test.hpp"

namespace tavo {

using suite = std::vector<test>;

} // namespace tavo

#endif
