# Script mode, for tavo_add_test: runs a program, shows its output as it comes, and fails on a
# non-zero exit status; when the output is an IDE report, also on a failure or error record or a
# missing end-of-suite record. The closing message repeats only the failure and error records.
#   cmake -DTAVO_RUN=<file tavo_add_test wrote> -P TavoCheckReport.cmake
#   cmake -DPROGRAM=<program> -P TavoCheckReport.cmake
cmake_policy(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/TavoBracket.cmake)

if(DEFINED TAVO_RUN)
  include("${TAVO_RUN}")
elseif(DEFINED PROGRAM)
  set(program "${PROGRAM}")
  set(args_code "")
else()
  message(FATAL_ERROR "TavoCheckReport: neither TAVO_RUN nor PROGRAM is set")
endif()

# Built as code, since a list of arguments would split those holding `;`. Standard error goes
# straight through.
_tavo_bracket(program_code "${program}")
cmake_language(EVAL CODE "execute_process(COMMAND ${program_code}${args_code} RESULT_VARIABLE status
                                          OUTPUT_VARIABLE report ECHO_OUTPUT_VARIABLE)")

# Every record follows a line end of its own, the first one too.
set(report "\n${report}")
set(problems)
if(NOT status STREQUAL "0")
  list(APPEND problems "the program exited with '${status}'")
endif()
string(FIND "${report}" "\n#beginning " beginning_at)
if(NOT beginning_at EQUAL -1)
  string(FIND "${report}" "\n#failure " failure_at)
  if(NOT failure_at EQUAL -1)
    list(APPEND problems "a test failed")
  endif()
  string(FIND "${report}" "\n#error " error_at)
  if(NOT error_at EQUAL -1)
    list(APPEND problems "a test ended in an error")
  endif()
  string(FIND "${report}" "\n#ending " ending_at)
  if(ending_at EQUAL -1)
    list(APPEND problems "the report has no end-of-suite record")
  endif()
endif()
if(NOT problems)
  return()
endif()

# The failure and error records again, in order, each indented so that message() keeps it as it is.
set(records "")
set(rest "${report}")
while(TRUE)
  string(FIND "${rest}" "\n#failure " failure_at)
  string(FIND "${rest}" "\n#error " error_at)
  if(failure_at EQUAL -1 AND error_at EQUAL -1)
    break()
  elseif(failure_at EQUAL -1 OR (NOT error_at EQUAL -1 AND error_at LESS failure_at))
    set(at ${error_at})
  else()
    set(at ${failure_at})
  endif()
  math(EXPR at "${at} + 1")
  string(SUBSTRING "${rest}" ${at} -1 rest)
  string(FIND "${rest}" "\n" line_end)
  string(SUBSTRING "${rest}" 0 ${line_end} record)
  string(APPEND records "\n  ${record}")
  if(line_end EQUAL -1)
    break()
  endif()
  string(SUBSTRING "${rest}" ${line_end} -1 rest)
endwhile()
list(JOIN problems "; " problems)
message(FATAL_ERROR "${program}: ${problems}${records}")
