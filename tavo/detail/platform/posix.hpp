// The operating system as tavo uses it, on POSIX systems: processes, pipes, descriptors, files,
// signals, clocks and the debugger check. The one place in tavo that calls the system; the rest
// says what it wants in these functions' terms. Include it through ../platform.hpp, or
// basic.hpp for the services a program without supervision needs.
#ifndef TAVO_DETAIL_PLATFORM_POSIX_HPP
#define TAVO_DETAIL_PLATFORM_POSIX_HPP

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h> // NOLINT(modernize-deprecated-headers): POSIX declares sigaction and kill here
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h> // NOLINT(modernize-deprecated-headers): POSIX declares nanosleep and clock_gettime here
#include <unistd.h>

#include "../converted.hpp"
#if defined(__linux__)
#include <sys/prctl.h>
#endif

#include "posix_basic.hpp"

#define TAVO_DETAIL_PLATFORM_POSIX 1

namespace tavo::detail::platform {

// Whether this system runs tests in worker processes of tavo's.
inline constexpr bool workers_supported = true;

// ---- Descriptors and files ---------------------------------------------------------------------

// One byte in one write, whatever comes of it: for a signal handler or a thread's wake-up pipe.
inline void write_byte(int fd, char byte) { (void)!::write(fd, &byte, 1); }

// What `read_some` gives for a descriptor set not to block that has nothing yet.
constexpr long nothing_to_read = -2;

// Up to `size` bytes, through interruptions: their number, 0 at the end, -1 on an error, or
// `nothing_to_read`.
inline long read_some(int fd, char* into, std::size_t size)
{
    for (;;) {
        ssize_t const n = ::read(fd, into, size);
        if (n >= 0)
            return static_cast<long>(n);
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EWOULDBLOCK ? nothing_to_read : -1;
    }
}

// A descriptor for the same open file, or -1.
inline int duplicate(int fd) { return ::dup(fd); }

// `target` becomes another descriptor for what `fd` is open on. Async-signal-safe.
inline void duplicate_onto(int fd, int target) { ::dup2(fd, target); }

// Reading and writing go on from the start again.
inline void rewind(int fd) { ::lseek(fd, 0, SEEK_SET); }

// Every write goes to the end, wherever another process left the offset.
inline void set_append(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_APPEND); }

// A file for captured output, open for reading and writing, that no other program can open: made
// in TMPDIR (tmpfile would always use /tmp), its name removed at once so that nothing is left
// behind whatever ends the process. In /tmp when TMPDIR names no directory it can be made in;
// null when it cannot be made at all.
inline std::FILE* temporary_file()
{
    char const* const dir = std::getenv("TMPDIR");
    if (dir != nullptr && *dir != '\0') {
        std::string path = dir;
        path += "/tavo-XXXXXX";
        int const fd = ::mkstemp(&path[0]);
        if (fd >= 0) {
            ::unlink(path.c_str());
            if (std::FILE* const f = ::fdopen(fd, "w+b"))
                return f;
            ::close(fd);
        }
    }
    return std::tmpfile();
}

// The most bytes a file this process writes may hold (`ulimit -f`), read once; the largest
// number when there is no limit.
inline std::uint64_t file_size_limit()
{
    static std::uint64_t const limit = [] {
        struct rlimit r {};
        return ::getrlimit(RLIMIT_FSIZE, &r) == 0 && r.rlim_cur != RLIM_INFINITY ? converted<std::uint64_t>(r.rlim_cur)
                                                                                 : ~std::uint64_t{0};
    }();
    return limit;
}

// Room for `length` more bytes after the first `size` of the file open under `fd`, taken from the
// file system without making the file longer, so that writes into it succeed should the file
// system fill up: 0, the error number when there is none (ENOSPC), or -1 where the file system
// keeps no such room.
inline int reserve_room(int fd, std::uint64_t size, std::uint64_t length)
{
#if defined(__linux__)
    if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(size), static_cast<off_t>(length)) == 0)
        return 0;
    return errno == EOPNOTSUPP || errno == ENOSYS ? -1 : errno;
#else
    static_cast<void>(fd);
    static_cast<void>(size);
    static_cast<void>(length);
    return -1;
#endif
}

// Whether the file open under `fd`, `size` bytes long, can grow: 0, or the error number a write
// would fail with (ENOSPC). One fstatvfs while the file system has room; the file is left as it was.
inline int room_left(int fd, std::uint64_t size)
{
    struct statvfs fs {};
    if (::fstatvfs(fd, &fs) != 0 || fs.f_bavail > 0)
        return 0;
    // Full to everyone; a process may still write into the reserve (root's), which one byte tells.
    char const probe = '\n';
    ssize_t n = -1;
    do
        n = ::pwrite(fd, &probe, 1, static_cast<off_t>(size));
    while (n < 0 && errno == EINTR);
    if (n == 1) {
        (void)!::ftruncate(fd, static_cast<off_t>(size));
        return 0;
    }
    return n < 0 ? errno : ENOSPC;
}

// The error number of a write past the file-size limit.
constexpr int file_too_large = EFBIG;

// A read with nothing there returns at once, with `nothing_to_read`.
inline void set_nonblocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

// A file created if missing and left as it is, for a build system that looks for it.
inline void touch_file(char const* path)
{
    int const fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd >= 0)
        ::close(fd);
}

// A descriptor that writes nowhere, or -1.
inline int open_null_output() { return ::open("/dev/null", O_WRONLY); }

// Which file a descriptor is open on, to tell two names of one file apart from two files, and how
// big it is now.
struct file_identity {
    std::uint64_t device = 0, inode = 0;
    std::uint64_t size = 0;
    bool character_device = false; // a terminal or /dev/null: many may write to it

    bool same_file(file_identity const& other) const { return device == other.device && inode == other.inode; }
};

inline bool identify(int fd, file_identity& id)
{
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return false;
    id.device = converted<std::uint64_t>(st.st_dev);
    id.inode = converted<std::uint64_t>(st.st_ino);
    id.size = static_cast<std::uint64_t>(st.st_size);
    id.character_device = S_ISCHR(st.st_mode);
    return true;
}

// How a descriptor is opened again.
enum class open_mode { read, write, append };

// Opens again what another process of ours holds under `fd`, through the system's view of its
// descriptors (Linux's /proc); -1 where that cannot be.
inline int open_descriptor_of(process_id owner, int fd, open_mode mode)
{
    int const flags = mode == open_mode::read ? O_RDONLY : mode == open_mode::write ? O_WRONLY : O_WRONLY | O_APPEND;
    std::string const path = "/proc/" + std::to_string(owner) + "/fd/" + std::to_string(fd);
    return ::open(path.c_str(), flags | O_CLOEXEC);
}

// ---- Pipes and waiting -------------------------------------------------------------------------

// A pipe that a program the test runs does not inherit.
inline bool open_pipe(int (&ends)[2])
{
#if defined(__linux__)
    return ::pipe2(ends, O_CLOEXEC) == 0;
#else
    if (::pipe(ends) != 0)
        return false;
    for (int fd : ends)
        ::fcntl(fd, F_SETFD, ::fcntl(fd, F_GETFD) | FD_CLOEXEC);
    return true;
#endif
}

// The same open file under the lowest free number at `floor` or above, close-on-exec, the old
// number closed; `fd` itself where no such number is free (a lower limit on descriptors). A test
// that closed a descriptor of its own and writes to it again, or writes to a number by mistake,
// then hits a low number, not a pipe tavo moved up here.
inline int move_above(int fd, int floor)
{
    if (fd < 0 || fd >= floor)
        return fd;
    int const high = ::fcntl(fd, F_DUPFD_CLOEXEC, floor);
    if (high < 0)
        return fd;
    ::close(fd);
    return high;
}

// Waits up to `timeout_ms` (-1: for ever) until `fd` has something to read or its writer is gone,
// through interruptions: 1 then, 0 when the time ran out, -1 on an error.
inline int wait_readable(int fd, int timeout_ms)
{
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        int const ready = ::poll(&p, 1, timeout_ms);
        if (ready < 0 && errno == EINTR)
            continue;
        return ready;
    }
}

// One descriptor of a wait for several: whether it had something to read, whether anything at all
// happened on it (input, or its writer gone).
struct watched {
    int fd = -1;
    bool readable = false;
    bool woke = false;
};

// Waits up to `timeout_ms` (-1: for ever) for any of them: how many woke, 0 when the time ran out
// or a signal came, -1 on an error (errno says which).
inline int wait_for_any(watched* fds, std::size_t count, int timeout_ms)
{
    constexpr std::size_t on_stack = 16;
    pollfd few[on_stack];
    std::unique_ptr<pollfd[]> many; // a longer list
    pollfd* p = few;
    if (count > on_stack) {
        many = std::make_unique<pollfd[]>(count);
        p = many.get();
    }
    for (std::size_t i = 0; i < count; ++i)
        p[i] = pollfd{fds[i].fd, POLLIN, 0};
    int const ready = ::poll(p, converted<nfds_t>(count), timeout_ms);
    for (std::size_t i = 0; i < count; ++i) {
        fds[i].readable = ready > 0 && (p[i].revents & POLLIN) != 0;
        fds[i].woke = ready > 0 && p[i].revents != 0;
    }
    if (ready < 0 && errno == EINTR)
        return 0;
    return ready;
}

// Sleeps a moment.
inline void pause_for(std::chrono::microseconds how_long)
{
    timespec const nap{converted<time_t>(how_long.count() / 1000000),
                       converted<long>(how_long.count() % 1000000) * 1000};
    ::nanosleep(&nap, nullptr);
}

// ---- Clocks ------------------------------------------------------------------------------------

// ---- Processes ---------------------------------------------------------------------------------

inline process_id parent_process() { return ::getppid(); }

// A copy of this process: 0 in the copy, its id in this one, -1 (errno set) when none could start.
inline process_id fork_process() { return ::fork(); }

// The process gets no say in it.
inline void kill_process(process_id pid) { ::kill(pid, SIGKILL); }
// Every process of the group that `leader` leads.
inline void kill_process_group(process_id leader) { ::kill(-leader, SIGKILL); }

// `pid` (0: this process) leads a process group of its own.
inline void lead_process_group(process_id pid = 0) { ::setpgid(pid, pid); }

// Reaps the child, through interruptions: its id, with its wait status in `status`; 0 when
// `block` is false and it still runs; -1 when it cannot be waited for.
inline process_id wait_for_process(process_id pid, int& status, bool block)
{
    for (;;) {
        process_id const got = ::waitpid(pid, &status, block ? 0 : WNOHANG);
        if (got < 0 && errno == EINTR)
            continue;
        return got;
    }
}

// As `wait_for_process`, and a child stopped (by SIGSTOP, or SIGTTIN reading a terminal it has
// not the foreground of) is told too, with its status, left stopped.
inline process_id wait_for_process_or_stop(process_id pid, int& status, bool block)
{
    for (;;) {
        process_id const got = ::waitpid(pid, &status, WUNTRACED | (block ? 0 : WNOHANG));
        if (got < 0 && errno == EINTR)
            continue;
        return got;
    }
}

// Processes this one started become its children when their own parent ends before them (a
// daemon's double fork), so that children_left sees them; on Linux, where the system offers it.
inline void adopt_orphans()
{
#if defined(__linux__)
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
#endif
}

// Whether a child of this process still runs (or is stopped); those that ended are reaped.
inline bool children_left()
{
    for (;;) {
        int status = 0;
        process_id const got = ::waitpid(-1, &status, WNOHANG);
        if (got == 0)
            return true;
        if (got < 0 && errno != EINTR)
            return false; // none
    }
}

// The signal that stopped a process, from its wait status; 0 when it is not stopped.
inline int stopping_signal(int status) { return WIFSTOPPED(status) ? WSTOPSIG(status) : 0; }

// Every process of the group that `leader` leads goes on after a stop.
inline void continue_process_group(process_id leader) { ::kill(-leader, SIGCONT); }

// The signal that ended a process, from its wait status; 0 when none did.
inline int ending_signal(int status) { return WIFSIGNALED(status) ? WTERMSIG(status) : 0; }
// The status a process exited with, from its wait status; -1 when it did not exit.
inline int exit_status(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

// Processors online, or 0 when the system does not say.
inline long online_cores()
{
    long const n = ::sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? n : 0;
}

// Memory that a process and the children it forks afterwards both see; null when none is to be had.
inline char* shared_block(std::size_t size)
{
    void* const p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : static_cast<char*>(p);
}

inline void release_shared_block(char* block, std::size_t size)
{
    if (block != nullptr)
        ::munmap(block, size);
}

// ---- The terminal ------------------------------------------------------------------------------

// Whether standard input is this process's controlling terminal and this process's group has its
// foreground: only then has the process a terminal to lend, and a run in the background takes none.
inline bool terminal_in_foreground() { return ::isatty(0) == 1 && ::tcgetpgrp(0) == ::getpgrp(); }

// The group that `leader` leads gets the foreground of the terminal on standard input. The caller
// may be in the background by now (it lent the terminal), where the call would stop it with
// SIGTTOU: blocked for the call, which then goes through. False when the terminal refused.
inline bool give_terminal(process_id leader)
{
    sigset_t ttou, before;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    ::pthread_sigmask(SIG_BLOCK, &ttou, &before);
    bool const given = ::tcsetpgrp(0, leader) == 0;
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return given;
}

// This process's own group gets the terminal's foreground (back).
inline void take_terminal() { give_terminal(::getpgrp()); }

// ---- Signals -----------------------------------------------------------------------------------

// The signals by the names tavo's reports use.
namespace signals {
constexpr int segmentation_fault = SIGSEGV, bus_error = SIGBUS, arithmetic = SIGFPE, illegal = SIGILL, abort = SIGABRT,
              kill = SIGKILL, terminate = SIGTERM, interrupt = SIGINT, broken_pipe = SIGPIPE, hang_up = SIGHUP,
              child = SIGCHLD, trap = SIGTRAP, user_1 = SIGUSR1, user_2 = SIGUSR2, stop = SIGSTOP,
              terminal_stop = SIGTSTP, terminal_input = SIGTTIN, terminal_output = SIGTTOU;
} // namespace signals

inline void raise_signal(int sig) { ::raise(sig); }

// A process ends by a signal here, never by an exception code of the system's: no words for one.
inline char const* exception_words(int) { return nullptr; }
// The signal that a process's ending stands for: here the signal itself.
inline int signal_like(int ending) { return ending; }

// Unblocked in the calling thread.
inline void unblock_signals(int const* numbers, int count)
{
    sigset_t set;
    sigemptyset(&set);
    for (int i = 0; i < count; ++i)
        sigaddset(&set, numbers[i]);
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

// None blocked, as in a fresh program.
inline void unblock_all_signals()
{
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

// What a signal was set to do, to put back later.
using signal_action = struct sigaction;

inline signal_action current_action(int sig)
{
    signal_action a{};
    ::sigaction(sig, nullptr, &a);
    return a;
}
// glibc names the handler member through a macro that expands to its own name (the member of a
// union inside the struct); the member has no other portable spelling, so Clang's warning about
// that expansion is silenced for the functions that set or read it alone.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wdisabled-macro-expansion"
#endif
inline bool ignores(signal_action const& a) { return a.sa_handler == SIG_IGN; }
inline bool is_default(signal_action const& a) { return a.sa_handler == SIG_DFL && (a.sa_flags & SA_SIGINFO) == 0; }
// The system's own action for the signal: a crash ends the process as it would without tavo.
// Through sigaction, as the supervisor's own handlers are set, so that a worker finds it bound.
inline void default_action(int sig)
{
    signal_action dfl{};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(sig, &dfl, nullptr);
}
// `sig` is ignored from now on.
inline void ignore_signal(int sig)
{
    signal_action off{};
    off.sa_handler = SIG_IGN;
    sigemptyset(&off.sa_mask);
    ::sigaction(sig, &off, nullptr);
}
inline void restore_action(int sig, signal_action const& a) { ::sigaction(sig, &a, nullptr); }

// `handler` runs when `sig` comes; interrupted calls go on, and a child's stopping is no event.
inline void handle_signal(int sig, void (*handler)(int))
{
    signal_action on{};
    on.sa_handler = handler;
    on.sa_flags = SA_RESTART | SA_NOCLDSTOP;
    sigemptyset(&on.sa_mask);
    ::sigaction(sig, &on, nullptr);
}

// As `handle_signal`, and a child's stopping is an event too: for SIGCHLD, whose handler then
// hears of a child stopped.
inline void handle_child_events(void (*handler)(int))
{
    signal_action on{};
    on.sa_handler = handler;
    on.sa_flags = SA_RESTART;
    sigemptyset(&on.sa_mask);
    ::sigaction(SIGCHLD, &on, nullptr);
}

#if defined(__clang__)
#pragma clang diagnostic pop
#endif

#if defined(__linux__)
// The signal the system sends a process whose parent ended: a real-time one of the last, which
// tests seldom use, where SIGTERM or SIGKILL would be a test's own ending.
inline int parent_death_signal() { return SIGRTMAX - 1; }
#endif

// `handler` runs, whatever a test set or blocked since, when the parent that `die_with_parent`
// named ends. Nothing where the system cannot tell.
inline void handle_parent_death(void (*handler)(int))
{
#if defined(__linux__)
    int const sig = parent_death_signal();
    handle_signal(sig, handler);
    unblock_signals(&sig, 1);
#else
    static_cast<void>(handler);
#endif
}

// `handler` runs when this process's parent, `parent`, ends, even by SIGKILL; false when that
// parent has ended already. Where the system cannot tell, true and nothing done.
inline bool die_with_parent(process_id parent, void (*handler)(int))
{
#if defined(__linux__)
    handle_parent_death(handler);
    ::prctl(PR_SET_PDEATHSIG, parent_death_signal());
    return ::getppid() == parent;
#else
    static_cast<void>(parent);
    static_cast<void>(handler);
    return true;
#endif
}

// A forked worker shares the supervisor's memory until one writes to it; a function the program
// calls through a lazily bound slot is looked up again in every worker that calls it first, at the
// cost of the dynamic linker's work and of the pages it writes. The calls a worker makes before
// and after its test that the supervisor never makes itself are made here once, to no effect,
// so that each worker finds them bound; and the file-size limit, read once a process, is read
// here for all of them.
inline void bind_worker_calls(int any_fd)
{
    static_cast<void>(file_size_limit());
    static_cast<void>(::getppid());
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGSEGV);
    ::pthread_sigmask(SIG_BLOCK, nullptr, &set);
    ::sigprocmask(SIG_BLOCK, nullptr, &set);
    ::dup2(any_fd, any_fd);
#if defined(__linux__)
    static_cast<void>(parent_death_signal());
    int reaper = 0;
    ::prctl(PR_GET_CHILD_SUBREAPER, &reaper);
    static_cast<void>(::fallocate(-1, FALLOC_FL_KEEP_SIZE, 0, 1));
#endif
}

// The stack that crash handlers run on, so that a stack overflow is caught too.
inline void use_signal_stack(char* stack, std::size_t size)
{
    stack_t st{};
    st.ss_sp = stack;
    st.ss_size = size;
    ::sigaltstack(&st, nullptr);
}

#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wdisabled-macro-expansion"
#endif
// `handler` runs on the signal stack when `sig` comes, once: the signal's default action is back
// as it starts, so raising the signal again ends the process.
inline void handle_crash(int sig, void (*handler)(int))
{
    signal_action crash{};
    crash.sa_handler = handler;
    // SA_RESETHAND is the sign bit, so the flags' unsigned value is given as the int it is.
    crash.sa_flags = static_cast<int>(SA_ONSTACK | SA_RESETHAND | SA_NODEFER);
    sigemptyset(&crash.sa_mask);
    ::sigaction(sig, &crash, nullptr);
}
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

// ---- Threads -----------------------------------------------------------------------------------

using thread_handle = pthread_t;

// A thread running `body`, with every signal blocked in it, so that none meant for the test lands
// there; false when none could start.
inline bool start_quiet_thread(thread_handle& t, void* (*body)(void*))
{
    sigset_t all, before;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &before);
    bool const started = ::pthread_create(&t, nullptr, body, nullptr) == 0;
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return started;
}

inline void join_thread(thread_handle& t) { ::pthread_join(t, nullptr); }

// ---- The process's status and the debugger -----------------------------------------------------

// A number from the process's status file on Linux ("TracerPid:", "Threads:"); -1 where there is none.
inline long process_status_number(char const* field)
{
    int const fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    char text[4096];
    ssize_t const n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0)
        return -1;
    text[n] = '\0';
    char const* const at = std::strstr(text, field);
    if (at == nullptr)
        return -1;
    char const* p = at + std::strlen(field);
    while (*p == ' ' || *p == '\t')
        ++p;
    long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        value = value * 10 + (*p - '0');
    return value;
}

// Linux says who traces a process in its status file; elsewhere no debugger is ever seen.
inline bool debugger_attached() { return process_status_number("TracerPid:") > 0; }

// Stops the attached debugger here, a few calls up from the check that failed.
inline void trap_into_debugger() { ::raise(SIGTRAP); }

} // namespace tavo::detail::platform

#endif
