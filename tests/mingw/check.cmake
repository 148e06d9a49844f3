# Script mode: TestMyString, built by a MinGW-w64 cross compiler for Windows with nothing but
# standard C++, Boost.Function and the demangler, and, where Wine is at hand, run there: its
# report must be the Linux one, line ends aside.
#   cmake -DCXX=... -DSOURCE_DIR=... -DBOOST_INCLUDE=... -DWORK_DIR=... -DGOLDEN=... [-DWINE=...]
#         -P check.cmake
# A missing tool makes the test print "tavo-skip:" with the reason, which CTest counts as skipped.
foreach(var CXX SOURCE_DIR BOOST_INCLUDE WORK_DIR GOLDEN)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "mingw check: ${var} is not set")
  endif()
endforeach()
if(NOT CXX)
  message("tavo-skip: no MinGW-w64 cross compiler (x86_64-w64-mingw32-g++-posix); "
          "install g++-mingw-w64-x86-64-posix to build TestMyString for Windows")
  return()
endif()

# Only Boost's headers beside the sources: -isystem /usr/include would let the cross compiler find
# the host's C library headers first.
file(REMOVE_RECURSE "${WORK_DIR}/include")
file(MAKE_DIRECTORY "${WORK_DIR}/include")
file(CREATE_LINK "${BOOST_INCLUDE}/boost" "${WORK_DIR}/include/boost" SYMBOLIC)

set(exe "${WORK_DIR}/TestMyString.exe")
file(REMOVE "${exe}")
execute_process(
  COMMAND "${CXX}" -std=c++17 -static -Wall -Wextra -Wpedantic -Werror -I "${SOURCE_DIR}" -I "${SOURCE_DIR}/src"
          -isystem "${WORK_DIR}/include" "${SOURCE_DIR}/src/TestMyString.cpp" -o "${exe}"
  RESULT_VARIABLE status
  OUTPUT_VARIABLE out
  ERROR_VARIABLE out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "TestMyString does not build for Windows:\n${out}")
endif()
message(STATUS "built ${exe}")

if(NOT WINE)
  message("tavo-skip: built for Windows, but not run: no wine64 (install wine64 to run it)")
  return()
endif()

# A Wine prefix of its own, made on the first run.
set(ENV{WINEPREFIX} "${WORK_DIR}/wineprefix")
set(ENV{WINEDEBUG} "-all")
execute_process(
  COMMAND "${WINE}" "${exe}"
  RESULT_VARIABLE status
  OUTPUT_VARIABLE got
  ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "TestMyString.exe under '${WINE}' exited with '${status}', not 0:\n${err}")
endif()
string(REPLACE "\r" "" got "${got}")
file(WRITE "${WORK_DIR}/TestMyString.out" "${got}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${GOLDEN}" "${WORK_DIR}/TestMyString.out"
                RESULT_VARIABLE differ)
if(differ)
  file(READ "${GOLDEN}" want)
  message(FATAL_ERROR "TestMyString.exe's report differs from ${GOLDEN}\n--- expected\n${want}\n--- actual\n${got}")
endif()
message(STATUS "TestMyString.exe under Wine wrote the Linux report")
