# tavo_add_test(NAME <name> TARGET <target> [ARGS <arg>...] [WORKING_DIRECTORY <dir>])
#
# Registers a tavo test program with CTest, run with ARGS in WORKING_DIRECTORY (default: the
# current binary directory); its output shows as it comes. A program that writes the IDE report
# may exit 0 whatever happened, so when the output holds that report the test also fails on a
# failure or error record or a missing end-of-suite record; any other output (another reporter,
# or none) is judged by the exit status alone.
include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/TavoBracket.cmake)
# Where the script it runs stands, for the function to find wherever it is called (CMake before
# 3.17 has no CMAKE_CURRENT_FUNCTION_LIST_DIR).
set_property(GLOBAL PROPERTY TAVO_ADD_TEST_DIR "${CMAKE_CURRENT_LIST_DIR}")

function(tavo_add_test)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME;TARGET;WORKING_DIRECTORY" "ARGS")
  if(NOT arg_NAME OR NOT arg_TARGET)
    message(FATAL_ERROR "tavo_add_test: NAME and TARGET are both required")
  endif()
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "tavo_add_test: unexpected arguments: ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT arg_WORKING_DIRECTORY)
    set(arg_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  get_filename_component(arg_WORKING_DIRECTORY "${arg_WORKING_DIRECTORY}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_BINARY_DIR})

  # The program and its arguments reach the script as bracket arguments in a file: on the
  # script's command line an argument holding `;` would come apart. ARGS are taken from ARGV, not
  # from a list, which would also split them at `;` and join them across an unbalanced `[`.
  _tavo_bracket(program "$<TARGET_FILE:${arg_TARGET}>")
  set(args "")
  set(in_args FALSE)
  math(EXPR last "${ARGC} - 1")
  foreach(i RANGE ${last})
    if(ARGV${i} STREQUAL "ARGS")
      set(in_args TRUE)
    elseif(ARGV${i} MATCHES "^(NAME|TARGET|WORKING_DIRECTORY)$")
      set(in_args FALSE)
    elseif(in_args)
      _tavo_bracket(code "${ARGV${i}}")
      string(APPEND args " ${code}")
    endif()
  endforeach()
  _tavo_bracket(args "${args}")
  # A program built for another system runs under the target's emulator (Wine, for Windows).
  set(emulator "")
  if(CMAKE_CROSSCOMPILING)
    get_property(emulator TARGET ${arg_TARGET} PROPERTY CROSSCOMPILING_EMULATOR)
  endif()
  set(emulator_code "")
  foreach(word IN LISTS emulator)
    _tavo_bracket(code "${word}")
    string(APPEND emulator_code "${code} ")
  endforeach()
  _tavo_bracket(emulator_code "${emulator_code}")
  string(SHA1 key "${arg_NAME}")
  set(run_file ${CMAKE_CURRENT_BINARY_DIR}/tavo_add_test/${key}-$<CONFIG>.cmake)
  file(GENERATE OUTPUT ${run_file} CONTENT "set(program ${program})\nset(args_code ${args})\nset(emulator_code ${emulator_code})\n")
  get_property(here GLOBAL PROPERTY TAVO_ADD_TEST_DIR)
  add_test(NAME ${arg_NAME} COMMAND ${CMAKE_COMMAND} -DTAVO_RUN=${run_file} -P ${here}/TavoCheckReport.cmake
           WORKING_DIRECTORY ${arg_WORKING_DIRECTORY})
endfunction()
