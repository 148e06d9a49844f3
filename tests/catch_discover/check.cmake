# Script mode: builds the project beside this file, whose tavo program CMake's catch_discover_tests
# (Catch2's own module) registers, and checks that CTest has every test by its name and runs each
# once, with the right result.
#   -DTAVO_SOURCE_DIR=... -DWORK_DIR=... -DCXX=... -DGENERATOR=... [-DCXX_FLAGS=...]
cmake_policy(VERSION 3.25)
file(REMOVE_RECURSE ${WORK_DIR})
set(build ${WORK_DIR}/build)
execute_process(COMMAND ${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR} -B ${build} -G ${GENERATOR}
                        -DCMAKE_CXX_COMPILER=${CXX} "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" -DTAVO_SOURCE_DIR=${TAVO_SOURCE_DIR}
                        -DTAVO_BUILD_TESTING=OFF
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "configuring failed:\n${out}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${build} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "building failed:\n${out}")
endif()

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
