# tavo_discover_tests(TARGET <target>
#                     [TEST_PREFIX <prefix>] [TEST_SUFFIX <suffix>]
#                     [LABELS <label>...] [PROPERTIES <name> <value>...]
#                     [EXTRA_ARGS <arg>...] [WORKING_DIRECTORY <dir>]
#                     [DISCOVERY_MODE POST_BUILD|PRE_TEST] [DISCOVERY_TIMEOUT <seconds>])
#
# Registers every test of a tavo program (one whose main is TAVO_MAIN or tavo::main) as a CTest
# test of its own, named <prefix><test name><suffix> and run as `<program> --run <name> <arg>...`;
# the program's exit status decides (4, every test that ran skipped, is a skip: SKIP_RETURN_CODE 4),
# under the target's CROSSCOMPILING_EMULATOR when cross compiling (Wine for a Windows build).
# The tests come from `<program> --list --verbose`, after the
# program is linked (POST_BUILD, the default) or when ctest starts (PRE_TEST, for programs that
# cannot run during the build). A test's tags become its labels, after LABELS; PROPERTIES then
# apply to every test. WORKING_DIRECTORY (default: the current binary directory) is where the
# listing and every test run. EXTRA_ARGS and PROPERTIES may hold generator expressions. A listing
# that fails or takes longer than DISCOVERY_TIMEOUT (default 5 s) stops the build, or ctest, with
# the program's output.
#
# CTest names show a test's name as it is; a name holding control bytes shows them escaped, the
# way `--list` writes them.
include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/TavoBracket.cmake)
# Where the listing script stands, for the function to find wherever it is called (CMake before
# 3.17 has no CMAKE_CURRENT_FUNCTION_LIST_DIR).
set_property(GLOBAL PROPERTY TAVO_DISCOVER_TESTS_DIR "${CMAKE_CURRENT_LIST_DIR}")

function(tavo_discover_tests)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "TARGET;TEST_PREFIX;TEST_SUFFIX;WORKING_DIRECTORY;DISCOVERY_MODE;DISCOVERY_TIMEOUT"
                        "LABELS;PROPERTIES;EXTRA_ARGS")
  if(NOT arg_TARGET)
    message(FATAL_ERROR "tavo_discover_tests: TARGET is required")
  endif()
  if(NOT TARGET ${arg_TARGET})
    message(FATAL_ERROR "tavo_discover_tests: '${arg_TARGET}' is not a target")
  endif()
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "tavo_discover_tests: unexpected arguments: ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT arg_DISCOVERY_MODE)
    set(arg_DISCOVERY_MODE POST_BUILD)
  endif()
  if(NOT arg_DISCOVERY_MODE MATCHES "^(POST_BUILD|PRE_TEST)$")
    message(FATAL_ERROR "tavo_discover_tests: DISCOVERY_MODE is POST_BUILD or PRE_TEST, not '${arg_DISCOVERY_MODE}'")
  endif()
  if(NOT DEFINED arg_DISCOVERY_TIMEOUT)
    set(arg_DISCOVERY_TIMEOUT 5)
  endif()
  if(NOT arg_DISCOVERY_TIMEOUT MATCHES "^[0-9]*\\.?[0-9]+$" OR NOT arg_DISCOVERY_TIMEOUT GREATER 0)
    message(FATAL_ERROR "tavo_discover_tests: DISCOVERY_TIMEOUT is a positive number of seconds, not '${arg_DISCOVERY_TIMEOUT}'")
  endif()
  if(NOT arg_WORKING_DIRECTORY)
    set(arg_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  get_filename_component(arg_WORKING_DIRECTORY "${arg_WORKING_DIRECTORY}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_BINARY_DIR})

  # One set of files per call, so a target may be discovered twice (with other arguments).
  get_property(calls TARGET ${arg_TARGET} PROPERTY TAVO_DISCOVER_CALLS)
  if(NOT calls)
    set(calls 0)
  endif()
  math(EXPR calls "${calls} + 1")
  set_property(TARGET ${arg_TARGET} PROPERTY TAVO_DISCOVER_CALLS ${calls})
  set(base ${CMAKE_CURRENT_BINARY_DIR}/tavo_discover/${arg_TARGET}-${calls})
  get_property(multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
  if(multi_config)
    set(config_base ${base}-$<CONFIG>)
  else()
    set(config_base ${base})
  endif()
  set(params_file ${config_base}-params.cmake)
  set(tests_file ${config_base}-tests.cmake)
  get_property(here GLOBAL PROPERTY TAVO_DISCOVER_TESTS_DIR)
  set(script ${here}/TavoDiscoverTestsScript.cmake)

  # Everything the listing needs, as bracket arguments in a file: a command line would split
  # arguments at `;`. The per-test pieces of code are written here once, from ARGV rather than
  # from lists, which would split arguments at `;` and join them across an unbalanced `[`.
  set(extra_args_code "")
  set(properties_code "")
  set(into "")
  math(EXPR last "${ARGC} - 1")
  foreach(i RANGE ${last})
    if(ARGV${i} STREQUAL "EXTRA_ARGS")
      set(into extra_args_code)
    elseif(ARGV${i} STREQUAL "PROPERTIES")
      set(into properties_code)
    elseif(ARGV${i} MATCHES "^(TARGET|TEST_PREFIX|TEST_SUFFIX|LABELS|WORKING_DIRECTORY|DISCOVERY_MODE|DISCOVERY_TIMEOUT)$")
      set(into "")
    elseif(into)
      _tavo_bracket(code "${ARGV${i}}")
      string(APPEND ${into} " ${code}")
    endif()
  endforeach()
  set(target ${arg_TARGET})
  set(program $<TARGET_FILE:${arg_TARGET}>)
  # A program built for another system (Windows, from Linux) runs under the target's emulator, Wine
  # say, for the listing and for each test alike.
  set(emulator "")
  if(CMAKE_CROSSCOMPILING)
    get_property(emulator TARGET ${arg_TARGET} PROPERTY CROSSCOMPILING_EMULATOR)
  endif()
  set(working_directory ${arg_WORKING_DIRECTORY})
  set(timeout ${arg_DISCOVERY_TIMEOUT})
  set(prefix "${arg_TEST_PREFIX}")
  set(suffix "${arg_TEST_SUFFIX}")
  set(labels "${arg_LABELS}") # stays a list: the labels every test gets
  set(params "")
  foreach(name target program emulator working_directory timeout prefix suffix labels extra_args_code properties_code tests_file)
    _tavo_bracket(value "${${name}}")
    string(APPEND params "set(${name} ${value})\n")
  endforeach()
  file(GENERATE OUTPUT ${params_file} CONTENT "${params}")

  _tavo_bracket(program_q "$<TARGET_FILE:${arg_TARGET}>")
  _tavo_bracket(params_q "${params_file}")
  _tavo_bracket(tests_q "${tests_file}")
  _tavo_bracket(script_q "${script}")
  if(arg_DISCOVERY_MODE STREQUAL "POST_BUILD")
    add_custom_command(TARGET ${arg_TARGET} POST_BUILD BYPRODUCTS ${tests_file}
                       COMMAND ${CMAKE_COMMAND} -DTAVO_DISCOVERY_PARAMS=${params_file} -P ${script}
                       COMMENT "Listing the tests of ${arg_TARGET}" VERBATIM)
    # A list made before the last configure may hold old prefixes or properties: list again.
    set(stale "NOT EXISTS ${tests_q} OR NOT ${tests_q} IS_NEWER_THAN ${params_q}")
  else()
    set(stale "NOT EXISTS ${tests_q} OR NOT ${tests_q} IS_NEWER_THAN ${program_q} OR NOT ${tests_q} IS_NEWER_THAN ${params_q}")
  endif()
  string(CONCAT include_code "if(EXISTS ${program_q})\n" "  if(${stale})\n" "    include(${script_q})\n"
                "    _tavo_discover_tests(${params_q})\n" "  endif()\n" "  include(${tests_q})\n" "else()\n"
                "  add_test(${arg_TARGET}_NOT_BUILT ${arg_TARGET}_NOT_BUILT)\n" "endif()\n")
  if(multi_config)
    file(GENERATE OUTPUT ${config_base}-include.cmake CONTENT "${include_code}")
    _tavo_bracket(base_q "${base}-")
    file(WRITE ${base}-include.cmake "set(tavo_discover_base ${base_q})\n"
         "if(EXISTS \"\${tavo_discover_base}\${CTEST_CONFIGURATION_TYPE}-include.cmake\")\n"
         "  include(\"\${tavo_discover_base}\${CTEST_CONFIGURATION_TYPE}-include.cmake\")\n" "else()\n"
         "  add_test(${arg_TARGET}_NOT_BUILT ${arg_TARGET}_NOT_BUILT)\n" "endif()\n")
  else()
    file(GENERATE OUTPUT ${base}-include.cmake CONTENT "${include_code}")
  endif()
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${base}-include.cmake)
endfunction()
