# Script mode: no header under tavo/ outside tavo/detail/platform/ includes a system header of
# POSIX (or Windows), or calls the system by its global name; everything goes through the seam in
# tavo/detail/platform.hpp. The scan is first tried on lines it must and must not flag, so a
# broken pattern cannot pass everything.
#   cmake -DTAVO_SOURCE_DIR=... -P check.cmake
if(NOT DEFINED TAVO_SOURCE_DIR)
  message(FATAL_ERROR "platform check: TAVO_SOURCE_DIR is not set")
endif()

set(system_headers
    "unistd|poll|fcntl|signal|termios|dirent|pthread|spawn|sched|semaphore|dlfcn|netdb|pwd|grp|syslog|strings|"
    "libgen|glob|fnmatch|sys/[a-z_/]+|arpa/[a-z_]+|netinet/[a-z_]+|windows|io|process|direct|winsock2|ws2tcpip")
string(JOIN "" system_headers ${system_headers})
set(include_pattern "#[ \t]*include[ \t]*<(${system_headers})\\.h>")
set(system_calls
    "fork|vfork|exec[lv]p?e?|_exit|pread|pwrite|write|read|open|close|dup|dup2|dup3|pipe|pipe2|poll|select|waitpid|"
    "wait|kill|raise|signal|getpid|getppid|setpgid|sigaction|sigprocmask|sigaltstack|pthread_[a-z_]+|fstat|stat|"
    "ftruncate|lseek|fcntl|isatty|nanosleep|usleep|clock_gettime|sysconf|prctl|ptrace|mkstemp|unlink")
string(JOIN "" system_calls ${system_calls})
set(call_pattern "(^|[^A-Za-z0-9_:])::(${system_calls})[ \t]*\\(")

# The lines of `text` that call the system directly, in `out`.
function(offences text out)
  set(found)
  string(REPLACE ";" "," text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "//.*$" "" code "${line}") # a comment may name a call
    if(code MATCHES "${include_pattern}" OR code MATCHES "${call_pattern}")
      list(APPEND found "${line}")
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# No semicolon in these lines: it would split them.
set(must_flag
    "#include <unistd.h>" "#include <sys/wait.h>" "#  include <poll.h>" "#include <signal.h>" "#include <fcntl.h>"
    "#include <termios.h>" "#include <dirent.h>" "#include <pthread.h>" "#include <sys/prctl.h>"
    "#include <windows.h>" "    pid_t const p = ::fork()" "    ssize_t n = ::pread(fd, b, n, 0)"
    "        ::_exit(1)" "    if (::close(fd) != 0)" "x = ::waitpid (pid, &s, 0)" "::sigaction(SIGINT, &a, nullptr)")
set(must_pass
    "#include <csignal>" "#include <cerrno>" "#include <cstdio>" "#include \"platform.hpp\""
    "#include \"detail/platform.hpp\"" "    platform::write_all(1, p, n)" "    std::raise(sig)"
    "    detail::platform::close_descriptor(fd)" "    Listener::start(t)" "    clock::now()"
    "    // ::fork() is the seam's" "    ::tavo::detail::check_exits(" "    std::signal(s, SIG_DFL)")
foreach(line IN LISTS must_flag)
  offences("${line}" hits)
  if(NOT hits)
    message(FATAL_ERROR "the scan misses a direct system call: '${line}'")
  endif()
endforeach()
foreach(line IN LISTS must_pass)
  offences("${line}" hits)
  if(hits)
    message(FATAL_ERROR "the scan flags a line that calls no system: '${line}'")
  endif()
endforeach()

file(GLOB_RECURSE headers RELATIVE "${TAVO_SOURCE_DIR}" "${TAVO_SOURCE_DIR}/tavo/*.hpp")
list(LENGTH headers count)
if(count LESS 10)
  message(FATAL_ERROR "only ${count} headers found under ${TAVO_SOURCE_DIR}/tavo")
endif()
set(report)
set(scanned 0)
foreach(header IN LISTS headers)
  if(header MATCHES "^tavo/detail/platform/")
    continue()
  endif()
  math(EXPR scanned "${scanned} + 1")
  file(READ "${TAVO_SOURCE_DIR}/${header}" text)
  offences("${text}" hits)
  foreach(hit IN LISTS hits)
    string(APPEND report "\n  ${header}: ${hit}")
  endforeach()
endforeach()
if(report)
  message(FATAL_ERROR "system calls outside tavo/detail/platform/; route them through the seam:${report}")
endif()
message(STATUS "${scanned} headers outside tavo/detail/platform/ call the system only through it")
