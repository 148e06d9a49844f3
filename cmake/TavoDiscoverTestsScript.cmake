# For tavo_discover_tests: lists a tavo program's tests and writes the CTest code that registers
# each one. Run after linking,
#   cmake -DTAVO_DISCOVERY_PARAMS=<file tavo_discover_tests wrote> -P TavoDiscoverTestsScript.cmake
# or included by ctest, which then calls _tavo_discover_tests itself.
cmake_policy(VERSION 3.16...3.25)
include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/TavoBracket.cmake)

# Splits `text` at the first `separator`: what comes before into `head_var`, what follows into
# `tail_var` (empty when there is no separator). By string positions, never as a CMake list.
function(_tavo_split_at text separator head_var tail_var)
  string(FIND "${text}" "${separator}" at)
  if(at EQUAL -1)
    set(${head_var} "${text}" PARENT_SCOPE)
    set(${tail_var} "" PARENT_SCOPE)
    return()
  endif()
  string(SUBSTRING "${text}" 0 ${at} head)
  math(EXPR at "${at} + 1")
  string(SUBSTRING "${text}" ${at} -1 tail)
  set(${head_var} "${head}" PARENT_SCOPE)
  set(${tail_var} "${tail}" PARENT_SCOPE)
endfunction()

# A name or tag as CTest shows it: as it is when its listed form escapes nothing but backslashes,
# else the listed form, since a CTest name cannot hold a line end and CTest's output would not
# show the other control bytes.
function(_tavo_shown listed out_var)
  # `--list` writes no control byte raw, so this one can stand in for an escaped backslash.
  string(ASCII 1 mark)
  string(REPLACE "\\\\" "${mark}" shown "${listed}")
  string(FIND "${shown}" "\\" escape)
  if(escape EQUAL -1)
    string(REPLACE "${mark}" "\\" shown "${shown}")
  else()
    set(shown "${listed}")
  endif()
  set(${out_var} "${shown}" PARENT_SCOPE)
endfunction()

# The names never pass through a CMake list, which would split them at `;` and be confused by
# brackets: the listing is walked with string(FIND) and string(SUBSTRING), and every name goes into
# the generated code as a bracket argument.
function(_tavo_discover_tests params_file)
  include("${params_file}")
  execute_process(COMMAND ${emulator} "${program}" --list --verbose WORKING_DIRECTORY "${working_directory}" TIMEOUT ${timeout}
                  RESULT_VARIABLE status OUTPUT_VARIABLE listing ERROR_VARIABLE errors)
  if(NOT status STREQUAL "0")
    if(status MATCHES "^[0-9]+$")
      set(what "exited with status ${status}")
    elseif(status MATCHES "timeout")
      set(what "did not finish within ${timeout} s")
    else()
      set(what "${status}")
    endif()
    # Indented lines are printed as they are; message() reflows the others.
    foreach(output listing errors)
      string(REGEX REPLACE "\n$" "" ${output} "${${output}}")
      string(REPLACE "\n" "\n  " ${output} "  ${${output}}")
    endforeach()
    message(FATAL_ERROR "tavo_discover_tests could not list the tests of ${target}:\n"
                        "  ${program} --list --verbose\n" "  in ${working_directory}\n" "  ${what}\n"
                        "Its standard output:\n" "${listing}\n" "Its standard error:\n" "${errors}\n")
  endif()

  _tavo_bracket(program_code "${program}")
  # The emulator's command, when there is one, before the program's, each word a bracket argument.
  set(emulator_code "")
  foreach(word IN LISTS emulator)
    _tavo_bracket(word_code "${word}")
    string(APPEND emulator_code "${word_code} ")
  endforeach()
  set(program_code "${emulator_code}${program_code}")
  _tavo_bracket(directory_code "${working_directory}")
  set(partial "${tests_file}.partial")
  file(WRITE "${partial}" "")
  set(code "")
  string(LENGTH "${listing}" size)
  set(at 0)
  while(at LESS size)
    # A window of whole lines at a time: cutting lines off the whole listing would copy all of it
    # at every line.
    string(SUBSTRING "${listing}" ${at} 16384 window)
    string(LENGTH "${window}" length)
    math(EXPR end "${at} + ${length}")
    if(end LESS size)
      string(FIND "${window}" "\n" last REVERSE)
      if(last EQUAL -1) # a line longer than the window
        string(SUBSTRING "${listing}" ${at} -1 window)
        string(FIND "${window}" "\n" last)
      endif()
      if(NOT last EQUAL -1)
        math(EXPR last "${last} + 1")
        string(SUBSTRING "${window}" 0 ${last} window)
      endif()
      string(LENGTH "${window}" length)
    endif()
    math(EXPR at "${at} + ${length}")

    while(NOT window STREQUAL "")
      _tavo_split_at("${window}" "\n" line window)
      # A raw CR can only be the end of a CRLF line: a name's own is written `\r`.
      string(FIND "${line}" "\r" cr)
      if(NOT cr EQUAL -1)
        string(SUBSTRING "${line}" 0 ${cr} line)
      endif()
      if(line STREQUAL "")
        continue()
      endif()

      # NAME, then TAB, the tags and TAB and FILE:LINE when the test has either; a TAB in a name is
      # written `\t`.
      _tavo_split_at("${line}" "\t" listed tags)
      _tavo_split_at("${tags}" "\t" tags site)

      _tavo_shown("${listed}" name)

      set(test_labels "${labels}")
      while(TRUE)
        string(SUBSTRING "${tags}" 0 1 open)
        string(FIND "${tags}" "]" close)
        if(NOT open STREQUAL "[" OR close EQUAL -1)
          break()
        endif()
        math(EXPR length "${close} - 1")
        string(SUBSTRING "${tags}" 1 ${length} tag)
        math(EXPR close "${close} + 1")
        string(SUBSTRING "${tags}" ${close} -1 tags)
        _tavo_shown("${tag}" label)
        if(label STREQUAL "")
        elseif(test_labels STREQUAL "")
          set(test_labels "${label}")
        else()
          string(APPEND test_labels ";${label}")
        endif()
      endwhile()

      set(ctest_name "${prefix}${name}${suffix}")
      if(ctest_name STREQUAL "")
        message(FATAL_ERROR "tavo_discover_tests: ${target} lists a test with an empty name, which CTest cannot run")
      endif()
      # A name with control bytes, shown escaped, may meet a name that has the same text.
      string(SHA1 key "${ctest_name}")
      if(DEFINED seen_${key})
        message(FATAL_ERROR "tavo_discover_tests: two tests of ${target} would both be CTest test '${ctest_name}'")
      endif()
      set(seen_${key} TRUE)

      _tavo_bracket(name_code "${ctest_name}")
      _tavo_bracket(run_code "${listed}")
      string(APPEND code "add_test(${name_code} ${program_code} --run ${run_code}${extra_args_code})\n"
             "set_tests_properties(${name_code} PROPERTIES WORKING_DIRECTORY ${directory_code} SKIP_RETURN_CODE 4")
      if(NOT test_labels STREQUAL "")
        _tavo_bracket(labels_code "${test_labels}")
        string(APPEND code " LABELS ${labels_code}")
      endif()
      # Where the test is defined, in the property IDEs read to open it.
      if(NOT site STREQUAL "")
        _tavo_shown("${site}" shown_site)
        _tavo_bracket(site_code "${shown_site}")
        string(APPEND code " DEF_SOURCE_LINE ${site_code}")
      endif()
      string(APPEND code "${properties_code})\n")
      string(LENGTH "${code}" length)
      if(length GREATER 65536) # appending to a long string copies all of it
        file(APPEND "${partial}" "${code}")
        set(code "")
      endif()
    endwhile()
  endwhile()
  file(APPEND "${partial}" "${code}")
  # Whole or not at all: a list cut short by an error would register part of the tests.
  file(RENAME "${partial}" "${tests_file}")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT DEFINED TAVO_DISCOVERY_PARAMS)
    message(FATAL_ERROR "TavoDiscoverTestsScript: TAVO_DISCOVERY_PARAMS is not set")
  endif()
  _tavo_discover_tests("${TAVO_DISCOVERY_PARAMS}")
endif()
