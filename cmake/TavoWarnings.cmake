# The warning set every target of this project builds with; TAVO_WERROR makes it fatal (CI).
set(CMAKE_CXX_EXTENSIONS OFF)

function(tavo_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 $<$<BOOL:${TAVO_WERROR}>:/WX>)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic $<$<BOOL:${TAVO_WERROR}>:-Werror>)
  endif()
endfunction()
