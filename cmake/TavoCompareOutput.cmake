# Script mode: runs COMMAND (a ;-list), sends its standard output to OUTPUT and fails unless the
# command exits with STATUS (0 unless given) and OUTPUT equals GOLDEN byte for byte.
#   cmake -DCOMMAND=... -DGOLDEN=... -DOUTPUT=... [-DSTATUS=1] -P TavoCompareOutput.cmake
foreach(var COMMAND GOLDEN OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "TavoCompareOutput: ${var} is not set")
  endif()
endforeach()

if(NOT DEFINED STATUS)
  set(STATUS 0)
endif()
execute_process(COMMAND ${COMMAND} OUTPUT_FILE "${OUTPUT}" RESULT_VARIABLE status)
if(NOT status STREQUAL "${STATUS}")
  message(FATAL_ERROR "'${COMMAND}' exited with '${status}', not '${STATUS}'")
endif()

execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${GOLDEN}" "${OUTPUT}" RESULT_VARIABLE differ)
if(differ)
  # Hex shows what a plain diff hides: blanks at line ends, tabs, missing final newlines.
  file(READ "${GOLDEN}" want HEX)
  file(READ "${OUTPUT}" got HEX)
  file(READ "${GOLDEN}" want_text)
  file(READ "${OUTPUT}" got_text)
  message(FATAL_ERROR "output differs from ${GOLDEN}\n--- expected\n${want_text}\n--- actual\n${got_text}\n"
                      "--- expected (hex)\n${want}\n--- actual (hex)\n${got}")
endif()
