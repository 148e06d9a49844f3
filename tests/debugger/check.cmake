# Script mode: PROGRAM --break under GDB stops at the failed check, with the test's own frame on
# the stack; without a debugger, the same run goes on and fails as it would without --break.
set(args --break --run knowsNegatives --reporter plain)
execute_process(COMMAND ${GDB} -q -batch -ex run -ex bt --args ${PROGRAM} ${args}
                OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE status TIMEOUT 120)
if(NOT out MATCHES "SIGTRAP" OR NOT out MATCHES "knowsNegatives \\(\\) at [^\n]*parser_tests\\.cpp:45")
  message(FATAL_ERROR "under gdb, --break did not stop at the failed check (${status}):\n${out}")
endif()
execute_process(COMMAND ${PROGRAM} ${args} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 60)
if(NOT status STREQUAL "1" OR NOT out MATCHES "failure: knowsNegatives: " OR NOT err STREQUAL "")
  message(FATAL_ERROR "without a debugger, --break changed the run (${status}):\n${out}\n${err}")
endif()
