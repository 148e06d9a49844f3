# Script mode: builds the project beside this file, which registers one program with tavo_add_test
# in several ways, and checks how each test ends and what it shows.
#   -DTAVO_SOURCE_DIR=... -DWORK_DIR=... -DCXX=... -DGENERATOR=... [-DCXX_FLAGS=...] [-DBUILD_TYPE=...]
cmake_policy(VERSION 3.25)
set(here ${CMAKE_CURRENT_LIST_DIR})
file(REMOVE_RECURSE ${WORK_DIR})

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status STREQUAL "0")
    message("${out}")
    message(FATAL_ERROR "'${ARGN}' failed (${status}), output above")
  endif()
endfunction()

set(build ${WORK_DIR}/build)
run(${CMAKE_COMMAND} -S ${here} -B ${build} -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX} "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
    -DCMAKE_BUILD_TYPE=${BUILD_TYPE} -DTAVO_SOURCE_DIR=${TAVO_SOURCE_DIR} -DTAVO_WERROR=ON)
run(${CMAKE_COMMAND} --build ${build})

function(problem text)
  set_property(GLOBAL APPEND_STRING PROPERTY check_problems "\n\n${text}")
endfunction()

# check(<test> PASSES|FAILS <summary> [SHOWS <text>...] [CLOSES_WITH <text>...] [NOT_CLOSING_WITH <text>...])
# The test's output (ctest -V for a passing test, --output-on-failure for a failing one) must hold
# every SHOWS text; the closing message, from `CMake Error` on, every CLOSES_WITH text and no
# NOT_CLOSING_WITH text. CMake indents the closing message's lines by two blanks, the problems and
# records in it by four.
function(check name expect summary)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "" "SHOWS;CLOSES_WITH;NOT_CLOSING_WITH")
  if(expect STREQUAL "PASSES")
    set(show -V) # lines prefixed `N: `
  else()
    set(show --output-on-failure)
  endif()
  execute_process(COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${build} -R "^${name}$" ${show} --no-tests=error
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(expect STREQUAL "PASSES" AND NOT status STREQUAL "0")
    problem("${name} failed:\n${out}")
  elseif(expect STREQUAL "FAILS" AND status STREQUAL "0")
    problem("${name} passed:\n${out}")
  endif()
  foreach(text IN LISTS summary arg_SHOWS)
    string(FIND "${out}" "${text}" at)
    if(at EQUAL -1)
      problem("the output of ${name} does not show '${text}':\n${out}")
    endif()
  endforeach()
  string(FIND "${out}" "CMake Error at " at)
  if(at EQUAL -1)
    set(closing "")
  else()
    string(SUBSTRING "${out}" ${at} -1 closing)
  endif()
  if(expect STREQUAL "PASSES" AND NOT closing STREQUAL "")
    problem("${name} passed with a closing message:\n${out}")
  endif()
  foreach(text IN LISTS arg_CLOSES_WITH)
    string(FIND "${closing}" "${text}" at)
    if(at EQUAL -1)
      problem("the closing message of ${name} does not say '${text}':\n${out}")
    endif()
  endforeach()
  foreach(text IN LISTS arg_NOT_CLOSING_WITH)
    string(FIND "${closing}" "${text}" at)
    if(NOT at EQUAL -1)
      problem("the closing message of ${name} repeats '${text}':\n${out}")
    endif()
  endforeach()
endfunction()

set(passed "100% tests passed, 0 tests failed out of 1")
set(report "#beginning;#starting;#success;#ending")

check(passes PASSES "${passed}" SHOWS "#success passes OK\n" "#ending Add test\n")
# Another reporter writes no end-of-suite record: its exit status alone decides.
check(plain_passes PASSES "${passed}" SHOWS ": 1 passed, 0 failed, 0 errors, 0 skipped, 1 checks\n")
# The working directory and an argument holding `;` and an unbalanced `[` arrive as given.
check(arrives PASSES "${passed}" SHOWS "#success runsInItsDirectory OK\n" "#success receivesItsArgument OK\n")
check(plain_fails FAILS "***Failed" SHOWS "failure: fails: 2 + 2 == 5\n" "\n1 passed, 1 failed, 0 errors, 0 skipped, 2 checks\n"
      CLOSES_WITH "/program\n    the program exited with status 1\n\n"
      NOT_CLOSING_WITH "a test failed" "records" "1 passed" "failure: fails")
check(fails_and_errors FAILS "***Failed" SHOWS "\n#success passes OK\n"
      CLOSES_WITH "\n    the program exited with status 1\n    a test failed\n    a test ended in an error\n"
                  "\n    #failure fails " " 2 + 2 == 5\n    #error errors no such file\n"
      NOT_CLOSING_WITH ${report})
check(crashes FAILS "***Failed" SHOWS "\n#success passes OK\n" "\n#error crashes crashed: SIGABRT\n" "\n#ending Add test\n"
      CLOSES_WITH "\n    the program exited with status 1\n    a test ended in an error\n" "    #error crashes crashed: SIGABRT\n"
      NOT_CLOSING_WITH ${report} "#failure")
check(ends_by_crash FAILS "Subprocess aborted" SHOWS "\n#success passes OK\n" "\n#starting crashes\n"
      CLOSES_WITH "\n    the program ended: " "\n    a test ended in an error\n" "records:\n\n    #error crashes "
      NOT_CLOSING_WITH ${report} "#failure" "no end-of-suite record")
check(exits_early FAILS "***Failed" SHOWS "\n#success passes OK\n" "\n#starting exitsEarly\n"
      CLOSES_WITH "/program\n    the report has no end-of-suite record\n\n"
      NOT_CLOSING_WITH ${report} "records" "#failure" "#error")
check(hangs FAILS "***Timeout" SHOWS "\n#success passes OK\n" "\n#starting hangs\n")

# The closing record list must be exactly the two records, in order.
execute_process(COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${build} -R "^fails_and_errors$" --output-on-failure
                OUTPUT_VARIABLE out ERROR_VARIABLE out)
string(FIND "${out}" "\n    #failure fails " failure_at)
string(FIND "${out}" "\n    #error errors no such file\n" error_at)
string(FIND "${out}" "\n    #" first_record_at)
if(failure_at EQUAL -1 OR NOT first_record_at EQUAL failure_at OR error_at LESS failure_at)
  problem("fails_and_errors does not close with its failure record, then its error record:\n${out}")
endif()

# A hung test's output ends at its last record: nothing follows `#starting hangs` but CTest's own lines.
execute_process(COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${build} -R "^hangs$" --output-on-failure
                OUTPUT_VARIABLE out ERROR_VARIABLE out)
string(FIND "${out}" "#starting hangs\n" at)
if(at EQUAL -1)
  problem("hangs does not show its last record under --output-on-failure:\n${out}")
else()
  string(SUBSTRING "${out}" ${at} -1 after)
  string(FIND "${after}" "\n#" next)
  if(NOT next EQUAL -1)
    problem("hangs shows records after the one it hung in:\n${out}")
  endif()
endif()

get_property(problems GLOBAL PROPERTY check_problems)
if(problems)
  # Printed as it is: message(FATAL_ERROR) would reflow the outputs quoted in it.
  message("${problems}")
  message(FATAL_ERROR "tavo_add_test: problems above")
endif()
