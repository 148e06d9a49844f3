// The operating system, picked for the one being compiled for: processes, pipes, descriptors,
// files, signals, clocks and the debugger check, as functions in tavo's terms under
// tavo::detail::platform. Nothing else in tavo calls the system. The headers a suite needs to run
// in process and write its records take only platform/basic.hpp, which works everywhere.
#ifndef TAVO_DETAIL_PLATFORM_HPP
#define TAVO_DETAIL_PLATFORM_HPP

#if defined(__unix__) || defined(__unix) || (defined(__APPLE__) && defined(__MACH__))
#include "platform/posix.hpp"
#elif defined(_WIN32)
#include "platform/windows.hpp"
#else
// Another system gets a file of its own beside platform/posix.hpp, with the same functions, picked
// here and in platform/basic.hpp.
#error                                                                                                                 \
    "tavo: workers, isolation, death checks, the crash guard and tavo::main need processes and signals, which tavo implements for POSIX systems only so far; a suite run by tavo::makeRunner needs only tavo.hpp, tavo_runner.hpp and a listener"
#endif

#endif
