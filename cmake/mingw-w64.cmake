# Toolchain file: tavo and the programs that use it built for 64-bit Windows with MinGW-w64 from
# Linux (Debian's g++-mingw-w64-x86-64-posix: GCC's posix thread model, so std::thread works), and
# run under Wine where it is found, for CTest and tavo_discover_tests alike:
#   cmake -S . -B build/windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=/path/to/tavo/cmake/mingw-w64.cmake
# Boost is taken from the toolchain's prefix (/usr/x86_64-w64-mingw32) as a config package when
# it is there, else give its headers with -DBoost_INCLUDE_DIR=... (see docs/windows.md).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TAVO_MINGW_TRIPLE x86_64-w64-mingw32 CACHE STRING "The MinGW-w64 target whose compilers are used")
set(TAVO_MINGW_ROOT /usr/${TAVO_MINGW_TRIPLE} CACHE PATH "The MinGW-w64 target's prefix: its headers and libraries")
find_program(CMAKE_C_COMPILER NAMES ${TAVO_MINGW_TRIPLE}-gcc-posix ${TAVO_MINGW_TRIPLE}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${TAVO_MINGW_TRIPLE}-g++-posix ${TAVO_MINGW_TRIPLE}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${TAVO_MINGW_TRIPLE}-windres)

# Programs from the build machine; headers, libraries and packages from the target's prefix only,
# never the build machine's own (whose Boost package would put /usr/include before MinGW's C
# library). A package elsewhere is named by its <Package>_DIR.
set(CMAKE_FIND_ROOT_PATH ${TAVO_MINGW_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C++ runtime linked in, so a program runs with nothing beside it (Wine or Windows).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Wine runs what was built: try_run, CTest and tavo_discover_tests go through it.
find_program(TAVO_WINE NAMES wine64 wine PATHS /usr/lib/wine /usr/lib64/wine)
if(TAVO_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TAVO_WINE})
endif()
