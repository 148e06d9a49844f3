# Script mode: builds tests/consumer/meson with Meson and Ninja, tavo's tree as its subproject,
# and checks what its programs report: the suite passes under its own main, the tests-only
# program runs on the prebuilt main, names its suite after itself and fails by its failing test,
# and both tell the version that tavo_version.hpp holds.
#   -DTAVO_SOURCE_DIR=... -DWORK_DIR=... -DMESON=... -DCXX=... [-DCXX_FLAGS=...]
cmake_minimum_required(VERSION 3.16...3.25)
file(REMOVE_RECURSE ${WORK_DIR})
set(src ${WORK_DIR}/src)
file(MAKE_DIRECTORY ${src}/subprojects)
file(GLOB sources ${CMAKE_CURRENT_LIST_DIR}/*.build ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
file(COPY ${sources} DESTINATION ${src})
file(CREATE_LINK ${TAVO_SOURCE_DIR} ${src}/subprojects/tavo SYMBOLIC)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "'${ARGN}' failed (${status}):\n${out}")
  endif()
endfunction()
# The tree's own flags (a sanitizer build's), as Meson's array form: a flag may hold a comma.
separate_arguments(flags UNIX_COMMAND "${CXX_FLAGS}")
set(array "")
foreach(flag IN LISTS flags)
  string(APPEND array "${sep}'${flag}'")
  set(sep ",")
endforeach()
run(${CMAKE_COMMAND} -E env CXX=${CXX} ${MESON} setup ${WORK_DIR}/build ${src} "-Dcpp_args=[${array}]"
    "-Dcpp_link_args=[${array}]")
run(${MESON} compile -C ${WORK_DIR}/build)

execute_process(COMMAND ${WORK_DIR}/build/suite --reporter plain RESULT_VARIABLE status OUTPUT_VARIABLE out)
if(NOT status EQUAL 0 OR NOT out STREQUAL "\n2 passed, 0 failed, 0 errors, 0 skipped, 2 checks\n")
  message(FATAL_ERROR "the suite under its own main did not pass (${status}):\n${out}")
endif()
execute_process(COMMAND ${WORK_DIR}/build/tests_only RESULT_VARIABLE status OUTPUT_VARIABLE out)
string(FIND "${out}" "\n#beginning tests_only 2\n" named)
string(FIND "${out}" "\n#failure fails_when_asked_to " failed) # blanks masked, as the protocol has them
if(NOT status EQUAL 1 OR NOT named EQUAL 0 OR failed EQUAL -1)
  message(FATAL_ERROR "the program on the prebuilt main did not report as it should (${status}):\n${out}")
endif()
file(STRINGS ${TAVO_SOURCE_DIR}/tavo/tavo_version.hpp line REGEX "^#define TAVO_VERSION_STRING ")
string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" version "${line}")
foreach(program suite tests_only)
  execute_process(COMMAND ${WORK_DIR}/build/${program} --version OUTPUT_VARIABLE told)
  if(NOT told STREQUAL "tavo ${version}\n")
    message(FATAL_ERROR "${program} --version says '${told}', not tavo ${version}")
  endif()
endforeach()
message(STATUS "Meson: tavo_dep and tavo_main_dep from the subproject build and run")
