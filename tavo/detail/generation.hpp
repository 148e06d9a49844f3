// Where a generator asks which of its values this run of the test takes. Decided where tests are
// run (detail/sections.hpp), which sets the pointer at start-up, as it does the sections' own.
#ifndef TAVO_DETAIL_GENERATION_HPP
#define TAVO_DETAIL_GENERATION_HPP

#include <cstddef>
#include <string>

namespace tavo::detail {

// The text of a generator's value at an index, from the generator's own values.
using value_text = std::string (*)(void const* values, std::size_t index);

// The index of the value to take, of `count` at the generator written at file and line. With
// nothing set, as in a program that calls a test function by hand, every generator gives its
// first value.
inline std::size_t (*on_generate)(char const* file, int line, std::size_t count, value_text text,
                                  void const* values) = nullptr;

} // namespace tavo::detail

#endif
