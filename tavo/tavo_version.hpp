// tavo_version: the framework's version, the one place it is written; CMake, the pkg-config
// files and --version read it from here.
#ifndef TAVO_TAVO_VERSION_HPP
#define TAVO_TAVO_VERSION_HPP

#define TAVO_VERSION_MAJOR 0
#define TAVO_VERSION_MINOR 1
#define TAVO_VERSION_PATCH 0
#define TAVO_VERSION_STRING "0.1.0"

#endif
