# Included by the check.cmake scripts of tests that build a project of their own (script mode):
# configures the project in `source` in `build`, with the test's compiler and flags and
# TAVO_SOURCE_DIR, then builds it; either failing stops the test with the tool's words. Further
# arguments go to the configure step; HINT words are added to a failed build's message.
function(build_beside source build)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "HINT" "")
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${source} -B ${build} -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX}
                          "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" -DTAVO_SOURCE_DIR=${TAVO_SOURCE_DIR} ${arg_UNPARSED_ARGUMENTS}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "configuring failed:\n${out}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${build} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "building failed${arg_HINT}:\n${out}")
  endif()
endfunction()
