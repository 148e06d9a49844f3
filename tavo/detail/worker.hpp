// The worker: the process the supervisor forks to run tests, its side of the pipes, and the
// messages it sends.
#ifndef TAVO_DETAIL_WORKER_HPP
#define TAVO_DETAIL_WORKER_HPP

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "../tavo_runner.hpp"
#include "../tavo_suite.hpp"
#include "capture.hpp"
#include "child.hpp"
#include "converted.hpp"
#include "crash_site.hpp"
#include "failed_checks.hpp"
#include "lean_vector.hpp"
#include "outcome.hpp"
#include "output.hpp"
#include "platform.hpp"
#include "sections.hpp"
#include "signals.hpp"
#include "suite_fixtures.hpp"

namespace tavo::detail {

// A message is a tag and what the tag says, in a frame (put_message):
//   'S' index, where the test's output starts in the two capture files (eight bytes each)
//   'O' index, the test's standard output and error, why output may be lost (empty when none
//       was), its section events, then its outcome as `encoded` writes it
//   'F' index, a check the running test failed, sent the moment it is recorded, since the test may
//       crash before its outcome: how many failed so far (four bytes), 1 and the failure when it was
//       kept or 0 when it was only counted, and the checks the test ran so far (eight bytes; all
//       ones when it failed on another thread, which does not know them)
//   'X' the failed checks that no test ran: between tests, or after the last, static destructors'
//       included
//   'E' where what the worker writes after its last test's outcome starts in the capture files
//       (eight bytes each), then 1 when it ends early because its last test left a process
//       running, else 0 (four bytes)
// The supervisor hands out tests as two numbers, the first index and the one past the last.
enum class worker_tag : char { started = 'S', outcome = 'O', failed = 'F', outside = 'X', ending = 'E' };

constexpr std::uint64_t checks_unknown = ~std::uint64_t{0};

inline void put_wide(std::string& out, std::uint64_t n)
{
    put_number(out, static_cast<std::uint32_t>(n & 0xffffffffU));
    put_number(out, static_cast<std::uint32_t>(n >> 32));
}

inline bool get_wide(std::string const& in, std::size_t& at, std::uint64_t& n)
{
    std::uint32_t low = 0, high = 0;
    if (!get_number(in, at, low) || !get_number(in, at, high))
        return false;
    n = low | static_cast<std::uint64_t>(high) << 32;
    return true;
}

// A test's section events: their number, then each as its kind, name, file, line, the checks and
// failures so far and the time.
inline void put_trace(std::string& out, lean_vector<section_event> const& trace)
{
    put_number(out, static_cast<std::uint32_t>(trace.size()));
    for (section_event const& e : trace) {
        out += e.enter ? 'e' : 'l';
        put_text(out, e.name, false);
        put_text(out, e.file, false);
        put_number(out, static_cast<std::uint32_t>(e.line));
        put_wide(out, e.checks);
        put_wide(out, e.failures);
        put_wide(out, static_cast<std::uint64_t>(e.nanoseconds));
    }
}

inline bool get_trace(std::string const& in, std::size_t& at, lean_vector<section_event>& trace)
{
    std::uint32_t n = 0;
    if (!get_number(in, at, n))
        return false;
    trace.clear();
    for (std::uint32_t k = 0; k < n; ++k) {
        section_event e;
        bool null = false;
        std::uint32_t line = 0;
        std::uint64_t checks = 0, failures = 0, ns = 0;
        if (at >= in.size())
            return false;
        e.enter = in[at++] == 'e';
        if (!get_text(in, at, e.name, null) || !get_text(in, at, e.file, null) || !get_number(in, at, line) ||
            !get_wide(in, at, checks) || !get_wide(in, at, failures) || !get_wide(in, at, ns))
            return false;
        e.line = static_cast<int>(line);
        e.checks = checks;
        e.failures = converted<std::size_t>(failures);
        e.nanoseconds = static_cast<long long>(ns);
        trace.push_back(std::move(e));
    }
    return true;
}

// Each message goes in a frame: a magic number, the length of the tag and body, the number of the
// test the worker runs (`no_test` between tests), the tag and body, then an FNV-1a checksum of all
// after the magic. Bytes a test writes into the pipe by mistake (a log line to a descriptor it
// closed, whose number the pipe took since) fail the magic or the checksum, and the supervisor
// ends the worker rather than read them as a message. A test that forges frames on purpose is not
// guarded against.
constexpr std::uint32_t frame_magic = 0x31467674U; // "tvF1" on the wire
constexpr std::uint32_t no_test = 0xffffffffU;
constexpr std::size_t frame_header = 12; // the magic, the length and the test's number
constexpr std::size_t frame_trailer = 4; // the checksum

inline std::uint32_t frame_checksum(char const* data, std::size_t size)
{
    std::uint32_t h = 2166136261U;
    for (std::size_t i = 0; i < size; ++i) {
        h ^= static_cast<unsigned char>(data[i]);
        h *= 16777619U;
    }
    return h;
}

// Appends one framed message from the worker running `test`; `body` is everything after the tag.
inline void put_message(std::string& out, worker_tag tag, std::uint32_t test, std::string const& body)
{
    std::size_t const start = out.size();
    put_number(out, frame_magic);
    put_number(out, static_cast<std::uint32_t>(body.size() + 1));
    put_number(out, test);
    out += static_cast<char>(tag);
    out += body;
    put_number(out, frame_checksum(out.data() + start + 4, out.size() - start - 4));
}

enum class frame_read { whole, partial, corrupt };

// The frame at `at` in `in`: whole, with the test's number, the tag and the body in `message`,
// and `at` past it; partial, when the rest has not come yet; or corrupt, at the first byte that
// shows it.
inline frame_read get_message(std::string const& in, std::size_t& at, std::uint32_t& test, std::string& message)
{
    std::size_t const left = in.size() - at;
    for (std::size_t k = 0; k < 4 && k < left; ++k)
        if (static_cast<unsigned char>(in[at + k]) != ((frame_magic >> (8 * k)) & 0xffU))
            return frame_read::corrupt;
    if (left < 4)
        return frame_read::partial;
    std::size_t head = at + 4;
    std::uint32_t length = 0;
    if (!get_number(in, head, length))
        return frame_read::partial;
    if (length == 0)
        return frame_read::corrupt;
    if (!get_number(in, head, test))
        return frame_read::partial;
    std::uint32_t sum = 0;
    std::size_t tail = head + length;
    if (in.size() - head < length || !get_number(in, tail, sum))
        return frame_read::partial;
    if (sum != frame_checksum(in.data() + at + 4, frame_header - 4 + length))
        return frame_read::corrupt;
    char const tag = in[head];
    if (tag != static_cast<char>(worker_tag::started) && tag != static_cast<char>(worker_tag::outcome) &&
        tag != static_cast<char>(worker_tag::failed) && tag != static_cast<char>(worker_tag::outside) &&
        tag != static_cast<char>(worker_tag::ending))
        return frame_read::corrupt;
    message.assign(in, head, length);
    at = tail;
    return frame_read::whole;
}

// What the supervisor set up for a worker before forking it: the worker's own descriptors and,
// for reopening one a test closed, the numbers the supervisor holds the same files under.
struct worker_ends {
    int events = -1;        // the write end of the event pipe
    int commands = -1;      // the read end of the command pipe; -1 when the first range is all
    int out = -1, err = -1; // the capture files, opened for appending
    int their_events = -1, their_commands = -1;
    platform::process_id supervisor = 0;
    lean_vector<int> foreign; // the supervisor's other descriptors: report files, other workers' pipes
    char* site = nullptr;     // shared with the supervisor: where the running test is (crash_site)
    bool terminal = false;    // the worker's group takes the terminal's foreground, lent by the supervisor
    // What SIGTTOU did before the supervisor, which lends the terminal, ignored it; null: untouched.
    platform::signal_action const* terminal_output = nullptr;
    // The signals, by number, whose action is the default in the supervisor already, which the
    // worker then need not set again; none known: every one is set.
    std::uint64_t at_default = 0;
};

// One of the worker's descriptors, checked before each use: a test may close it (daemon code closes
// every descriptor) or open a file of its own under its number, and neither may take a message or
// a later test's output. A lost one is opened again through the supervisor's copy.
class worker_end {
    int fd_ = -1;
    int theirs_ = -1;
    platform::open_mode mode_ = platform::open_mode::read;
    platform::process_id supervisor_ = 0;
    platform::file_identity file_;
    bool fresh_ = false; // identified, and no test ran since: the first `sure` takes it as it is

public:
    worker_end() = default;
    worker_end(int fd, int theirs, platform::open_mode mode, platform::process_id supervisor)
        : fd_(fd), theirs_(theirs), mode_(mode), supervisor_(supervisor)
    {
        fresh_ = platform::identify(fd_, file_);
    }

    // The descriptor, still this end's, with its size in `now`; -1 when it is lost for good.
    int sure(platform::file_identity& now)
    {
        if (fresh_) {
            fresh_ = false;
            now = file_;
            return fd_;
        }
        if (platform::identify(fd_, now) && now.same_file(file_))
            return fd_;
        int const fd = platform::open_descriptor_of(supervisor_, theirs_, mode_);
        if (!platform::identify(fd, now) || !now.same_file(file_)) {
            if (fd >= 0)
                platform::close_descriptor(fd);
            return fd_ = -1;
        }
        return fd_ = fd;
    }
    int sure()
    {
        platform::file_identity now;
        return sure(now);
    }
    // A test runs: from now on each use looks again.
    void doubt() { fresh_ = false; }

    // True when `fd` is this end's file, whose size is then in `now`.
    bool held_by(int fd, platform::file_identity& now) const
    {
        return platform::identify(fd, now) && now.same_file(file_);
    }
};

// The supervisor is gone, killed outright (SIGKILL from a CI's timeout): nothing of the run may
// outlive it, so the worker ends its whole process group, what its tests started and itself, by
// the one signal none of them can catch. Async-signal-safe.
[[noreturn]] inline void on_supervisor_gone(int)
{
    platform::kill_process_group(platform::current_process());
    platform::end_process_now(1); // not the leader of a group after all: itself at least
}

// The worker's loop: each range it is handed, test by test, until no more come; then out through
// exit, so that what a program writes at its end (coverage data) is written.
class worker {
    suite const& run;
    worker_end events, commands, out, err;
    platform::process_id supervisor;
    capture_files files; // where the next test's output starts in them, and the room they have
    std::string pending; // messages not yet sent
    standard_buffers buffers;
    bool ran_one = false; // a test ran in this process
    bool more = false;    // the supervisor hands out more ranges after the first
    // Asked once: a child forked in a test and returning from it ends at that test's end.
    platform::process_id const self = platform::current_process();

    [[noreturn]] static void lost() { platform::end_process_now(125); }

    void send()
    {
        sending held;
        int const fd = events.sure();
        if (fd < 0 || !write_all(fd, pending.data(), pending.size()))
            lost(); // nobody hears this worker any more; the supervisor tells the test's end
        pending.clear();
    }

    // Standard output and error back on the capture files, where the last test may have moved them;
    // where each file ends now.
    void point_output(std::uint64_t& out_end, std::uint64_t& err_end, bool after_test)
    {
        platform::file_identity so, se;
        // Nearly every test leaves them there: two looks, and nothing to move.
        if (after_test && out.held_by(1, so) && err.held_by(2, se)) {
            out_end = so.size;
            err_end = se.size;
            return;
        }
        int const o = out.sure(so), e = err.sure(se);
        if (o < 0 || e < 0)
            lost();
        platform::duplicate_onto(o, 1);
        platform::duplicate_onto(e, 2);
        out_end = so.size;
        err_end = se.size;
    }

    // The failed checks no test ran, as one message appended to `out`.
    static void outside_checks(std::string& out)
    {
        if (failed_checks::count() == 0)
            return;
        lean_vector<failure> failed;
        std::size_t total = 0;
        failed_checks::take(failed, total);
        std::string body;
        put_text(body, joined(failed, total, true), false);
        put_message(out, worker_tag::outside, no_test, body);
    }
    void outside_checks() { outside_checks(pending); }

    // After the last test a check still fails now and then: in a static destructor, or on a thread
    // one joins. Each is sent the moment it is recorded, until the process has ended, since nothing
    // runs after the destructors to send it; under a lock, one message at a time, since checks on
    // several threads may fail at once.
    static inline worker* self_ = nullptr;
    static inline void (*chained_)() = nullptr;
    static inline std::atomic_flag sending_ = ATOMIC_FLAG_INIT;
    // Held while a message goes into the pipe: checks on other threads send too, one at a time.
    struct sending {
        sending()
        {
            while (sending_.test_and_set(std::memory_order_acquire)) {
            }
        }
        ~sending() { sending_.clear(std::memory_order_release); }
        sending(sending const&) = delete;
        sending& operator=(sending const&) = delete;
    };

    // The test whose failures go out as they are recorded, `no_test` between tests: changed and
    // read while sending, so no failure of a test is sent after its outcome.
    static inline std::uint32_t running_ = no_test;
    static inline unsigned long long checks_before_ = 0;
    static inline thread_local bool main_thread_ = false;

    static void send_late() noexcept
    {
        try {
            sending held;
            std::string message;
            outside_checks(message);
            int const fd = message.empty() ? -1 : self_->events.sure();
            if (fd >= 0)
                write_all(fd, message.data(), message.size()); // the supervisor may be gone: no matter
        } catch (...) { // NOLINT(bugprone-empty-catch): out of memory; the failure is lost with the worker
        }
        if (chained_ != nullptr)
            chained_();
    }

    // A check the running test failed goes to the supervisor at once: should the test crash, exit
    // or hang after it, the test's error record still names it.
    static void send_failed() noexcept
    {
        try {
            sending held;
            if (running_ != no_test) {
                failure f;
                std::size_t total = 0;
                bool const kept = failed_checks::newest(f, total);
                std::string body;
                put_number(body, running_);
                put_number(body, static_cast<std::uint32_t>(total));
                put_number(body, kept ? 1U : 0U);
                if (kept)
                    put_failure(body, f);
                put_wide(body, main_thread_ ? checks_so_far() - checks_before_ : checks_unknown);
                std::string message;
                put_message(message, worker_tag::failed, running_, body);
                int const fd = self_->events.sure();
                if (fd >= 0)
                    write_all(fd, message.data(), message.size());
            }
        } catch (...) { // NOLINT(bugprone-empty-catch): out of memory; the outcome still names it
        }
        if (chained_ != nullptr)
            chained_();
    }

    static void set_running(std::uint32_t test)
    {
        sending held;
        running_ = test;
    }

    // What the worker writes from here on, static destructors and a sanitizer's report at exit,
    // is no test's: the supervisor shows it on its own.
    void ending(bool left_behind)
    {
        std::string body;
        put_wide(body, files.from[0]);
        put_wide(body, files.from[1]);
        put_number(body, left_behind ? 1U : 0U);
        put_message(pending, worker_tag::ending, no_test, body);
        send();
        failed_checks::on_recorded = &send_late;
        send_late(); // what failed before the hook was in place
    }

    void started(std::size_t i)
    {
        std::string body;
        put_number(body, static_cast<std::uint32_t>(i));
        put_wide(body, files.from[0]);
        put_wide(body, files.from[1]);
        put_message(pending, worker_tag::started, static_cast<std::uint32_t>(i), body);
    }

    // A test that blocked the crash signals would let a later test's crash go unseen, or end it
    // in a way no status tells: they are open again for every test.
    static void unblock_crashes() { unblock_crash_signals(); }

    // Likewise the supervisor's end, which a test may have caught, ignored or blocked; one that
    // came meanwhile and went unheard is seen here.
    void watch_supervisor() const
    {
        platform::handle_parent_death(&on_supervisor_gone);
        if (platform::parent_process() != supervisor)
            on_supervisor_gone(0);
    }

    // Runs the test; true when it left a process running, which would write its late output into
    // the next test's: the worker then ends, and that process with the worker's group.
    bool one(std::size_t i, bool last)
    {
        // The worker's first test finds all as be_the_worker left it a moment ago.
        if (ran_one) {
            unblock_crashes();
            watch_supervisor();
        }
        ran_one = true;
        outside_checks();
        started(i);
        send();
        failed_checks::clear();
        unsigned long long const before = checks_so_far();
        checks_before_ = before;
        set_running(static_cast<std::uint32_t>(i));
        for (worker_end* e : {&events, &commands, &out, &err})
            e->doubt();
        test_outcome o;
        try {
            o = outcome_of_test(run[i], started_elsewhere(), self);
        } catch (...) {
            lost(); // out of memory while sorting the outcome: the supervisor tells the end
        }
        set_running(no_test);
        flush_standard_streams();
        buffers.restore();
        std::uint64_t ends[2] = {0, 0};
        point_output(ends[0], ends[1], true);
        int const full = files.full({1, 2}, ends);
        std::string body;
        put_number(body, static_cast<std::uint32_t>(i));
        put_text(body, read_range(1, files.from[0], ends[0]), false);
        put_text(body, read_range(2, files.from[1], ends[1]), false);
        put_text(body, full != 0 ? capture_error_text(full) : std::string(), false);
        put_trace(body, section_tree::current().trace);
        body += encoded(o, checks_so_far() - before);
        put_message(pending, worker_tag::outcome, static_cast<std::uint32_t>(i), body);
        // What the files hold was sent; emptied, they have room for the next test again.
        files.next({1, 2}, ends, full != 0);
        bool const left_behind = platform::children_left();
        // The next test's start goes with this outcome, in one write; after the last, the worker's
        // ending does too, unless a tear-down of a suite may run between, which may crash.
        if (left_behind || (last && (more || suite_fixtures::any_set_up())))
            send();
        return left_behind;
    }

    // The next range the supervisor hands out; false when it hands out no more.
    bool next_range(std::size_t& from, std::size_t& to)
    {
        int const fd = commands.sure();
        if (fd < 0)
            return false;
        std::string got;
        char buffer[8];
        while (got.size() < sizeof buffer) {
            long const n = platform::read_some(fd, buffer, sizeof buffer - got.size());
            if (n <= 0)
                return false;
            got.append(buffer, static_cast<std::size_t>(n));
        }
        std::size_t at = 0;
        std::uint32_t a = 0, b = 0;
        get_number(got, at, a);
        get_number(got, at, b);
        from = a;
        to = b;
        return from < to && to <= run.size();
    }

public:
    worker(suite const& r, worker_ends const& e)
        : run(r), events(e.events, e.their_events, platform::open_mode::write, e.supervisor),
          commands(e.commands, e.their_commands, platform::open_mode::read, e.supervisor),
          out(e.out, e.out, platform::open_mode::append, e.supervisor),
          err(e.err, e.err, platform::open_mode::append, e.supervisor), supervisor(e.supervisor)
    {
    }

    [[noreturn]] void serve(std::size_t from, std::size_t to, bool more_ranges)
    {
        point_output(files.from[0], files.from[1], false);
        checks_installed();
        self_ = this;
        main_thread_ = true;
        chained_ = failed_checks::on_recorded;
        failed_checks::on_recorded = &send_failed;
        more = more_ranges;
        bool left_behind = false;
        for (;;) {
            for (std::size_t i = from; i < to && !left_behind; ++i)
                left_behind = one(i, i + 1 == to);
            if (left_behind || !more_ranges || !next_range(from, to))
                break;
        }
        suite_fixtures::tear_down_all();
        outside_checks();
        ending(left_behind);
        std::exit(0); // the worker's frame, and `self_` with it, lasts through the destructors
    }
};

// The worker's first moments after the fork: a process group of its own, so that a test's
// kill(0, ...) stops at the worker and the supervisor can end every process a test started;
// the signal dispositions and mask a test expects of a fresh program; none of the supervisor's
// descriptors, which a test could write into.
[[noreturn]] inline void be_the_worker(suite const& run, worker_ends const& ends, std::size_t from, std::size_t to)
{
    platform::lead_process_group();
    // What a test starts stays the worker's to see when the test ends, even a daemon's grandchild.
    platform::adopt_orphans();
    // Before any test: one that sets the terminal's modes or reads it would be stopped in the
    // background. The supervisor does so too; whichever comes first, no test runs without it.
    if (ends.terminal)
        platform::take_terminal();
    // A supervisor killed outright takes its worker, and what the worker's tests started, with it.
    if (!platform::die_with_parent(ends.supervisor, &on_supervisor_gone))
        platform::end_process_now(1);
    // Those the supervisor left at their default need nothing.
    auto const to_default = [&ends](int sig) {
        if (sig < 0 || sig >= 64 || (ends.at_default >> sig & 1U) == 0)
            platform::default_action(sig);
    };
    for (named_signal const& s : known_signals)
        if (s.number != platform::signals::kill)
            to_default(s.number);
    // The supervisor ignores these; a test may count on their killing or on its own handlers.
    for (int sig : {platform::signals::child, platform::signals::user_1, platform::signals::user_2})
        to_default(sig);
    if (ends.terminal_output != nullptr)
        platform::restore_action(platform::signals::terminal_output, *ends.terminal_output);
    platform::unblock_all_signals();
    for (int fd : ends.foreign)
        platform::close_descriptor(fd);
    crash_site::use(ends.site);
    worker(run, ends).serve(from, to, ends.commands >= 0);
}

} // namespace tavo::detail

#endif
