# Script mode: builds the project beside this file, whose tavo program CMake's catch_discover_tests
# (Catch2's own module) registers, and checks that CTest has every test by its name and runs each
# once, with the right result; then compares one suite's listings and XML reports under Catch2
# and under tavo.
#   -DTAVO_SOURCE_DIR=... -DWORK_DIR=... -DCXX=... -DGENERATOR=... [-DCXX_FLAGS=...]
cmake_policy(VERSION 3.25)
file(REMOVE_RECURSE ${WORK_DIR})
set(build ${WORK_DIR}/build)
include(${CMAKE_CURRENT_LIST_DIR}/../build_beside.cmake)
build_beside(${CMAKE_CURRENT_LIST_DIR} ${build} -DTAVO_BUILD_TESTING=OFF)

# The names as CTest shows them: as --list-test-names-only writes them.
set(expected "plain name" "with, a comma" "with [brackets]" [=[back\\slash]=] [=[semi\x3bcolon]=] [=["quoted" name]=]
    "Plain Name Too" "fails, as it should")
execute_process(COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${build} --show-only=json-v1 OUTPUT_VARIABLE json)
string(JSON count LENGTH "${json}" tests)
set(names)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON name GET "${json}" tests ${i} name)
  list(APPEND names "${name}")
endforeach()
if(NOT names STREQUAL expected)
  message(FATAL_ERROR "CTest has the tests\n  ${names}\nnot\n  ${expected}")
endif()

# Each runs once, by the name it was given; only the failing one fails.
set(log ${WORK_DIR}/ran.log)
execute_process(COMMAND ${CMAKE_COMMAND} -E env RAN_LOG=${log} ${CMAKE_CTEST_COMMAND} --test-dir ${build}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
string(FIND "${out}" "88% tests passed, 1 tests failed out of 8" summary)
string(FIND "${out}" " - fails, as it should (Failed)" failed)
if(status EQUAL 0 OR summary EQUAL -1 OR failed EQUAL -1)
  message(FATAL_ERROR "CTest did not pass seven and fail one:\n${out}")
endif()
file(READ ${log} ran)
set(expected_ran [=[plain name
with, a comma
with [brackets]
back\slash
semi;colon
"quoted" name
Plain Name Too
fails, as it should
]=])
if(NOT ran STREQUAL expected_ran)
  message(FATAL_ERROR "the tests that ran, in order:\n${ran}")
endif()
message(STATUS "catch_discover_tests: every test found by its name and run once")

# One suite for Catch2 2.13 and for tavo: the same listings, byte for byte but for the sources'
# paths, and the same exit statuses but for --list-tests, which follows Catch2 3.
foreach(args "--list-tests" "--list-tags" "--list-test-names-only" "[fast]|--list-tests" "[io]|--list-tags"
             "--list-tests|--verbosity|high" "-l|~[fast]")
  string(REPLACE "|" ";" args "${args}")
  foreach(kind catch2 tavo)
    execute_process(COMMAND ${build}/${kind}_suite ${args} RESULT_VARIABLE status_${kind} OUTPUT_VARIABLE out_${kind})
    string(REGEX REPLACE "[^ \n]*_suite\\.cpp:[0-9]+" "FILE:LINE" out_${kind} "${out_${kind}}")
  endforeach()
  # --list-tests ends with status 0, as Catch2 3 has it; the other listings with the count, as 2.13.
  if("${args}" MATCHES "(^|;)(--list-tests|-l)(;|$)")
    set(status_catch2 0)
  endif()
  if(NOT out_catch2 STREQUAL out_tavo OR NOT status_catch2 EQUAL status_tavo)
    message(FATAL_ERROR "'${args}': Catch2 lists (status ${status_catch2})\n${out_catch2}\ntavo (status ${status_tavo})\n${out_tavo}")
  endif()
endforeach()
# The JSON listing that catch_discover_tests of Catch2 3 reads: every test by its name, tags and site.
execute_process(COMMAND ${build}/tavo_suite --list-tests --reporter json OUTPUT_VARIABLE json RESULT_VARIABLE status)
string(JSON version GET "${json}" version)
string(JSON count LENGTH "${json}" listings tests)
string(JSON name GET "${json}" listings tests 1 name)
string(JSON tags GET "${json}" listings tests 1 tags)
string(JSON line GET "${json}" listings tests 1 source-location line)
if(NOT version EQUAL 1 OR NOT count EQUAL 7 OR NOT status EQUAL 0 OR NOT name STREQUAL "fails twice"
   OR NOT tags STREQUAL "[ \"slow\", \"io\" ]" OR NOT line EQUAL 15)
  message(FATAL_ERROR "the JSON listing (status ${status}) is not as expected:\n${json}")
endif()

# The XML listing that TestMate reads of Catch2 3: well formed, every test with its name and site.
execute_process(COMMAND ${build}/tavo_suite --list-tests --verbosity high --reporter xml OUTPUT_VARIABLE xml)
string(REGEX MATCHALL "<TestCase>" cases "${xml}")
list(LENGTH cases count)
string(FIND "${xml}" "<Name>fails twice</Name>\n      <ClassName/>\n      <Tags>[io][slow]</Tags>\n      <SourceInfo>" at)
if(NOT count EQUAL 7 OR at EQUAL -1)
  message(FATAL_ERROR "the XML listing is not as expected:\n${xml}")
endif()

# And XML reports of the same structure: elements, their order and nesting, attribute names.
if(EXISTS /usr/bin/python3)
  foreach(kind catch2 tavo)
    execute_process(COMMAND ${build}/${kind}_suite -r xml -d yes OUTPUT_FILE ${WORK_DIR}/${kind}.xml ERROR_QUIET)
  endforeach()
  execute_process(COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/compare_xml.py ${WORK_DIR}/catch2.xml ${WORK_DIR}/tavo.xml
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${out}")
  endif()
  message(STATUS "${out}")
endif()
