# Script mode: builds the consumer project against tavo in one of three ways and checks what its
# tests report.
#   -DMODE=package|subdirectory|pkg-config -DTAVO_SOURCE_DIR=... -DTAVO_BINARY_DIR=...
#   -DWORK_DIR=... -DCXX=... -DGENERATOR=...
set(here ${CMAKE_CURRENT_LIST_DIR})
file(REMOVE_RECURSE ${WORK_DIR})

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status STREQUAL "0")
    message(FATAL_ERROR "'${ARGN}' failed (${status}):\n${out}")
  endif()
endfunction()

if(MODE STREQUAL "package" OR MODE STREQUAL "pkg-config")
  run(${CMAKE_COMMAND} --install ${TAVO_BINARY_DIR} --prefix ${WORK_DIR}/prefix)
endif()

if(MODE STREQUAL "pkg-config")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${WORK_DIR}/prefix/share/pkgconfig
                          pkg-config --cflags tavo
                  OUTPUT_VARIABLE cflags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
  if(NOT status STREQUAL "0")
    message(FATAL_ERROR "pkg-config found no tavo")
  endif()
  separate_arguments(cflags UNIX_COMMAND "${cflags}")
  run(${CXX} -std=c++17 ${cflags} ${here}/suite.cpp -DOUTCOME_passing -o ${WORK_DIR}/passing)
  execute_process(COMMAND ${WORK_DIR}/passing OUTPUT_VARIABLE report)
  string(FIND "${report}" "\n#ending Consumer Suite\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the program built with pkg-config's flags did not finish its report:\n${report}")
  endif()
  return()
endif()

set(configure ${CMAKE_COMMAND} -S ${here} -B ${WORK_DIR}/build -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX})
if(MODE STREQUAL "package")
  list(APPEND configure -DCMAKE_PREFIX_PATH=${WORK_DIR}/prefix)
else()
  list(APPEND configure -DTAVO_SOURCE_DIR=${TAVO_SOURCE_DIR})
endif()
run(${configure})
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)

foreach(outcome passing failing erroring unfinished)
  execute_process(COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${WORK_DIR}/build -R "^${outcome}$" --no-tests=error
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(outcome STREQUAL "passing" AND NOT status STREQUAL "0")
    message(FATAL_ERROR "the passing suite failed under CTest:\n${out}")
  elseif(NOT outcome STREQUAL "passing" AND status STREQUAL "0")
    message(FATAL_ERROR "the ${outcome} suite passed under CTest:\n${out}")
  endif()
endforeach()

execute_process(COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${WORK_DIR}/build -L "^discovered$" --no-tests=error
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
string(FIND "${out}" "100% tests passed, 0 tests failed out of 3\n" at)
if(NOT status STREQUAL "0" OR at EQUAL -1)
  message(FATAL_ERROR "the three discovered tests did not pass under CTest:\n${out}")
endif()
