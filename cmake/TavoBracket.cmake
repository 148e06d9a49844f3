# _tavo_bracket(<out-var> <text>)
#
# Sets <out-var> to <text> as a CMake bracket argument, for code that tavo's helpers write and
# read back: a bracket argument is one argument whatever it holds (no list splitting at `;`, no
# variable references, no escapes), so test names and program arguments survive byte for byte.
include_guard(GLOBAL)

function(_tavo_bracket out text)
  # The fence grows until nothing in the text closes it; the closing `]` is counted in, or a text
  # ending in `]` or `]=` would close the fence early.
  set(fence "")
  string(FIND "${text}]" "]]" at)
  while(NOT at EQUAL -1)
    string(APPEND fence "=")
    string(FIND "${text}]" "]${fence}]" at)
  endwhile()
  # A line end right after the opening bracket is dropped when the code is read, so give it one.
  string(SUBSTRING "${text}" 0 1 first)
  if(first STREQUAL "\n")
    set(text "\n${text}")
  endif()
  set(${out} "[${fence}[${text}]${fence}]" PARENT_SCOPE)
endfunction()
