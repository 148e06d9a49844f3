# Script mode: builds the project beside this file, whose tavo program CMake's gtest_discover_tests
# (the GoogleTest module CMake ships) registers after the build (POST_BUILD) and when CTest starts
# (PRE_TEST); checks that CTest has every test by its GoogleTest name, runs each once by it, fails
# the failing one, skips the skipped one and has the hidden ones disabled.
#   -DTAVO_SOURCE_DIR=... -DWORK_DIR=... -DCXX=... -DGENERATOR=... [-DCXX_FLAGS=...]
cmake_policy(VERSION 3.25)
file(REMOVE_RECURSE ${WORK_DIR})
set(build ${WORK_DIR}/build)
include(${CMAKE_CURRENT_LIST_DIR}/../build_beside.cmake)
build_beside(${CMAKE_CURRENT_LIST_DIR} ${build} -DTAVO_BUILD_TESTING=OFF)

# The names as CTest shows them, GoogleTest's pretty names: Suite.Name without DISABLED_. Each
# suite's tests come together, the suites in the order of their first tests.
set(names_of_one "program.plain name" "program.colon%3A dash%2Dstar%2Aq%3F"
    [=[program.semi%3Bcolon %5Bbrackets%5D back%5Cslash %23 hash]=] "program.%20edges%20"
    [=[program."quoted", 50%25 @at@ ${dollar}]=] "program.dots.in the.name" "program.fails, as it should"
    "program.skips" "program.hidden" "program.by_name" "Group.AsWritten" "Group.Second" "counter.in a fixture")
set(disabled_of_one "program.hidden" "program.by_name")
# What each test writes when it runs, in the same order.
set(ran_of_one [=[plain name
colon: dash-star*q?
semi;colon [brackets] back\slash # hash
 edges 
"quoted", 50% @at@ ${dollar}
dots.in the.name
fails, as it should
skips
Group.AsWritten
Group.Second
in a fixture
]=])
set(expected)
set(expected_ran)
foreach(mode post_build pre_test)
  foreach(name IN LISTS names_of_one)
    list(APPEND expected "${mode}:${name}")
  endforeach()
  string(APPEND expected_ran "${ran_of_one}")
endforeach()

execute_process(COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${build} --show-only=json-v1 OUTPUT_VARIABLE json)
string(JSON count LENGTH "${json}" tests)
set(names)
set(disabled)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON name GET "${json}" tests ${i} name)
  list(APPEND names "${name}")
  string(JSON properties GET "${json}" tests ${i} properties)
  string(JSON nprops LENGTH "${properties}")
  math(EXPR lastp "${nprops} - 1")
  foreach(p RANGE ${lastp})
    string(JSON pname GET "${properties}" ${p} name)
    string(JSON pvalue GET "${properties}" ${p} value)
    if(pname STREQUAL "DISABLED" AND pvalue)
      list(APPEND disabled "${name}")
    endif()
  endforeach()
endforeach()
if(NOT names STREQUAL expected)
  string(REPLACE ";" "\n  " names "${names}")
  string(REPLACE ";" "\n  " expected "${expected}")
  message(FATAL_ERROR "CTest has the tests\n  ${names}\nnot\n  ${expected}")
endif()
set(expected_disabled)
foreach(mode post_build pre_test)
  foreach(name IN LISTS disabled_of_one)
    list(APPEND expected_disabled "${mode}:${name}")
  endforeach()
endforeach()
if(NOT disabled STREQUAL expected_disabled)
  message(FATAL_ERROR "CTest has disabled\n  ${disabled}\nnot\n  ${expected_disabled}")
endif()

# Each runs once, by the name it was given, in order; the failing one fails, the skip is skipped
# and the disabled ones do not run.
set(log ${WORK_DIR}/ran.log)
execute_process(COMMAND ${CMAKE_COMMAND} -E env RAN_LOG=${log} ${CMAKE_CTEST_COMMAND} --test-dir ${build}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
set(problems)
foreach(mode post_build pre_test)
  foreach(line "${mode}:program.fails, as it should [.]+[*][*][*]Failed"
               "${mode}:program.skips [.]+ *[*][*][*]?Skipped"
               "${mode}:program.hidden [.]+[*][*][*]Not Run .Disabled."
               "${mode}:program.by_name [.]+[*][*][*]Not Run .Disabled."
               "${mode}:program.plain name [.]+ +Passed")
    if(NOT out MATCHES "${line}")
      list(APPEND problems "no line '${line}'")
    endif()
  endforeach()
endforeach()
if(status EQUAL 0 OR NOT out MATCHES "91% tests passed, 2 tests failed out of 22")
  list(APPEND problems "not 20 of 22 passed (2 skipped among them)")
endif()
file(READ ${log} ran)
if(NOT ran STREQUAL expected_ran)
  list(APPEND problems "the tests that ran, in order:\n${ran}")
endif()
if(problems)
  string(REPLACE ";" "\n" problems "${problems}")
  message(FATAL_ERROR "${problems}\nCTest wrote:\n${out}")
endif()

# A disabled test still runs when asked for by name with --gtest_also_run_disabled_tests, as
# CTest's command for it does.
file(REMOVE ${log})
execute_process(COMMAND ${CMAKE_COMMAND} -E env RAN_LOG=${log} ${build}/post_build --gtest_filter=program.DISABLED_hidden
                        --gtest_also_run_disabled_tests RESULT_VARIABLE status OUTPUT_VARIABLE out)
file(READ ${log} ran)
if(NOT status EQUAL 0 OR NOT ran STREQUAL "hidden\n" OR NOT out MATCHES "\\[       OK \\] program.DISABLED_hidden")
  message(FATAL_ERROR "the hidden test asked for by name (status ${status}) ran\n${ran}\nand reported\n${out}")
endif()
message(STATUS "gtest_discover_tests: every test found by its name and run once, in both modes")
