# Script mode: runs PROGRAM, with ARGS if given, with its standard output in OUTPUT. The example
# fails on purpose, so its exit status is not checked; an empty report is.
execute_process(COMMAND ${PROGRAM} ${ARGS} OUTPUT_FILE ${OUTPUT})
file(SIZE ${OUTPUT} size)
if(size EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} wrote no report")
endif()
