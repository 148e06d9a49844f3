// The supervisor: the first process of a run, which runs no test. It forks workers that run them,
// reads each test's start and outcome from a pipe, and owns every report, timer and signal, so
// nothing a test does to its own process reaches a record.
#ifndef TAVO_DETAIL_SUPERVISOR_HPP
#define TAVO_DETAIL_SUPERVISOR_HPP

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>
#include <utility>

#include "../tavo_suite.hpp"
#include "capture.hpp"
#include "check_core.hpp"
#include "child.hpp"
#include "converted.hpp"
#include "crash_site.hpp"
#include "lean_vector.hpp"
#include "outcome.hpp"
#include "output.hpp"
#include "platform.hpp"
#include "run_policy.hpp"
#include "signals.hpp"
#include "text.hpp"
#include "worker.hpp"
#include "worker_start.hpp"

namespace tavo::detail {

struct supervision {
    std::size_t jobs = 1;     // workers at once
    bool isolate = false;     // a new worker for every test
    run_policy policy;        // when no more tests are handed out
    double timeout = 0;       // seconds a test may run; 0: no limit
    lean_vector<int> foreign; // descriptors of the run that no worker may keep: the report files
};

// Where the signal handlers tell the supervisor's loop what came: one byte per signal.
struct wakeup {
    static inline int write_end = -1;
    static void on_signal(int sig)
    {
        int const saved = errno;
        char const byte = static_cast<char>(sig);
        if (write_end >= 0)
            platform::write_byte(write_end, byte);
        errno = saved;
    }

    // SIGUSR1 or SIGUSR2 from a test (code that tells its parent something): the supervisor runs
    // no test code, so it ignores them; the first is kept for the loop to tell, and wakes it once.
    static inline volatile std::sig_atomic_t stray = 0;
    static void on_stray(int sig)
    {
        if (stray != 0)
            return;
        stray = sig;
        on_signal(sig);
    }
};

class supervisor {
    using clock = std::chrono::steady_clock;
    static constexpr std::size_t none = static_cast<std::size_t>(-1);

    struct result {
        test_outcome o;
        unsigned long long checks = 0;
        std::string out, err;
        lean_vector<section_event> trace;
    };

    struct slot {
        platform::process_id pid = -1;
        int events = -1, commands = -1; // the supervisor's ends of the worker's pipes
        std::FILE* out = nullptr;       // the capture files, kept from worker to worker
        std::FILE* err = nullptr;
        std::string buffer;            // read from the event pipe, not yet a whole message
        std::size_t running = none;    // the test started and not ended
        std::size_t next = 0, end = 0; // the range handed out: the next test to start, the end
        std::uint64_t out_from = 0, err_from = 0;
        // What the running test failed so far, sent as it failed: its record should it never end.
        lean_vector<failure> failed;
        std::size_t failed_total = 0;
        unsigned long long checks = 0;
        clock::time_point deadline{};
        bool timed_out = false;
        // The pipe's end was read, yet its read end stays open until the worker is reaped: a
        // worker whose test closed its write end opens it again through this one.
        bool drained = false;
        bool drained_now = false; // drained in this round of wait_once
        char* site = nullptr;     // shared with the worker: where its test is (crash_site)
        // The tests this worker started: the first, the last and how many; and where what it
        // writes after its last test starts in the capture files, once it has said so.
        std::size_t first_ran = none, last_ran = none, ran = 0;
        bool ending = false;
        std::uint64_t late_out = 0, late_err = 0;
        // The worker ended early because its last test left a process running, which may write
        // into the capture files still: they go with the worker, and the next gets new ones.
        bool left_behind = false;
        // A frame failed its check, or told of a test the worker was not running: the worker is
        // killed, and nothing more it sends is read.
        bool corrupted = false;
        // Stopped reading or setting the terminal another worker has: goes on when it is lent.
        bool wants_terminal = false;
        int stopped_by = 0; // the signal that stopped the worker, which was killed for it
    };

    suite const& run;
    supervision how;
    failure_count failures;
    lean_vector<slot> slots;
    lean_vector<std::size_t> ran_by; // each test's worker, from 1, once it has started there
    // Ended, not yet reported. A worker runs ahead of the reports, so this often holds thousands,
    // mostly in the order they are reported: the first is taken by moving past it, not by moving
    // all the others down.
    lean_vector<std::pair<std::size_t, result>> done;
    std::size_t done_from = 0; // those before it are reported
    std::size_t next_test = 0; // the first test not handed out
    // Ranges handed out to a worker that ended before it started them: handed out again first,
    // each test once, whatever other workers were handed since.
    lean_vector<std::pair<std::size_t, std::size_t>> returned;
    lean_vector<platform::watched> watching; // kept from wait to wait, for its room
    std::size_t cursor = 0;                  // the next test to report
    bool stop_handing = false;
    int interrupt_signal = 0;
    bool told_stray = false;
    std::string trouble_; // what went wrong outside any test, for the exit status
    // The run's terminal, lent to one worker's group at a time so its tests may set its modes and
    // read it as they would in process; `holder` is that worker, -1 while the supervisor has it.
    bool terminal = false;
    platform::process_id holder = -1;
    // Written to in the background while a worker has the terminal, the supervisor would be
    // stopped under `stty tostop`: SIGTTOU is ignored meanwhile, and put back for the workers.
    platform::signal_action terminal_output_saved{};
    int wake[2] = {-1, -1};
    static constexpr int handled[] = {platform::signals::child,       platform::signals::interrupt,
                                      platform::signals::terminate,   platform::signals::hang_up,
                                      platform::signals::broken_pipe, platform::signals::user_1,
                                      platform::signals::user_2};
    static constexpr std::size_t handled_count = std::size(handled);
    platform::signal_action saved[handled_count] = {};
    platform::process_id self = platform::current_process();
    std::uint64_t at_default = 0; // the signals a worker finds at their default (worker_ends)

    // Once, before the first worker: which signals a worker need not set to their default, and
    // the calls each worker would otherwise bind for itself (bind_worker_calls), the standard
    // library's among them: those of a message encoded, and every standard stream flushed as a
    // worker's exit flushes them.
    void prepare_workers()
    {
        auto const note = [this](int sig) {
            if (sig > 0 && sig < 64 && sig != platform::signals::kill &&
                platform::is_default(platform::current_action(sig)))
                at_default |= std::uint64_t{1} << sig;
        };
        for (named_signal const& k : known_signals)
            note(k.number);
        for (int sig : {platform::signals::child, platform::signals::user_1, platform::signals::user_2})
            note(sig);
        platform::bind_worker_calls(wake[0]);
        std::string scratch; // a message as a worker encodes one
        put_message(scratch, worker_tag::outcome, no_test, encoded(test_outcome{}, 0));
        std::wcout.flush();
        std::wcerr.flush();
        std::wclog.flush();
    }

    static bool stray_signal(int sig) { return sig == platform::signals::user_1 || sig == platform::signals::user_2; }

    // Once a run, on standard error as the session's own notes are; the reports go on whole.
    void tell_stray()
    {
        int const sig = wakeup::stray;
        if (sig == 0 || told_stray)
            return;
        told_stray = true;
        std::cerr << "tavo: ignored " << (sig == platform::signals::user_1 ? "SIGUSR1" : "SIGUSR2")
                  << " sent to the supervisor\n";
    }

    // Where the test's result waits in `done`, or its end; const or not, as `done` is.
    template <class List>
    auto ended_at(List& list, std::size_t index) const
    {
        return std::find_if(list.begin() + static_cast<std::ptrdiff_t>(done_from), list.end(),
                            [index](auto const& d) { return d.first == index; });
    }
    bool has_ended(std::size_t index) const { return ended_at(done, index) != done.end(); }

    // The worker and every process of its group; the worker too should it not lead the group yet.
    static void kill_worker(slot const& s)
    {
        platform::kill_process_group(s.pid);
        platform::kill_process(s.pid);
    }

    bool per_test() const { return how.jobs > 1 || how.isolate || how.policy.may_stop(); }

    // The end of the range handed out from `from`: one test in a worker of its own, or where the
    // run may stop at a failure, which no test past it may have run then; else, with several
    // workers, a share of what is left, so that quick tests take one command for several and the
    // workers still end together, and few enough that the results of a range wait little to be
    // reported in run order; with one worker, all.
    std::size_t range_end(std::size_t from) const
    {
        if (how.isolate || how.policy.may_stop())
            return from + 1;
        if (how.jobs <= 1)
            return run.size();
        std::size_t const share = (run.size() - from) / (4 * slots.size());
        return from + std::max<std::size_t>(1, std::min<std::size_t>(share, 32));
    }

    // A test handed out and not started yet: the worker was given it, or its range goes on to it.
    static bool waiting(slot const& s) { return s.running == none && s.next < s.end; }

    // Under --timeout a worker has as long to start a test it was handed as the test has to run:
    // a thread a test left behind may take the hand-out from the command pipe, and the worker
    // would wait for it for ever.
    bool on_the_clock(slot const& s) const
    {
        return s.pid > 0 && limits_time(how.timeout) && !s.timed_out && (s.running != none || waiting(s));
    }
    void set_deadline(slot& s) const
    {
        if (limits_time(how.timeout))
            s.deadline =
                clock::now() + std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(how.timeout));
    }

    static void close_fd(int& fd)
    {
        if (fd >= 0)
            platform::close_descriptor(fd);
        fd = -1;
    }

    void note_trouble(std::string const& what)
    {
        if (trouble_.empty())
            trouble_ = what;
    }

    // The test's output may be short of what it wrote, and nothing else would tell: the run fails.
    void output_lost(result& x, std::string const& why)
    {
        mark_output_lost(x.out, why);
        note_trouble("output lost: " + why);
    }

    result error_result(std::string const& cause, slot& s) const
    {
        result x;
        x.o = ended_outcome(cause, s.site);
        std::swap(x.o.failures, s.failed);
        x.o.failures_total = s.failed_total;
        x.checks = s.checks;
        x.out = text_from(s.out, s.out_from);
        x.err = text_from(s.err, s.err_from);
        return x;
    }

    static std::string text_from(std::FILE* f, std::uint64_t from)
    {
        platform::file_identity id;
        if (f == nullptr || !platform::identify(platform::descriptor_of(f), id))
            return {};
        return read_range(platform::descriptor_of(f), from, id.size);
    }

    static std::FILE* capture_file()
    {
        std::FILE* const f = platform::temporary_file();
        if (f != nullptr)
            platform::set_append(platform::descriptor_of(f));
        return f;
    }

    // Every descriptor of the supervisor's but the worker's own: a test must reach none of them.
    lean_vector<int> foreign_to(slot const& mine) const
    {
        lean_vector<int> fds = how.foreign;
        fds.push_back(wake[0]);
        fds.push_back(wake[1]);
        fds.push_back(mine.events);
        fds.push_back(mine.commands);
        for (slot const& s : slots)
            if (&s != &mine) {
                fds.push_back(s.events);
                fds.push_back(s.commands);
                if (s.out != nullptr)
                    fds.push_back(platform::descriptor_of(s.out));
                if (s.err != nullptr)
                    fds.push_back(platform::descriptor_of(s.err));
            }
        fds.erase(std::remove(fds.begin(), fds.end(), -1), fds.end());
        return fds;
    }

    void start_worker(slot& s, std::size_t from, std::size_t to)
    {
        if (s.out == nullptr)
            s.out = capture_file();
        if (s.err == nullptr)
            s.err = capture_file();
        int events[2] = {-1, -1}, commands[2] = {-1, -1};
        bool ok = s.out != nullptr && s.err != nullptr && open_high_pipe(events) &&
                  (!per_test() || how.isolate || open_high_pipe(commands));
        platform::process_id pid = -1;
        if (ok) {
            flush_standard_streams(); // a worker inherits what is buffered and would write it again
            s.events = events[0];
            s.commands = commands[1];
            platform::set_nonblocking(s.events);
            lean_vector<int> const foreign = foreign_to(s);
            if (s.site == nullptr)
                s.site = platform::shared_block(crash_site::size);
            if (s.site != nullptr)
                crash_site::clear(s.site);
            worker_ends ends;
            ends.events = events[1];
            ends.commands = commands[0];
            ends.out = platform::descriptor_of(s.out);
            ends.err = platform::descriptor_of(s.err);
            ends.their_events = events[0];
            ends.their_commands = commands[1];
            ends.supervisor = self;
            ends.at_default = at_default;
            ends.foreign = foreign;
            ends.site = s.site;
            ends.terminal = terminal && holder < 0;
            ends.terminal_output = terminal ? &terminal_output_saved : nullptr;
            pid = start_worker_process(run, ends, from, to);
        }
        int const problem = errno;
        close_fd(events[1]);
        close_fd(commands[0]);
        if (pid < 0) {
            close_fd(s.events);
            close_fd(s.commands);
            close_fd(events[0]);
            close_fd(commands[1]);
            result x;
            x.o = error_outcome("could not start a process for the test: " + std::string(std::strerror(problem)));
            ended(from, std::move(x));
            took(from, from + 1);
            return;
        }
        platform::lead_process_group(pid); // the worker does so too; whichever comes first, no signal misses the group
        if (terminal && holder < 0) {
            platform::give_terminal(pid);
            holder = pid;
        }
        s.pid = pid;
        s.next = from;
        s.end = to;
        set_deadline(s);
        took(from, to);
    }

    // The next range to hand out: what came back first.
    void range_to_hand(std::size_t& from, std::size_t& to) const
    {
        if (returned.empty()) {
            from = next_test;
            to = range_end(from);
            return;
        }
        from = returned.back().first;
        to = std::min(returned.back().second, range_end(from));
    }
    // The tests from `from` to `to` are handed out now.
    void took(std::size_t from, std::size_t to)
    {
        if (returned.empty() || returned.back().first != from) {
            next_test = to;
            return;
        }
        returned.back().first = to;
        if (to >= returned.back().second)
            returned.pop_back();
    }
    // True once the test was handed out (and not given back since).
    bool handed(std::size_t k) const
    {
        return k < next_test && std::none_of(returned.begin(), returned.end(),
                                             [k](auto const& r) { return r.first <= k && k < r.second; });
    }

    void hand_out()
    {
        for (slot& s : slots) {
            bool const idle = s.pid > 0 && s.running == none && s.next >= s.end;
            if ((next_test >= run.size() && returned.empty()) || stop_handing) {
                if (idle)
                    close_fd(s.commands); // no more: the worker ends
                continue;
            }
            if (s.pid > 0 && (!idle || s.commands < 0))
                continue; // busy, or ends after its range
            std::size_t from = 0, to = 0;
            range_to_hand(from, to);
            if (s.pid < 0) {
                start_worker(s, from, to);
                continue;
            }
            std::string command;
            put_number(command, static_cast<std::uint32_t>(from));
            put_number(command, static_cast<std::uint32_t>(to));
            if (!write_all(s.commands, command.data(), command.size())) {
                close_fd(s.commands); // gone; its end is reaped and the test handed out again
                continue;
            }
            s.next = from;
            s.end = to;
            set_deadline(s);
            took(from, to);
        }
    }

    // The pipes of a worker sit at high numbers, away from those a test opens, closes and opens
    // again, so that a test's stray write seldom finds them.
    static bool open_high_pipe(int (&ends)[2])
    {
        if (!open_pipe(ends))
            return false;
        for (int& fd : ends)
            fd = platform::move_above(fd, 900);
        return true;
    }

    static constexpr char const* corrupted_text =
        "the worker's messages were corrupted while this test ran (the test wrote into tavo's pipe?)";

    // The whole messages in the slot's buffer, taken out of it; at the first that fails its check
    // the worker is killed, and its end tells the test it was running.
    void take_messages(slot& s)
    {
        std::size_t at = 0;
        std::uint32_t test = 0;
        std::string message;
        while (!s.corrupted) {
            frame_read const got = get_message(s.buffer, at, test, message);
            if (got == frame_read::partial)
                break;
            if (got == frame_read::corrupt || !on_message(s, test, message)) {
                s.corrupted = true;
                kill_worker(s);
            }
        }
        if (s.corrupted)
            s.buffer.clear();
        else
            s.buffer.erase(0, at);
    }

    // False for a message the worker could not have sent: about a test it is not running, or
    // one that does not read back.
    bool on_message(slot& s, std::uint32_t test, std::string const& m)
    {
        std::size_t at = 1;
        std::uint32_t index = 0;
        if (m[0] == static_cast<char>(worker_tag::outside)) {
            std::string text;
            bool null = false;
            if (test != no_test || s.running != none || !get_text(m, at, text, null))
                return false;
            note_trouble("a check failed outside any test: " + text);
            return true;
        }
        if (m[0] == static_cast<char>(worker_tag::ending)) {
            std::uint32_t left = 0;
            s.ending = test == no_test && s.running == none && get_wide(m, at, s.late_out) &&
                       get_wide(m, at, s.late_err) && get_number(m, at, left);
            s.left_behind = s.ending && left == 1;
            return s.ending;
        }
        if (!get_number(m, at, index) || index != test || index >= run.size())
            return false;
        bool const started = m[0] == static_cast<char>(worker_tag::started);
        if (started ? s.running != none || index != s.next || s.next >= s.end : s.running != index)
            return false;
        // The tests this worker ran, to name them by what it writes at its end.
        if (started) {
            s.first_ran = s.ran++ == 0 ? index : s.first_ran;
            s.last_ran = index;
        }
        if (m[0] == static_cast<char>(worker_tag::failed)) {
            std::uint32_t total = 0, kept = 0;
            std::uint64_t checks = 0;
            failure f;
            if (!get_number(m, at, total) || !get_number(m, at, kept) || kept > 1 ||
                (kept == 1 && !get_failure(m, at, f)) || !get_wide(m, at, checks) || at != m.size() ||
                total < s.failed.size() + kept)
                return false;
            if (kept == 1)
                s.failed.push_back(std::move(f));
            s.failed_total = total;
            if (checks != checks_unknown)
                s.checks = checks;
            return true;
        }
        if (started) {
            if (!get_wide(m, at, s.out_from) || !get_wide(m, at, s.err_from))
                return false;
            s.failed.clear();
            s.failed_total = 0;
            s.checks = 0;
            s.running = index;
            s.next = index + 1;
            if (index < ran_by.size())
                ran_by[index] = static_cast<std::size_t>(&s - slots.data()) + 1;
            set_deadline(s);
            return true;
        }
        result x;
        bool null = false;
        std::string lost;
        if (!get_text(m, at, x.out, null) || !get_text(m, at, x.err, null) || !get_text(m, at, lost, null) ||
            !get_trace(m, at, x.trace) || !decoded(m.substr(at), x.o, x.checks))
            return false;
        if (!lost.empty())
            output_lost(x, lost);
        s.failed.clear(); // the outcome holds every one
        s.failed_total = 0;
        s.running = none;
        if (waiting(s))
            set_deadline(s); // the next of its range starts at once
        ended(index, std::move(x));
        if (s.pid == holder)
            pass_terminal();
        return true;
    }

    // Between the holder's tests, or once it is gone, the terminal goes to a worker stopped waiting
    // for it, which goes on; with none waiting it stays, or comes back to the supervisor.
    void pass_terminal()
    {
        for (slot& w : slots)
            if (w.pid > 0 && w.wants_terminal && w.pid != holder) {
                w.wants_terminal = false;
                platform::give_terminal(w.pid);
                holder = w.pid;
                platform::continue_process_group(w.pid);
                return;
            }
        if (holder < 0)
            platform::take_terminal();
    }

    static char const* stop_name(int sig)
    {
        namespace sigs = platform::signals;
        return sig == sigs::stop              ? "SIGSTOP"
               : sig == sigs::terminal_stop   ? "SIGTSTP"
               : sig == sigs::terminal_input  ? "SIGTTIN"
               : sig == sigs::terminal_output ? "SIGTTOU"
                                              : nullptr;
    }

    // A stopped worker is never waited on for ever: one that touched the terminal while another
    // worker has it waits its turn; any other stop is its test's error, and the worker is killed.
    void worker_stopped(slot& s, int sig)
    {
        bool const for_terminal = sig == platform::signals::terminal_input || sig == platform::signals::terminal_output;
        // The holder lost the foreground before it could use it: a worker that starts takes the
        // terminal itself, lest its first test come before the supervisor gives it, and may do so
        // after the supervisor lent it to another. Given back, the holder goes on.
        if (terminal && for_terminal && holder == s.pid && interrupt_signal == 0 && platform::give_terminal(s.pid)) {
            platform::continue_process_group(s.pid);
            return;
        }
        if (terminal && for_terminal && holder != s.pid && interrupt_signal == 0) {
            s.wants_terminal = true;
            auto const holder_at =
                std::find_if(slots.begin(), slots.end(), [this](slot const& w) { return w.pid == holder; });
            if (holder < 0 || holder_at == slots.end() || holder_at->running == none)
                pass_terminal();
            return;
        }
        s.stopped_by = sig;
        kill_worker(s);
    }

    static bool failed(result const& x) { return x.o.kind == outcome_kind::failure || x.o.kind == outcome_kind::error; }

    // A test's end, in the order the workers end them: counted against the run policy, which may
    // stop the handing out. A test told twice counts once.
    void ended(std::size_t index, result x)
    {
        auto const already = ended_at(done, index);
        bool const counts = failed(x) && (already == done.end() || !failed(already->second));
        if (failures.stop_after(counts))
            stop_handing = true;
        if (already != done.end())
            already->second = std::move(x);
        else
            done.emplace_back(index, std::move(x));
    }

    // What a worker wrote after its last test's outcome (static destructors, a sanitizer's report
    // at exit) belongs to no test's record: on standard error, after a line that says whose it is.
    void show_late(slot const& s) const
    {
        if (!s.ending || s.ran == 0)
            return;
        std::string const text = text_from(s.out, s.late_out) + text_from(s.err, s.late_err);
        if (text.empty())
            return;
        std::string line = "tavo: a worker wrote this after its last test (it ran ";
        if (s.ran == 1)
            line += "1 test, '" + listed(run[s.first_ran].name()) + "'";
        else
            line += std::to_string(s.ran) + " tests, '" + listed(run[s.first_ran].name()) + "' first and '" +
                    listed(run[s.last_ran].name()) + "' last";
        line += "):\n";
        line += text;
        if (text.back() != '\n')
            line += '\n';
        flush_standard_streams();
        write_all(2, line.data(), line.size());
    }

    // What the worker wrote before it ended, then the test it left running, if any, with the cause.
    void worker_ended(slot& s, int status)
    {
        // Not waiting: a process the test started may still hold the pipe open. All the worker
        // itself wrote is there by now, a check that failed in a static destructor too, and is
        // read before its ending is judged.
        if (s.events >= 0)
            read_events(s);
        // Whatever the test left running in the worker's group ends before its late output is read.
        platform::kill_process_group(s.pid);
        show_late(s);
        if (s.left_behind)
            for (std::FILE** f : {&s.out, &s.err})
                if (*f != nullptr) {
                    std::fclose(*f);
                    *f = nullptr;
                }
        s.first_ran = s.last_ran = none;
        s.ran = 0;
        s.ending = false;
        s.drained = false;
        s.wants_terminal = false;
        // The terminal sends the foreground's group the keyboard's interrupt: with the worker's
        // group there, the supervisor does not get it, and hears of it from the worker's end.
        bool const held = holder == s.pid;
        if (held && platform::ending_signal(status) == platform::signals::interrupt && interrupt_signal == 0) {
            interrupt_signal = platform::signals::interrupt;
            stop_handing = true;
            for (slot const& w : slots)
                if (w.pid > 0 && &w != &s)
                    kill_worker(w);
        }
        close_fd(s.events);
        close_fd(s.commands);
        s.buffer.clear();
        if (s.running != none) {
            std::string cause = ending(status);
            if (s.corrupted)
                cause = corrupted_text;
            else if (s.timed_out)
                cause = timed_out_after(timeout_text(how.timeout));
            else if (char const* const name = stop_name(s.stopped_by); name != nullptr)
                cause = std::string("stopped: ") + name;
            else if (interrupt_signal != 0)
                cause = interrupted_text();
            ended(s.running, error_result(cause, s));
        } else if (s.corrupted && waiting(s)) {
            // Between two tests of its range: the next may have started unheard, so it is told
            // and never run again.
            result x;
            x.o = ended_outcome(corrupted_text);
            ended(s.next++, std::move(x));
        } else if (s.corrupted) {
            note_trouble("the worker's messages were corrupted after its last test (a test wrote into tavo's pipe?)");
        } else if (s.timed_out && waiting(s)) {
            // The worker never took the test it was handed: its error, never run again; the rest
            // of the range goes to the next worker.
            result x;
            x.o = ended_outcome(timed_out_after(timeout_text(how.timeout)) +
                                " before it started (the worker did not take the test it was handed)");
            ended(s.next++, std::move(x));
        } else if (interrupt_signal == 0 &&
                   ((s.next < s.end && !s.left_behind) || platform::exit_status(status) != 0)) {
            note_trouble("a worker ended outside any test: " + ending(status));
        }
        if (s.next < s.end && interrupt_signal == 0)
            returned.emplace_back(s.next, s.end); // handed out, never started: hand out again
        s.pid = -1;
        s.running = none;
        s.next = s.end = 0;
        s.timed_out = false;
        s.corrupted = false;
        s.left_behind = false;
        s.stopped_by = 0;
        if (held) {
            holder = -1;
            pass_terminal();
        }
    }

    std::string interrupted_text() const
    {
        named_signal const* const known = find_signal(interrupt_signal);
        return std::string("interrupted: ") +
               (known != nullptr ? known->name() : std::to_string(interrupt_signal).c_str());
    }

    // False at the end of the pipe.
    bool read_events(slot& s)
    {
        char chunk[65536];
        for (;;) {
            long const n = platform::read_some(s.events, chunk, sizeof chunk);
            if (n > 0) {
                s.buffer.append(chunk, static_cast<std::size_t>(n));
                take_messages(s);
                if (static_cast<std::size_t>(n) == sizeof chunk)
                    continue; // more may wait
                return true;
            }
            return n == platform::nothing_to_read;
        }
    }

    // The end of a worker killed while stopped.
    void got_end(slot& s)
    {
        int status = 0;
        platform::process_id got = 0;
        while ((got = platform::wait_for_process_or_stop(s.pid, status, true)) == s.pid &&
               platform::stopping_signal(status) != 0) {
        }
        worker_ended(s, got == s.pid ? status : -1);
    }

    void reap(bool block)
    {
        for (slot& s : slots) {
            if (s.pid < 0)
                continue;
            int status = 0;
            platform::process_id const got = platform::wait_for_process_or_stop(s.pid, status, block);
            if (got == s.pid && platform::stopping_signal(status) != 0) {
                worker_stopped(s, platform::stopping_signal(status));
                if (block && s.stopped_by != 0) // killed for it: its end comes next
                    got_end(s);
            } else if (got == s.pid)
                worker_ended(s, status);
            else if (got < 0)
                worker_ended(s, -1); // reaped by the system (SIGCHLD ignored elsewhere): no status
        }
    }

    void interrupt(int sig)
    {
        interrupt_signal = sig;
        stop_handing = true;
        for (slot const& s : slots)
            if (s.pid > 0)
                kill_worker(s);
        reap(true);
    }

    // One wait for whatever comes first: a message, a worker's end, a signal, a deadline.
    void wait_once()
    {
        lean_vector<platform::watched>& fds = watching;
        fds.clear();
        fds.push_back({wake[0], false, false});
        for (slot const& s : slots)
            if (s.events >= 0 && !s.drained)
                fds.push_back({s.events, false, false});
        int wait_ms = -1;
        clock::time_point const now = clock::now();
        for (slot const& s : slots)
            if (on_the_clock(s)) {
                auto const left = std::chrono::ceil<std::chrono::milliseconds>(s.deadline - now).count();
                int const ms = static_cast<int>(std::max<long long>(0, std::min<long long>(left, 1 << 30)));
                wait_ms = wait_ms < 0 ? ms : std::min(wait_ms, ms);
            }
        // A pipe whose writer a test closed has no writer to wait for until the worker opens it
        // again: looked at every few milliseconds meanwhile, in that rare case alone.
        for (slot const& s : slots)
            if (s.pid > 0 && s.drained)
                wait_ms = wait_ms < 0 ? 10 : std::min(wait_ms, 10);
        int const ready = platform::wait_for_any(fds.data(), fds.size(), wait_ms);
        if (ready < 0)
            note_trouble(std::string("cannot wait for the workers: ") + std::strerror(errno));
        if (ready > 0 && fds[0].readable) {
            char got[64];
            long const n = platform::read_some(wake[0], got, sizeof got);
            bool child = false;
            for (long i = 0; i < n; ++i) {
                if (got[i] == platform::signals::child)
                    child = true;
                else if (got[i] != platform::signals::broken_pipe && !stray_signal(got[i]) && interrupt_signal == 0)
                    interrupt(got[i]);
            }
            if (child)
                reap(false);
        }
        tell_stray();
        for (std::size_t i = 1; ready > 0 && i < fds.size(); ++i) {
            if (!fds[i].woke)
                continue;
            for (slot& s : slots)
                if (s.events == fds[i].fd && !s.drained && !read_events(s))
                    s.drained = s.drained_now = true; // the worker ends soon, or opens the pipe again
        }
        // Read again, for a writer opened since, where the end was read in an earlier round.
        for (slot& s : slots) {
            if (s.pid > 0 && s.drained && !s.drained_now && read_events(s))
                s.drained = false;
            s.drained_now = false;
        }
        clock::time_point const later = clock::now();
        for (slot& s : slots)
            if (on_the_clock(s) && s.deadline <= later) {
                s.timed_out = true;
                kill_worker(s);
            }
    }

    void show(result const& x, output_capture* capture) const
    {
        if (capture != nullptr) {
            capture->hold(x.out, x.err);
            return;
        }
        if (x.out.empty() && x.err.empty())
            return; // nothing to put after what the program buffered
        flush_standard_streams();
        write_all(1, x.out.data(), x.out.size());
        write_all(2, x.err.data(), x.err.size());
    }

public:
    supervisor(suite const& tests, supervision h) : run(tests), how(std::move(h)), failures(how.policy)
    {
        slots.resize(std::max<std::size_t>(1, std::min(how.jobs, run.size())));
        ran_by.resize(run.size(), 0);
        terminal = platform::terminal_in_foreground();
        if (terminal) {
            terminal_output_saved = platform::current_action(platform::signals::terminal_output);
            platform::ignore_signal(platform::signals::terminal_output);
        }
        open_pipe(wake);
        for (int fd : wake)
            platform::set_nonblocking(fd);
        wakeup::write_end = wake[1];
        wakeup::stray = 0;
        for (std::size_t i = 0; i < handled_count; ++i) {
            saved[i] = platform::current_action(handled[i]);
            if (handled[i] == platform::signals::child) {
                platform::handle_child_events(&wakeup::on_signal); // a worker's stop is heard too
                continue;
            }
            if (stray_signal(handled[i])) {
                platform::handle_signal(handled[i], &wakeup::on_stray);
                continue;
            }
            // An interrupt the program was started to ignore (nohup, a background job) stays
            // ignored, as it would have been without the supervisor.
            if (handled[i] != platform::signals::child && handled[i] != platform::signals::broken_pipe &&
                platform::ignores(saved[i]))
                continue;
            platform::handle_signal(handled[i], &wakeup::on_signal);
        }
        prepare_workers();
    }
    supervisor(supervisor const&) = delete;
    supervisor& operator=(supervisor const&) = delete;

    ~supervisor()
    {
        worker_in_report = 0;
        for (slot const& s : slots)
            if (s.pid > 0)
                kill_worker(s);
        reap(true);
        if (terminal) {
            if (holder >= 0)
                platform::take_terminal();
            platform::restore_action(platform::signals::terminal_output, terminal_output_saved);
        }
        for (std::size_t i = 0; i < handled_count; ++i)
            platform::restore_action(handled[i], saved[i]);
        wakeup::write_end = -1;
        close_fd(wake[0]);
        close_fd(wake[1]);
        for (slot& s : slots) {
            if (s.out != nullptr)
                std::fclose(s.out);
            if (s.err != nullptr)
                std::fclose(s.err);
            platform::release_shared_block(s.site, crash_site::size);
        }
    }

    // The test the runner's loop is at, which is always the next in the run: reported once it has
    // ended, its start as soon as it is known to have started, so the reports read in run order
    // whatever order the workers end their tests in.
    template <class Runner>
    bool run_one(Runner& r, test const& t, output_capture* capture)
    {
        std::size_t const k = cursor++;
        bool started = false;
        bool start_threw = false;
        test_outcome thrown_by_start;
        for (;;) {
            bool const ended_now = has_ended(k);
            bool running = false;
            for (slot const& s : slots)
                running = running || s.running == k;
            if (!started && (ended_now || running)) {
                started = true;
                worker_in_report = k < ran_by.size() ? ran_by[k] : 0;
                try {
                    r.start(t);
                } catch (...) {
                    start_threw = true;
                    thrown_by_start = thrown();
                }
            }
            if (ended_now)
                break;
            if (interrupt_signal != 0 || (stop_handing && !handed(k))) {
                result x;
                x.o = interrupt_signal != 0 ? ended_outcome(interrupted_text()) : error_outcome("not run");
                ended(k, std::move(x));
                continue;
            }
            hand_out();
            if (!has_ended(k))
                wait_once();
        }
        auto const at = ended_at(done, k);
        result x = std::move(at->second);
        if (at != done.begin() + static_cast<std::ptrdiff_t>(done_from))
            done.erase(at);
        else if (++done_from == done.size() || done_from > done.size() / 2) {
            done.erase(done.begin(), at + 1);
            done_from = 0;
        }
        if (start_threw)
            return report_outcome(r, t, thrown_by_start);
        show(x, capture);
        add_checks(x.checks);
        section_tree::current().trace = std::move(x.trace); // where a report that shows sections reads them
        return report_outcome(r, t, x.o);
    }

    bool stops_at_failure() const
    {
        if (interrupt_signal != 0)
            return !has_ended(cursor);
        return stop_handing && !handed(cursor);
    }

    // After the last test: the workers end, and how they ended is known.
    void finish()
    {
        stop_handing = true;
        hand_out();
        while (interrupt_signal == 0 &&
               std::any_of(slots.begin(), slots.end(), [](slot const& s) { return s.pid > 0; }))
            wait_once();
        tell_stray();
    }

    // The signal that interrupted the run, or 0.
    int interrupted() const { return interrupt_signal; }
    // What went wrong outside any test, or empty.
    std::string const& trouble() const { return trouble_; }
};

} // namespace tavo::detail

#endif
