# tavo_add_test(NAME <name> TARGET <target>)
#
# Registers a tavo test program with CTest. Such a program reports its outcome in the IDE protocol
# and may exit 0 whatever happened, so the test fails when the program's output holds a failure or
# error record, lacks the record that ends the suite, or the program itself exits non-zero.
function(tavo_add_test)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME;TARGET" "")
  if(NOT arg_NAME OR NOT arg_TARGET)
    message(FATAL_ERROR "tavo_add_test: NAME and TARGET are both required")
  endif()
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "tavo_add_test: unexpected arguments: ${arg_UNPARSED_ARGUMENTS}")
  endif()
  add_test(NAME ${arg_NAME}
           COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${arg_TARGET}> -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/TavoCheckReport.cmake)
endfunction()
