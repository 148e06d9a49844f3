# Script mode: builds the consumer project against tavo in one of three ways and checks what its
# tests report.
#   -DMODE=package|subdirectory|pkg-config -DTAVO_SOURCE_DIR=... -DTAVO_BINARY_DIR=...
#   -DWORK_DIR=... -DCXX=... -DGENERATOR=... [-DCXX_FLAGS=...]
set(here ${CMAKE_CURRENT_LIST_DIR})
# Tests alone, with no main: the program on the prebuilt main.
set(prebuilt_tests ${TAVO_SOURCE_DIR}/examples/bazel/prebuilt_tests.cpp)
file(REMOVE_RECURSE ${WORK_DIR})

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status STREQUAL "0")
    message(FATAL_ERROR "'${ARGN}' failed (${status}):\n${out}")
  endif()
endfunction()

if(MODE STREQUAL "package" OR MODE STREQUAL "pkg-config")
  run(${CMAKE_COMMAND} --install ${TAVO_BINARY_DIR} --prefix ${WORK_DIR}/prefix)
  if(NOT EXISTS ${WORK_DIR}/prefix/share/doc/tavo/LICENSE)
    message(FATAL_ERROR "the install has no share/doc/tavo/LICENSE")
  endif()
endif()

if(MODE STREQUAL "pkg-config")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${WORK_DIR}/prefix/share/pkgconfig
                          pkg-config --cflags tavo
                  OUTPUT_VARIABLE cflags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
  if(NOT status STREQUAL "0")
    message(FATAL_ERROR "pkg-config found no tavo")
  endif()
  separate_arguments(cflags UNIX_COMMAND "${cflags}")
  separate_arguments(own_flags UNIX_COMMAND "${CXX_FLAGS}")
  run(${CXX} -std=c++17 ${own_flags} ${cflags} ${here}/suite.cpp -DOUTCOME_passing -o ${WORK_DIR}/passing)
  execute_process(COMMAND ${WORK_DIR}/passing OUTPUT_VARIABLE report)
  string(FIND "${report}" "\n#ending Consumer Suite\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the program built with pkg-config's flags did not finish its report:\n${report}")
  endif()
  # The prebuilt main, through its own package.
  execute_process(COMMAND ${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${WORK_DIR}/prefix/share/pkgconfig
                          pkg-config --cflags --libs tavo-main
                  OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
  if(NOT status STREQUAL "0")
    message(FATAL_ERROR "pkg-config found no tavo-main")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  run(${CXX} -std=c++17 ${own_flags} ${prebuilt_tests} ${flags} -o ${WORK_DIR}/prebuilt)
  execute_process(COMMAND ${WORK_DIR}/prebuilt --reporter plain OUTPUT_VARIABLE report RESULT_VARIABLE status)
  if(NOT status STREQUAL "0" OR NOT report STREQUAL "\n2 passed, 0 failed, 0 errors, 0 skipped, 2 checks\n")
    message(FATAL_ERROR "the program on the prebuilt main from pkg-config did not pass (${status}):\n${report}")
  endif()
  # One version: what the program says is what pkg-config says.
  execute_process(COMMAND ${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${WORK_DIR}/prefix/share/pkgconfig
                          pkg-config --modversion tavo tavo-main OUTPUT_VARIABLE versions)
  execute_process(COMMAND ${WORK_DIR}/prebuilt --version OUTPUT_VARIABLE told)
  string(REGEX REPLACE "^tavo " "" told_version "${told}")
  if(NOT told MATCHES "^tavo [0-9]+\\.[0-9]+\\.[0-9]+\n$" OR NOT versions STREQUAL "${told_version}${told_version}")
    message(FATAL_ERROR "pkg-config says\n${versions}the program says\n${told}")
  endif()
  return()
endif()

set(configure ${CMAKE_COMMAND} -S ${here} -B ${WORK_DIR}/build -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX}
              "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" -DPREBUILT_TESTS=${prebuilt_tests})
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

# Every test of a label passes under CTest, and there are `count` of them.
function(expect_label_passes label count what)
  execute_process(COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${WORK_DIR}/build -L "^${label}$" --no-tests=error
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  string(FIND "${out}" "100% tests passed, 0 tests failed out of ${count}\n" at)
  if(NOT status STREQUAL "0" OR at EQUAL -1)
    message(FATAL_ERROR "${what} did not pass under CTest:\n${out}")
  endif()
endfunction()

expect_label_passes(discovered 3 "the three discovered tests")

# One version: the package's, as find_package gave it, is what the program says.
if(MODE STREQUAL "package")
  file(READ ${WORK_DIR}/build/tavo_version.txt package_version)
  execute_process(COMMAND ${WORK_DIR}/build/prebuilt --version OUTPUT_VARIABLE told)
  if(NOT told STREQUAL "tavo ${package_version}\n")
    message(FATAL_ERROR "find_package gave version ${package_version}; the program says ${told}")
  endif()
endif()

# The prebuilt main: its tests one by one and the whole program under CTest, the suite named after
# the program, and a program that defines main as well does not link.
expect_label_passes(prebuilt 2 "the two tests on the prebuilt main")
execute_process(COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${WORK_DIR}/build -R "^prebuilt$" --no-tests=error
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status STREQUAL "0")
  message(FATAL_ERROR "the program on the prebuilt main failed under CTest:\n${out}")
endif()
execute_process(COMMAND ${WORK_DIR}/build/prebuilt OUTPUT_VARIABLE report)
string(FIND "${report}" "\n#beginning prebuilt 2\n" at)
if(NOT at EQUAL 0)
  message(FATAL_ERROR "the prebuilt main did not name the suite after the program:\n${report}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR}/build --target two_mains
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
string(FIND "${out}" "multiple definition of `main'" at)
if(status STREQUAL "0" OR at EQUAL -1)
  message(FATAL_ERROR "a program with a main of its own linked the prebuilt main (${status}):\n${out}")
endif()
