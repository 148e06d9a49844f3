// The system services that the record-writing headers need (tavo.hpp, tavo_runner.hpp and the
// listeners), picked for the system: there, a suite runs in process on any system a C++17
// compiler targets. Everything else goes through ../platform.hpp.
#ifndef TAVO_DETAIL_PLATFORM_BASIC_HPP
#define TAVO_DETAIL_PLATFORM_BASIC_HPP

#if defined(__unix__) || defined(__unix) || (defined(__APPLE__) && defined(__MACH__))
#include "posix_basic.hpp"
#elif defined(_WIN32)
#include "windows_basic.hpp"
#else
// Another system gets its file beside posix.hpp, picked above; until then, plain standard C++.
#include "standard.hpp"
#endif

#endif
