// The operating system as tavo uses it, on Windows: the C runtime's descriptors, pipes, files,
// structured exceptions and the C runtime's signals, clocks, threads and the debugger, with the
// same functions as posix.hpp. Include it through ../platform.hpp, or basic.hpp for the services a
// program without supervision needs.
//
// Windows has no fork: a worker is the program started again (start_program_again), told by its
// command line which descriptors it inherited; fork_process gives -1, errno ENOSYS.
#ifndef TAVO_DETAIL_PLATFORM_WINDOWS_HPP
#define TAVO_DETAIL_PLATFORM_WINDOWS_HPP

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

// Only the core of the API, and no min/max macros to break std::min; defined here only when the
// including program did not already choose.
#if !defined(WIN32_LEAN_AND_MEAN)
#define WIN32_LEAN_AND_MEAN
#define TAVO_DETAIL_UNDEF_LEAN
#endif
#if !defined(NOMINMAX)
#define NOMINMAX
#define TAVO_DETAIL_UNDEF_NOMINMAX
#endif
#include <windows.h>
#if defined(TAVO_DETAIL_UNDEF_LEAN)
#undef WIN32_LEAN_AND_MEAN
#undef TAVO_DETAIL_UNDEF_LEAN
#endif
#if defined(TAVO_DETAIL_UNDEF_NOMINMAX)
#undef NOMINMAX
#undef TAVO_DETAIL_UNDEF_NOMINMAX
#endif

#include "../converted.hpp"
#include "windows_basic.hpp"

#define TAVO_DETAIL_PLATFORM_WINDOWS 1

namespace tavo::detail::platform {

// Whether this system runs tests in worker processes of tavo's: the program started again here.
inline constexpr bool workers_supported = true;

// The signals by the names tavo's reports use: the C runtime's own numbers for those it raises
// (SIGINT, SIGILL, SIGFPE, SIGSEGV, SIGTERM, SIGABRT), POSIX's for the others, which no one sends
// here.
namespace signals {
constexpr int segmentation_fault = SIGSEGV, bus_error = 7, arithmetic = SIGFPE, illegal = SIGILL, abort = SIGABRT,
              kill = 9, terminate = SIGTERM, interrupt = SIGINT, broken_pipe = 13, hang_up = 1, child = 17, trap = 5,
              user_1 = 10, user_2 = 12, stop = 19, terminal_stop = 20, terminal_input = 26, terminal_output = 27;
} // namespace signals

// Tells the handler of `handle_child_events` of processes that ended (below).
inline void tell_ended_processes();

// ---- Descriptors and files ---------------------------------------------------------------------

inline void* handle_of(int fd) { return reinterpret_cast<void*>(::_get_osfhandle(fd)); }

// One byte in one write, whatever comes of it: for a thread's wake-up pipe.
inline void write_byte(int fd, char byte) { (void)!::_write(fd, &byte, 1); }

// What `read_some` gives for a descriptor set not to block that has nothing yet.
constexpr long nothing_to_read = -2;

// The descriptors set not to block: the C runtime has no such mode, so a read first asks the pipe
// how much it holds.
inline bool& nonblocking(int fd)
{
    static bool set[4096] = {};
    static bool none = false;
    if (fd < 0 || fd >= 4096) {
        none = false;
        return none;
    }
    return set[fd];
}

// How many bytes a pipe holds: -1 when its writer is gone, or when `fd` is no pipe (a read then
// answers at once).
inline long pipe_holds(int fd)
{
    void* const h = handle_of(fd);
    if (h == INVALID_HANDLE_VALUE || ::GetFileType(h) != FILE_TYPE_PIPE)
        return -1;
    DWORD available = 0;
    if (::PeekNamedPipe(h, nullptr, 0, nullptr, &available, nullptr) == 0)
        return -1;
    return static_cast<long>(available);
}

// Up to `size` bytes: their number, 0 at the end, -1 on an error, or `nothing_to_read`.
inline long read_some(int fd, char* into, std::size_t size)
{
    if (nonblocking(fd) && pipe_holds(fd) == 0)
        return nothing_to_read;
    for (;;) {
        int const n = ::_read(fd, into, size > (1U << 30) ? (1U << 30) : static_cast<unsigned>(size));
        if (n >= 0)
            return static_cast<long>(n);
        if (errno == EINTR)
            continue;
        return -1;
    }
}

// A descriptor for the same open file, or -1.
inline int duplicate(int fd) { return ::_dup(fd); }

// `target` becomes another descriptor for what `fd` is open on; for 0, 1 and 2 the process's
// standard handles follow, so programs a test starts inherit them too.
inline void duplicate_onto(int fd, int target) { ::_dup2(fd, target); }

// The next write goes at the end of the file.
inline void append_at_end(int fd) { ::_lseeki64(fd, 0, SEEK_END); }

// Reading and writing go on from the start again.
inline void rewind(int fd) { ::_lseeki64(fd, 0, SEEK_SET); }

// Every write goes to the end: the C runtime sets that only when it opens a file, so here writes
// go on from the descriptor's offset, which duplicates share.
inline void set_append(int) {}

// A file for captured output, open for reading and writing, that no other program opens: made in
// TMPDIR, else the system's folder for temporary files (TMP, TEMP), and deleted by the system once
// the last handle of it is closed, whatever ends the processes that hold it; null when it cannot be
// made at all. (The C runtime's tmpfile makes its files in the drive's root, where several
// programs at once take the same names.)
inline std::FILE* temporary_file()
{
    std::wstring dir;
    if (char const* const own = std::getenv("TMPDIR"); own != nullptr && *own != '\0')
        dir.assign(own, own + std::strlen(own));
    else {
        wchar_t path[MAX_PATH + 1];
        DWORD const n = ::GetTempPathW(MAX_PATH + 1, path);
        if (n == 0 || n > MAX_PATH)
            return nullptr;
        dir.assign(path, n);
    }
    if (!dir.empty() && dir.back() != L'\\' && dir.back() != L'/')
        dir += L'\\';
    static LONG counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::wstring const name = dir + L"tavo-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                                  std::to_wstring(::InterlockedIncrement(&counter)) + L"-" +
                                  std::to_wstring(::GetTickCount64()) + L".tmp";
        void* const h = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            if (::GetLastError() == ERROR_FILE_EXISTS)
                continue;
            return nullptr;
        }
        int const fd = ::_open_osfhandle(reinterpret_cast<std::intptr_t>(h), _O_RDWR | _O_BINARY);
        if (fd < 0) {
            ::CloseHandle(h);
            return nullptr;
        }
        if (std::FILE* const f = ::_fdopen(fd, "w+b"))
            return f;
        ::_close(fd);
        return nullptr;
    }
    return nullptr;
}

// Windows sets no limit on the size of a file a process writes: the largest number.
inline std::uint64_t file_size_limit() { return ~std::uint64_t{0}; }

// Room ahead of a file's end is not kept here: -1, as for a file system that keeps none.
inline int reserve_room(int, std::uint64_t, std::uint64_t) { return -1; }

// Whether the file open under `fd` can grow: 0, or ENOSPC when its volume has no byte left for
// this process.
inline int room_left(int fd, std::uint64_t)
{
    void* const h = handle_of(fd);
    wchar_t path[MAX_PATH + 1];
    if (h == INVALID_HANDLE_VALUE || ::GetFinalPathNameByHandleW(h, path, MAX_PATH + 1, VOLUME_NAME_DOS) == 0)
        return 0;
    std::wstring volume = path;
    if (volume.rfind(L"\\\\?\\", 0) == 0)
        volume.erase(0, 4);
    volume = volume.substr(0, volume.find(L'\\') + 1);
    ULARGE_INTEGER free_to_caller{};
    if (::GetDiskFreeSpaceExW(volume.c_str(), &free_to_caller, nullptr, nullptr) == 0)
        return 0;
    return free_to_caller.QuadPart > 0 ? 0 : ENOSPC;
}

// The error number of a write past the file-size limit, which Windows does not have.
constexpr int file_too_large = EFBIG;

// A read with nothing there returns at once, with `nothing_to_read`.
inline void set_nonblocking(int fd) { nonblocking(fd) = true; }

// A file created if missing and left as it is, for a build system that looks for it.
inline void touch_file(char const* path)
{
    int const fd = ::_open(path, _O_WRONLY | _O_CREAT | _O_APPEND | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
    if (fd >= 0)
        ::_close(fd);
}

// A descriptor that writes nowhere, or -1.
inline int open_null_output() { return ::_open("NUL", _O_WRONLY | _O_BINARY); }

// Which file a descriptor is open on, to tell two names of one file apart from two files, and how
// big it is now.
struct file_identity {
    std::uint64_t device = 0, inode = 0;
    std::uint64_t size = 0;
    bool character_device = false; // a console or NUL: many may write to it

    bool same_file(file_identity const& other) const { return device == other.device && inode == other.inode; }
};

// A file by its volume and index; a console, NUL or pipe by its handle, which is all it has.
inline bool identify(int fd, file_identity& id)
{
    void* const h = fd >= 0 ? handle_of(fd) : INVALID_HANDLE_VALUE;
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD const type = ::GetFileType(h);
    BY_HANDLE_FILE_INFORMATION info{};
    if (type == FILE_TYPE_DISK && ::GetFileInformationByHandle(h, &info) != 0) {
        id.device = info.dwVolumeSerialNumber;
        id.inode = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
        id.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
        id.character_device = false;
        return true;
    }
    id.device = ~std::uint64_t{0};
    id.inode = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(h));
    id.size = 0;
    id.character_device = type == FILE_TYPE_CHAR;
    return true;
}

// How a descriptor is opened again.
enum class open_mode { read, write, append };

// Opens again what another process holds under `fd`: Windows has no view of another process's
// descriptors, so -1.
inline int open_descriptor_of(process_id, int, open_mode) { return -1; }

// ---- Pipes and waiting -------------------------------------------------------------------------

// A pipe that a program the test runs does not inherit.
inline bool open_pipe(int (&ends)[2]) { return ::_pipe(ends, 1 << 16, _O_BINARY | _O_NOINHERIT) == 0; }

// The C runtime hands out the lowest free descriptor and moves none: `fd` as it is.
inline int move_above(int fd, int) { return fd; }

// Sleeps a moment.
inline void pause_for(std::chrono::microseconds how_long)
{
    long long const ms = (how_long.count() + 999) / 1000;
    ::Sleep(static_cast<DWORD>(ms > 0 ? ms : 0));
}

// Anonymous pipes cannot be waited on: they are asked how much they hold, first with only the
// processor given up between (a worker's next message comes within microseconds), then with naps
// that grow from 1 ms to 16 ms while nothing comes, so a wait costs little and answers soon.
inline DWORD nap_ms(int round) { return round < 32 ? 0U : round < 36 ? 1U : round < 40 ? 4U : 16U; }

// Asks `ready` how many of what it watches are ready, again and again with naps that grow, until
// one is or `timeout_ms` (-1: for ever) has passed: that count, or 0 when the time ran out.
template <class Ready>
int poll_until(int timeout_ms, Ready ready)
{
    long long const deadline = monotonic_nanoseconds() + static_cast<long long>(timeout_ms) * 1000000LL;
    for (int round = 0;; ++round) {
        if (int const n = ready(); n > 0)
            return n;
        long long const left_ms = (deadline - monotonic_nanoseconds()) / 1000000LL;
        if (timeout_ms >= 0 && left_ms <= 0)
            return 0;
        DWORD nap = nap_ms(round);
        if (timeout_ms >= 0 && static_cast<long long>(nap) > left_ms)
            nap = static_cast<DWORD>(left_ms);
        ::Sleep(nap);
    }
}

// Waits up to `timeout_ms` (-1: for ever) until `fd` has something to read or its writer is gone:
// 1 then, 0 when the time ran out. What is no pipe is always ready.
inline int wait_readable(int fd, int timeout_ms)
{
    return poll_until(timeout_ms, [fd] { return pipe_holds(fd) != 0 ? 1 : 0; });
}

// One descriptor of a wait for several: whether it had something to read, whether anything at all
// happened on it (input, or its writer gone).
struct watched {
    int fd = -1;
    bool readable = false;
    bool woke = false;
};

// Waits up to `timeout_ms` (-1: for ever) for any of them: how many woke, 0 when the time ran out.
inline int wait_for_any(watched* fds, std::size_t count, int timeout_ms)
{
    return poll_until(timeout_ms, [fds, count] {
        tell_ended_processes();
        int woke = 0;
        for (std::size_t i = 0; i < count; ++i) {
            long const holds = fds[i].fd >= 0 ? pipe_holds(fds[i].fd) : 0;
            fds[i].readable = holds != 0;
            fds[i].woke = holds != 0;
            woke += holds != 0 ? 1 : 0;
        }
        return woke;
    });
}

// ---- Processes ---------------------------------------------------------------------------------

// The processes this one started (workers): each with its handle and the job that holds it and
// everything it starts, so that nothing a test starts outlives its worker. Windows tells a
// process's end by its handle, not by a signal: a wait in this file notices an end and hands it
// to the handler `handle_child_events` set, as SIGCHLD would.
struct started_process {
    process_id pid = -1;
    void* process = nullptr;
    void* job = nullptr;
    bool told = false;   // its end handed to the handler
    bool reaped = false; // its end waited for
};
inline std::vector<started_process>& started_processes()
{
    static std::vector<started_process> all;
    return all;
}
inline started_process* find_started(process_id pid)
{
    for (started_process& p : started_processes())
        if (p.pid == pid)
            return &p;
    return nullptr;
}
inline void forget_started(process_id pid)
{
    std::vector<started_process>& all = started_processes();
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i].pid == pid) {
            if (all[i].job != nullptr)
                ::CloseHandle(all[i].job); // kills what is left in it
            ::CloseHandle(all[i].process);
            all.erase(all.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}
inline void (*&child_handler())(int)
{
    static void (*handler)(int) = nullptr;
    return handler;
}
// Hands each end not yet told to the handler.
inline void tell_ended_processes()
{
    void (*const handler)(int) = child_handler();
    if (handler == nullptr)
        return;
    for (started_process& p : started_processes())
        if (!p.told && ::WaitForSingleObject(p.process, 0) == WAIT_OBJECT_0) {
            p.told = true;
            handler(signals::child);
        }
}

// The supervisor a worker was started by, which it holds a handle of: its id while it runs.
struct parent_record {
    process_id pid = 0;
    void* process = nullptr;
};
inline parent_record& parent_of_worker()
{
    static parent_record parent;
    return parent;
}
inline process_id parent_process()
{
    parent_record const& p = parent_of_worker();
    return p.process != nullptr && ::WaitForSingleObject(p.process, 0) == WAIT_TIMEOUT ? p.pid : 0;
}

// Windows cannot copy a process: -1, errno ENOSYS. Workers are the program started again.
inline process_id fork_process()
{
    errno = ENOSYS;
    return -1;
}

// The number under which the handle of descriptor `fd` reaches a program started with it, and the
// descriptor such a program makes of it again; 0 and -1 for none.
inline std::uint64_t inherited_number(int fd)
{
    void* const h = fd >= 0 ? handle_of(fd) : INVALID_HANDLE_VALUE;
    return h == INVALID_HANDLE_VALUE ? 0 : static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(h));
}
inline int adopt_descriptor(std::uint64_t number, bool for_reading)
{
    if (number == 0)
        return -1;
    auto* const h = reinterpret_cast<void*>(static_cast<std::uintptr_t>(number));
    ::SetHandleInformation(h, HANDLE_FLAG_INHERIT, 0); // not on to what the tests start
    return ::_open_osfhandle(reinterpret_cast<std::intptr_t>(h), _O_BINARY | (for_reading ? _O_RDONLY : _O_WRONLY));
}

// This program's supervisor, by the handle and id it passed on: `parent_process` gives its id
// while it runs.
// Ctrl-C and Ctrl-Break on the console reach every program on it, workers too: theirs are the
// supervisor's to handle, which ends the run as interrupted, so a worker takes them as nothing.
inline BOOL WINAPI ignore_console_interrupt(DWORD event)
{
    return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? TRUE : FALSE;
}
inline void adopt_parent(std::uint64_t handle, process_id pid)
{
    parent_of_worker().process = reinterpret_cast<void*>(static_cast<std::uintptr_t>(handle));
    parent_of_worker().pid = pid;
    ::SetConsoleCtrlHandler(&ignore_console_interrupt, TRUE);
}
// A handle of this process that a program it starts inherits, to tell whether its parent still
// runs; 0 when none could be made.
inline std::uint64_t inheritable_self()
{
    static void* self = nullptr;
    if (self == nullptr && ::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentProcess(), ::GetCurrentProcess(), &self,
                                             SYNCHRONIZE, TRUE, 0) == 0)
        self = nullptr;
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(self));
}

// `name` set to `value` in this process's environment, which the programs it starts inherit; an
// empty value takes the variable away.
inline void set_environment(char const* name, char const* value) { ::_putenv_s(name, value); }

// Appends `arg` to a command line, quoted as the C runtime reads it back.
inline void append_argument(std::wstring& line, std::wstring const& arg)
{
    line += L' ';
    if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) {
        line += arg;
        return;
    }
    line += L'"';
    std::size_t slashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++slashes;
            continue;
        }
        line.append(c == L'"' ? 2 * slashes + 1 : slashes, L'\\');
        slashes = 0;
        line += c;
    }
    line.append(2 * slashes, L'\\');
    line += L'"';
}

// This program started again, its command line followed by `extra` (ASCII), with standard output
// and error on `out` and `err` and the handles of `inherit` passed on (their numbers as
// `inherited_number` gives them), in a job of its own that kills everything in it once this
// process lets it go (`kill_process_group`, or this process's end). Its id, or -1 with errno set.
inline process_id start_program_again(char const* const* extra, std::size_t extra_count, int out, int err,
                                      int const* inherit, std::size_t inherit_count)
{
    wchar_t path[32768];
    DWORD const length = ::GetModuleFileNameW(nullptr, path, 32768);
    if (length == 0 || length >= 32768) {
        errno = ENOENT;
        return -1;
    }
    std::wstring line = ::GetCommandLineW();
    for (std::size_t i = 0; i < extra_count; ++i) {
        std::string const narrow = extra[i];
        append_argument(line, std::wstring(narrow.begin(), narrow.end()));
    }
    std::vector<void*> handles;
    for (std::size_t i = 0; i < inherit_count; ++i)
        if (inherit[i] >= 0)
            handles.push_back(handle_of(inherit[i]));
    handles.push_back(handle_of(out));
    handles.push_back(handle_of(err));
    for (void* h : handles)
        ::SetHandleInformation(h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = handle_of(out);
    startup.hStdError = handle_of(err);
    PROCESS_INFORMATION info{};
    BOOL const created =
        ::CreateProcessW(path, &line[0], nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr, nullptr, &startup, &info);
    DWORD const problem = ::GetLastError();
    for (void* h : handles)
        ::SetHandleInformation(h, HANDLE_FLAG_INHERIT, 0);
    if (created == 0) {
        errno = problem == ERROR_NOT_ENOUGH_MEMORY ? ENOMEM : EAGAIN;
        return -1;
    }
    void* job = ::CreateJobObjectW(nullptr, nullptr);
    if (job != nullptr) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (::SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits) == 0 ||
            ::AssignProcessToJobObject(job, info.hProcess) == 0) {
            ::CloseHandle(job); // already in a job that allows none of its own: the worker alone
            job = nullptr;
        }
    }
    ::ResumeThread(info.hThread);
    ::CloseHandle(info.hThread);
    started_process p;
    p.pid = static_cast<process_id>(info.dwProcessId);
    p.process = info.hProcess;
    p.job = job;
    started_processes().push_back(p);
    return p.pid;
}

// The process gets no say in it.
inline void kill_process(process_id pid)
{
    if (started_process const* p = find_started(pid)) {
        ::TerminateProcess(p->process, 1);
        return;
    }
    void* const h = ::OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(pid));
    if (h == nullptr)
        return;
    ::TerminateProcess(h, 1);
    ::CloseHandle(h);
}
// Every process of the job that `leader` was started in; once `leader`'s end was waited for, its
// handles go too.
inline void kill_process_group(process_id leader)
{
    started_process* const p = find_started(leader);
    if (p == nullptr)
        return;
    if (p->job != nullptr)
        ::TerminateJobObject(p->job, 1);
    else
        ::TerminateProcess(p->process, 1);
    if (p->reaped)
        forget_started(leader);
}
// A job is the group here, made with the process.
inline void lead_process_group(process_id = 0) {}

// Waits for the process (when `block`): its id, with its exit code in `status`; 0 when `block`
// is false and it still runs; -1 when it cannot be waited for.
inline process_id wait_for_process(process_id pid, int& status, bool block)
{
    started_process* const p = find_started(pid);
    if (p == nullptr || p->reaped)
        return -1;
    DWORD const waited = ::WaitForSingleObject(p->process, block ? INFINITE : 0);
    if (waited == WAIT_TIMEOUT)
        return 0;
    DWORD code = 0;
    if (waited != WAIT_OBJECT_0 || ::GetExitCodeProcess(p->process, &code) == 0)
        return -1;
    p->reaped = true;
    p->told = true;
    status = static_cast<int>(code);
    return pid;
}

// Whatever a worker's tests start is in the worker's job already: nothing to adopt.
inline void adopt_orphans() {}

// Whether a process this one started (or one started by those) still runs: another process in
// this process's job, where it has one of its own (a worker does).
inline bool children_left()
{
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION job{};
    if (::QueryInformationJobObject(nullptr, JobObjectBasicAccountingInformation, &job, sizeof job, nullptr) == 0)
        return false;
    return job.ActiveProcesses > 1;
}

// No process stops here: as `wait_for_process`.
inline process_id wait_for_process_or_stop(process_id pid, int& status, bool block)
{
    return wait_for_process(pid, status, block);
}
inline int stopping_signal(int) { return 0; }
inline void continue_process_group(process_id) {}

// Processors online, or 0 when the system does not say.
inline long online_cores()
{
    SYSTEM_INFO info{};
    ::GetSystemInfo(&info);
    return static_cast<long>(info.dwNumberOfProcessors);
}

// Memory that a process and the programs it starts both see, through a mapping they inherit
// (`shared_block_number`, `adopt_shared_block`); null when none is to be had.
struct shared_mapping {
    char* block = nullptr;
    void* mapping = nullptr;
};
inline std::vector<shared_mapping>& shared_mappings()
{
    static std::vector<shared_mapping> all;
    return all;
}
inline char* map_block(void* mapping, std::size_t size)
{
    void* const view = ::MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, size);
    if (view == nullptr) {
        ::CloseHandle(mapping);
        return nullptr;
    }
    shared_mappings().push_back({static_cast<char*>(view), mapping});
    return static_cast<char*>(view);
}
inline char* shared_block(std::size_t size)
{
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    void* const mapping =
        ::CreateFileMappingW(INVALID_HANDLE_VALUE, &inherited, PAGE_READWRITE, 0, static_cast<DWORD>(size), nullptr);
    return mapping != nullptr ? map_block(mapping, size) : nullptr;
}
inline std::uint64_t shared_block_number(char const* block)
{
    for (shared_mapping const& m : shared_mappings())
        if (m.block == block)
            return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(m.mapping));
    return 0;
}
inline char* adopt_shared_block(std::uint64_t number, std::size_t size)
{
    return number != 0 ? map_block(reinterpret_cast<void*>(static_cast<std::uintptr_t>(number)), size) : nullptr;
}
inline void release_shared_block(char* block, std::size_t)
{
    std::vector<shared_mapping>& all = shared_mappings();
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i].block == block) {
            ::UnmapViewOfFile(block);
            ::CloseHandle(all[i].mapping);
            all.erase(all.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

// ---- The terminal ------------------------------------------------------------------------------

// A console has no foreground to lend: never.
inline bool terminal_in_foreground() { return false; }
inline bool give_terminal(process_id) { return false; }
inline void take_terminal() {}

// ---- Structured exceptions and signals ---------------------------------------------------------

// The code a process ends with after abort() under tavo: the system's own for an application's
// fatal exit, where the C runtime alone exits with 3, which an exit(3) gives too.
inline constexpr int abort_code = static_cast<int>(0x40000015UL);

// The system's ends of a process that are crashes, by exception code, in the words of the reports.
struct named_exception {
    unsigned long code;
    char const* crashed; // static text, so the crash handler may write it
};
inline constexpr named_exception known_exceptions[] = {
    {0xC0000005UL, "crashed: access violation (0xC0000005)"},
    {0xC00000FDUL, "crashed: stack overflow (0xC00000FD)"},
    {0xC000001DUL, "crashed: illegal instruction (0xC000001D)"},
    {0xC0000096UL, "crashed: privileged instruction (0xC0000096)"},
    {0xC0000094UL, "crashed: integer division by zero (0xC0000094)"},
    {0xC0000095UL, "crashed: integer overflow (0xC0000095)"},
    {0xC000008CUL, "crashed: array bounds exceeded (0xC000008C)"},
    {0xC000008DUL, "crashed: floating-point denormal operand (0xC000008D)"},
    {0xC000008EUL, "crashed: floating-point division by zero (0xC000008E)"},
    {0xC000008FUL, "crashed: floating-point inexact result (0xC000008F)"},
    {0xC0000090UL, "crashed: floating-point invalid operation (0xC0000090)"},
    {0xC0000091UL, "crashed: floating-point overflow (0xC0000091)"},
    {0xC0000092UL, "crashed: floating-point stack check (0xC0000092)"},
    {0xC0000093UL, "crashed: floating-point underflow (0xC0000093)"},
    {0xC0000006UL, "crashed: in-page error (0xC0000006)"},
    {0x80000002UL, "crashed: datatype misalignment (0x80000002)"},
    {0xC0000025UL, "crashed: noncontinuable exception (0xC0000025)"},
    {0xC0000026UL, "crashed: invalid disposition (0xC0000026)"},
    {0xC0000374UL, "crashed: heap corruption (0xC0000374)"},
    {0xC0000409UL, "crashed: fast fail (0xC0000409)"},
    {0x40000015UL, "crashed: abort()"},
    {0xC000013AUL, "crashed: Ctrl-C (0xC000013A)"},
};

// The words for a crash by exception code; null for a code that is no crash of the table.
inline char const* exception_words(int code)
{
    for (named_exception const& e : known_exceptions)
        if (e.code == static_cast<unsigned long>(static_cast<unsigned>(code)))
            return e.crashed;
    return nullptr;
}

// Whether a process's exit code is a crash's (an exception's, which the system gives as the code),
// not a status the program chose.
inline bool is_crash_code(int code)
{
    return exception_words(code) != nullptr || (static_cast<unsigned>(code) & 0xF0000000U) == 0xC0000000U;
}

// The signal that a crash's code stands for, for a death check that names one: an access violation
// or stack overflow is a SIGSEGV, abort() a SIGABRT, and so on; 0 for none.
inline int signal_like(int ending)
{
    switch (static_cast<unsigned long>(static_cast<unsigned>(ending))) {
    case 0xC0000005UL:
    case 0xC00000FDUL:
    case 0xC0000006UL:
    case 0xC000008CUL: return SIGSEGV;
    case 0x80000002UL: return signals::bus_error;
    case 0xC000001DUL:
    case 0xC0000096UL: return SIGILL;
    case 0x40000015UL:
    case 0xC0000409UL: return SIGABRT;
    case 0xC000013AUL: return SIGINT;
    default: break;
    }
    unsigned long const code = static_cast<unsigned long>(static_cast<unsigned>(ending));
    return code >= 0xC000008DUL && code <= 0xC0000095UL ? SIGFPE : 0;
}

// The signal or exception that ended a process, from its exit code; 0 when none did.
inline int ending_signal(int status) { return is_crash_code(status) ? status : 0; }
// The status a process exited with, from its exit code; -1 when it crashed.
inline int exit_status(int status) { return is_crash_code(status) ? -1 : status; }

// The C runtime's signals, which signal() takes; the rest are only names here.
inline bool runtime_signal(int sig)
{
    return sig == SIGINT || sig == SIGILL || sig == SIGFPE || sig == SIGSEGV || sig == SIGTERM || sig == SIGABRT;
}

// Ends the process at once with `code` for an exception's code, as the crash would have; a C
// runtime signal is raised as it would be.
inline void raise_signal(int sig)
{
    if (sig == SIGINT) // as a console program ends on Ctrl-C
        ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(0xC000013AUL));
    if (runtime_signal(sig)) {
        std::signal(sig, SIG_DFL);
        std::raise(sig);
        return;
    }
    ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(sig));
}

// The C runtime's own action for the signal: a crash ends the process as it would without tavo.
// For a crash, the process ends at once with the crash's code, abort() with `abort_code`, with no
// debugger started nor error report made by the system: what a worker's supervisor reads.
inline void end_crashes_with_their_code(int sig);
inline void default_action(int sig)
{
    if (runtime_signal(sig))
        std::signal(sig, SIG_DFL);
    if (sig == SIGSEGV || sig == SIGILL || sig == SIGFPE || sig == SIGABRT)
        end_crashes_with_their_code(sig);
}

// Windows blocks no signal: nothing to unblock.
inline void unblock_signals(int const*, int) {}
inline void unblock_all_signals() {}

// What a signal was set to do, to put back later.
struct signal_action {
    void (*handler)(int) = SIG_DFL;
};

inline signal_action current_action(int sig)
{
    signal_action a;
    if (runtime_signal(sig)) {
        a.handler = std::signal(sig, SIG_DFL);
        if (a.handler == SIG_ERR)
            a.handler = SIG_DFL;
        std::signal(sig, a.handler);
    }
    return a;
}
inline bool ignores(signal_action const& a) { return a.handler == SIG_IGN; }
inline bool is_default(signal_action const& a) { return a.handler == SIG_DFL; }
// `sig` is ignored from now on.
inline void ignore_signal(int sig)
{
    if (runtime_signal(sig))
        std::signal(sig, SIG_IGN);
}
inline void restore_action(int sig, signal_action const& a)
{
    if (!runtime_signal(sig))
        return;
    std::signal(sig, a.handler);
    if (sig == SIGINT)
        std::signal(SIGBREAK, a.handler);
}

// The handler of SIGINT, which Ctrl-Break calls too.
inline void (*&interrupt_handler())(int)
{
    static void (*handler)(int) = nullptr;
    return handler;
}
inline void on_break(int)
{
    if (void (*const handler)(int) = interrupt_handler())
        handler(SIGINT);
}

// `handler` runs when `sig` comes; for SIGINT, on Ctrl-C and Ctrl-Break alike (the C runtime's
// console handler, SetConsoleCtrlHandler's).
inline void handle_signal(int sig, void (*handler)(int))
{
    if (!runtime_signal(sig))
        return;
    std::signal(sig, handler);
    if (sig == SIGINT) {
        interrupt_handler() = handler;
        std::signal(SIGBREAK, handler == SIG_DFL || handler == SIG_IGN ? handler : &on_break);
    }
}
// `handler` hears, with signals::child, of each end of a process this one started, noticed by the
// waits of this file.
inline void handle_child_events(void (*handler)(int)) { child_handler() = handler; }

// A worker's parent is watched otherwise here: nothing to do.
inline void handle_parent_death(void (*)(int)) {}
inline bool die_with_parent(process_id, void (*)(int)) { return true; }
// Workers are programs started again here, with nothing bound before them.
inline void bind_worker_calls(int) {}

// The room the crash handler has on the thread's own stack when the stack overflows; Windows runs
// exception handlers there, past the guard page.
inline void use_signal_stack(char*, std::size_t size)
{
    ULONG guarantee = static_cast<ULONG>(size < (1U << 16) ? size : (1U << 16));
    ::SetThreadStackGuarantee(&guarantee);
}

// The crash handler, which `handle_crash` sets, and the filter that was there before tavo's.
inline void (*&crash_handler())(int)
{
    static void (*handler)(int) = nullptr;
    return handler;
}
inline LPTOP_LEVEL_EXCEPTION_FILTER& earlier_filter()
{
    static LPTOP_LEVEL_EXCEPTION_FILTER earlier = nullptr;
    return earlier;
}

// A crash's exception that is no crash of the table (a code of the system's errors), once no
// handler of the program took it; one that is no crash goes to the filter that was there before.
inline LONG WINAPI on_unhandled_exception(EXCEPTION_POINTERS* e)
{
    auto const code = static_cast<int>(e->ExceptionRecord->ExceptionCode);
    void (*const handler)(int) = crash_handler();
    if (handler != nullptr && is_crash_code(code))
        handler(code);
    return earlier_filter() != nullptr ? earlier_filter()(e) : EXCEPTION_CONTINUE_SEARCH;
}

// A thread that runs the crash handler for a stack overflow, whose own stack has no room left for
// it: the overflowing thread hands it the code and waits.
struct overflow_relay {
    void* go = nullptr;
    void* done = nullptr;
    volatile LONG code = 0;
};
inline overflow_relay& relay()
{
    static overflow_relay r;
    return r;
}
inline DWORD WINAPI relay_crash(void*)
{
    overflow_relay& r = relay();
    for (;;) {
        ::WaitForSingleObject(r.go, INFINITE);
        if (void (*const handler)(int) = crash_handler())
            handler(static_cast<int>(r.code));
        ::SetEvent(r.done);
    }
}
inline void start_relay()
{
    overflow_relay& r = relay();
    if (r.go != nullptr)
        return;
    r.go = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    r.done = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    void* const thread = r.go != nullptr && r.done != nullptr
                             ? ::CreateThread(nullptr, 1 << 16, &relay_crash, nullptr, 0, nullptr)
                             : nullptr;
    if (thread != nullptr)
        ::CloseHandle(thread);
}

// The crashes of the table are taken as they happen, before the C runtime's own handler turns an
// access violation into a SIGSEGV without its code; a stack overflow is handed to the relay.
inline LONG WINAPI on_first_exception(EXCEPTION_POINTERS* e)
{
    auto const code = static_cast<int>(e->ExceptionRecord->ExceptionCode);
    void (*const handler)(int) = crash_handler();
    if (handler == nullptr || exception_words(code) == nullptr)
        return EXCEPTION_CONTINUE_SEARCH;
    overflow_relay& r = relay();
    if (code == static_cast<int>(EXCEPTION_STACK_OVERFLOW) && r.go != nullptr) {
        r.code = code;
        ::SetEvent(r.go);
        ::WaitForSingleObject(r.done, INFINITE);
    } else
        handler(code);
    return EXCEPTION_CONTINUE_SEARCH;
}

// abort() calls the C runtime's SIGABRT handler: tavo's crash handler hears it as the abort code.
inline void on_abort_signal(int)
{
    if (void (*const handler)(int) = crash_handler())
        handler(abort_code);
}

// `handler` runs when `sig` comes, or a crash's exception; the process then ends with the crash's
// code when the handler raises it with `raise_signal`.
inline void handle_crash(int sig, void (*handler)(int))
{
    crash_handler() = handler;
    start_relay();
    LPTOP_LEVEL_EXCEPTION_FILTER const before = ::SetUnhandledExceptionFilter(&on_unhandled_exception);
    if (before != &on_unhandled_exception)
        earlier_filter() = before;
    static void* const first = ::AddVectoredExceptionHandler(1, &on_first_exception);
    static_cast<void>(first);
    if (sig == SIGABRT)
        std::signal(SIGABRT, &on_abort_signal);
    else if (runtime_signal(sig))
        std::signal(sig, handler);
}

[[noreturn]] inline void end_with_code(int code)
{
    ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(code));
    for (;;)
        ::Sleep(INFINITE);
}

inline void end_crashes_with_their_code(int sig)
{
    ::SetErrorMode(::GetErrorMode() | SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    handle_crash(sig, &end_with_code);
    if (sig != SIGABRT)
        std::signal(sig, SIG_DFL); // raised by the program, the C runtime's own end
}

// ---- Threads -----------------------------------------------------------------------------------

struct thread_handle {
    void* handle = nullptr;
    void* (*body)(void*) = nullptr;
};

inline DWORD WINAPI run_thread_body(void* t)
{
    static_cast<thread_handle*>(t)->body(nullptr);
    return 0;
}

// A thread running `body`; false when none could start. No signal lands on a thread here.
inline bool start_quiet_thread(thread_handle& t, void* (*body)(void*))
{
    t.body = body;
    t.handle = ::CreateThread(nullptr, 0, &run_thread_body, &t, 0, nullptr);
    return t.handle != nullptr;
}

inline void join_thread(thread_handle& t)
{
    if (t.handle == nullptr)
        return;
    ::WaitForSingleObject(t.handle, INFINITE);
    ::CloseHandle(t.handle);
    t.handle = nullptr;
}

// ---- The process's status and the debugger -----------------------------------------------------

// Linux's status file has no counterpart here: -1.
inline long process_status_number(char const*) { return -1; }

inline bool debugger_attached() { return ::IsDebuggerPresent() != 0; }

// Stops the attached debugger here, a few calls up from the check that failed.
inline void trap_into_debugger() { ::DebugBreak(); }

} // namespace tavo::detail::platform

#endif
