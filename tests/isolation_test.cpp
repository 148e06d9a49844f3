// Tests run in a child process: every outcome comes back exactly, every way of dying is named, and
// no child outlives its test.
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <tavo/catch_xml_listener.hpp>
#include <tavo/detail/catalog.hpp>
#include <tavo/detail/worker.hpp>
#include <tavo/tavo_checks.hpp>
#include <tavo/tavo_death.hpp>
#include <tavo/tavo_info.hpp>
#include <tavo/tavo_isolation.hpp>

#include "failure_of.hpp"
#include <tavo/tavo_main.hpp>
#include <tavo/tavo_runner.hpp>

#include "recording_listener.hpp"
#include "run_main.hpp"

namespace {

// Expected records are built from this spelling of the path, the one the checks in this file
// report. It is defined above the table of cases because that table reads it during its own
// initialization.
std::string const here = __FILE__;

// Must stay directly above fails: the + 1 names the line its check stands on, and a line put in
// between would make every record built from it wrong.
int const check_line = __LINE__ + 1;
void fails() { TAVO_CHECK_EQUAL(1, 2); }

// Names the line of the first soft check, three lines down. The second check must follow on the
// very next line, since its place is expected as soft_line + 1.
int const soft_line = __LINE__ + 3;
void fails_softly()
{
    // A soft check records its failure and lets the body go on, so both end up in one failure
    // record: the first gives the file and line, the second is appended after " | line N: ".
    TAVO_EXPECT_EQUAL(1, 2);
    TAVO_EXPECT_EQUAL(3, 4);
}

void sleep_for_ms(long ms)
{
    // Splits into whole seconds and nanoseconds, as nanosleep wants fewer than 1000000000 of the
    // latter: 1500 ms gives 1 s and 500000000 ns. A signal can cut the sleep short, and it is not
    // resumed.
    timespec const t{ms / 1000, (ms % 1000) * 1000000};
    nanosleep(&t, nullptr);
}

[[noreturn]] void sleeps_forever()
{
    for (;;)
        sleep_for_ms(1000);
}

// Interrupts the parent's waiting again and again; it must take each interruption in its stride.
volatile std::sig_atomic_t interruptions = 0;
// Does no more than store to a volatile sig_atomic_t, which is allowed in a handler that may
// interrupt any code.
extern "C" void count_interruption(int) { interruptions = interruptions + 1; }
void interrupts_the_parent()
{
    // The pauses spread the signals over the parent's wait. Pending signals of one kind merge, so
    // fewer than 20 may be counted. The body is only for a child: run in process, it would signal
    // whatever started the gtest process.
    for (int i = 0; i < 20; ++i) {
        kill(getppid(), SIGUSR1);
        sleep_for_ms(1);
    }
}

// Held open by the gtest process until run_isolated returns: a grandchild waits on it.
int release[2] = {-1, -1};

// The child ends, but a process it started still holds the outcome pipe open.
void leaves_a_grandchild_and_crashes()
{
    if (fork() == 0) {
        // The grandchild gives up its own copy of the write end; while it held one, its read below
        // could never see the end of the pipe.
        close(release[1]);
        char c = 0;
        // Blocks until the last write end is closed, when read returns 0. Only an interrupted read
        // is tried again.
        while (read(release[0], &c, 1) < 0 && errno == EINTR) {
        }
        // Leaves without running exit handlers or flushing buffers copied from the processes above
        // it.
        _exit(0);
    }
    std::raise(SIGSEGV);
}

// The outcome pipe closes long before the child ends.
[[noreturn]] void closes_every_descriptor_and_hangs()
{
    // Spares standard input, output and error. For a number that is not open, close merely fails,
    // so the loop need not know which ones are in use.
    for (int fd = 3; fd < 1024; ++fd)
        close(fd);
    sleeps_forever();
}

// The name is both the test's name and part of the expected record, so the two must be changed
// together.
struct isolated_case {
    char const* name;
    std::function<void()> body;
    // In seconds. It is 0 for bodies that end by themselves, and short only for those that must be
    // stopped.
    double timeout;
    std::string record; // what the listener gets after start
    // True when the body can also run inside the gtest process and must then give the same log. It
    // has to be false for a body that would kill, exit or hang that process.
    bool same_in_process;
};

// The order and number of entries matter beyond this table: TheSuiteGoesOnAfterEveryEnding spells
// out the whole report and its totals, so a new case has to be added there as well.
std::vector<isolated_case> const cases = {
    {"passes", [] {}, 0, "success passes OK", true},
    {"fails", &fails, 0, "failure fails " + here + ':' + std::to_string(check_line) + " TAVO_CHECK_EQUAL(1, 2): 1 vs 2",
     true},
    {"errs", [] { throw std::runtime_error("boom"); }, 0, "error errs boom", true},
    {"fails softly", &fails_softly, 0,
     "failure fails softly " + here + ':' + std::to_string(soft_line) + " TAVO_EXPECT_EQUAL(1, 2): 1 vs 2 | line " +
         std::to_string(soft_line + 1) + ": TAVO_EXPECT_EQUAL(3, 4): 3 vs 4",
     true},
    {"odd fields", [] { throw tavo::test_failure("first\nsecond", "", -7); }, 0, "failure odd fields :-7 first\nsecond",
     true},
    {"null error", [] { throw static_cast<char const*>(nullptr); }, 0, "error null error <null>", true},
    // Longer than a pipe holds: the parent reads while the child writes.
    {"long error", [] { throw std::runtime_error(std::string(300000, 'x')); }, 0,
     "error long error " + std::string(300000, 'x'), true},
    {"interrupts", &interrupts_the_parent, 30, "success interrupts OK", false},
    {"aborts", [] { std::abort(); }, 0, "error aborts crashed: SIGABRT", false},
    {"segfaults", [] { std::raise(SIGSEGV); }, 0, "error segfaults crashed: SIGSEGV", false},
    {"exits 3", [] { std::exit(3); }, 0, "error exits 3 exited with status 3", false},
    {"exits 0", [] { std::exit(0); }, 0, "error exits 0 exited with status 0", false},
    {"hangs", &sleeps_forever, 0.3, "error hangs timed out after 0.3 s", false},
    {"hangs without its pipe", &closes_every_descriptor_and_hangs, 0.3,
     "error hangs without its pipe timed out after 0.3 s", false},
    // A parent waiting for the pipe to close would wait the whole timeout.
    {"leaves a grandchild", &leaves_a_grandchild_and_crashes, 30, "error leaves a grandchild crashed: SIGSEGV", false},
};

bool has_children()
{
    int status = 0;
    // With WNOHANG, waitpid gives 0 for a child still running and a process id for one that has
    // ended but was not yet collected. Only -1 with ECHILD means there is none. A grandchild does
    // not count, as it is not this process's own child.
    return waitpid(-1, &status, WNOHANG) != -1 || errno != ECHILD;
}

// The listener's log of one test run in a child.
log_t isolated(tavo::test const& t, double timeout, bool* passed = nullptr)
{
    recording_listener lis;
    tavo::runner<recording_listener> r(lis);
    bool const ok = tavo::run_isolated(r, t, tavo::isolation{timeout});
    if (passed != nullptr)
        *passed = ok;
    return *lis.log;
}

TEST(Isolation, EveryOutcomeComesBackAndNoChildIsLeft)
{
    struct sigaction on_usr1 {};
    on_usr1.sa_handler = &count_interruption; // no SA_RESTART: every wait call sees EINTR
    struct sigaction saved {};
    // The handler has to be in place before the cases run, because by default SIGUSR1 ends the
    // process that gets it.
    ASSERT_EQ(sigaction(SIGUSR1, &on_usr1, &saved), 0);
    // Opened before any child is started, so that the child and its grandchild inherit both ends.
    ASSERT_EQ(pipe(release), 0);
    for (isolated_case const& c : cases) {
        tavo::test const t(c.body, c.name);
        bool passed = false;
        EXPECT_EQ(isolated(t, c.timeout, &passed), (log_t{std::string("start ") + c.name, c.record})) << c.name;
        // rfind with position 0 matches only at the very start, so a run counts as passed exactly
        // when its expected record begins with "success ".
        EXPECT_EQ(passed, c.record.rfind("success ", 0) == 0) << c.name;
        EXPECT_FALSE(has_children()) << c.name;
        if (c.same_in_process) {
            recording_listener lis;
            tavo::makeRunner(lis)(t);
            EXPECT_EQ(isolated(t, c.timeout), *lis.log) << c.name;
        }
    }
    close(release[0]);
    // The last write end goes away here, which lets the waiting grandchild read the end of the
    // pipe and exit.
    close(release[1]);
    sigaction(SIGUSR1, &saved, nullptr);
    // Without at least one delivered signal, the "interrupts" case would have shown nothing about
    // interrupted waits.
    EXPECT_GT(interruptions, 0);
}

TEST(Isolation, EverySignalIsNamed)
{
    struct signal_case {
        int sig;
        std::string name;
    };
    // A process cannot catch SIGKILL and so cannot report it itself; that name can only come from
    // how the parent saw the child end. SIGUSR2 stands for signals without a name of their own
    // here, which are told by number.
    signal_case const signals[] = {
        {SIGSEGV, "SIGSEGV"}, {SIGBUS, "SIGBUS"},
        {SIGFPE, "SIGFPE"},   {SIGILL, "SIGILL"},
        {SIGABRT, "SIGABRT"}, {SIGKILL, "SIGKILL"},
        {SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"},
        {SIGPIPE, "SIGPIPE"}, {SIGUSR2, "signal " + std::to_string(SIGUSR2)},
    };
    for (signal_case const& s : signals) {
        int const sig = s.sig;
        tavo::test const t([sig] { std::raise(sig); }, "raises");
        EXPECT_EQ(isolated(t, 0), (log_t{"start raises", "error raises crashed: " + s.name})) << s.name;
        EXPECT_FALSE(has_children()) << s.name;
    }
}

// The handlers a program installs for itself, as a crash reporter would, are not the child's.
TEST(Isolation, TheProgramsOwnCrashHandlersDoNotRunInTheChild)
{
    struct sigaction exits {};
    // A child inherits handlers through fork. If this one ran there, the crash would come back as
    // an exit with status 9 instead of as SIGSEGV.
    exits.sa_handler = [](int) { _exit(9); };
    struct sigaction saved {};
    ASSERT_EQ(sigaction(SIGSEGV, &exits, &saved), 0);
    tavo::test const t([] { std::raise(SIGSEGV); }, "segfaults");
    log_t const log = isolated(t, 0);
    // Put back before the check, so that a later crash of the gtest process is not turned into a
    // quiet exit.
    sigaction(SIGSEGV, &saved, nullptr);
    EXPECT_EQ(log, (log_t{"start segfaults", "error segfaults crashed: SIGSEGV"}));
}

// What a listener's start throws ends the test as it would in process, and starts no child.
TEST(Isolation, AStartThatThrowsIsReportedAsInProcess)
{
    // If the body ran after all, it would show: as "exited with status 5" from a child, or as the
    // end of the gtest process itself in the first run.
    tavo::test const t([] { std::exit(5); }, "never runs");
    recording_listener in_process, in_child;
    in_process.throw_at_start = in_child.throw_at_start = true;
    tavo::makeRunner(in_process)(t);
    tavo::runner<recording_listener> r(in_child);
    EXPECT_FALSE(tavo::run_isolated(r, t, {}));
    EXPECT_EQ(*in_child.log, (log_t{"start never runs", "error never runs start broke"}));
    EXPECT_EQ(*in_child.log, *in_process.log);
}

// A success the listener cannot take becomes the test's error, in process and isolated alike.
struct refusing_success : recording_listener {
    void success(tavo::test const& t, char const* msg)
    {
        // Records before throwing, so the log shows the success and then the error that follows
        // from it.
        recording_listener::success(t, msg);
        throw std::runtime_error("success broke");
    }
};

TEST(Isolation, ASuccessThatThrowsIsReportedAsInProcess)
{
    tavo::test const t([] {}, "passes");
    refusing_success in_process, in_child;
    tavo::makeRunner(in_process)(t);
    tavo::runner<refusing_success> r(in_child);
    EXPECT_FALSE(tavo::run_isolated(r, t, {}));
    EXPECT_EQ(*in_child.log, (log_t{"start passes", "success passes OK", "error passes success broke"}));
    EXPECT_EQ(*in_child.log, *in_process.log);
}

std::string slurp(std::string const& path)
{
    // A file that cannot be opened gives an empty string, so it shows up as a failed comparison in
    // the caller.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

FILE* shared_file = nullptr;

// A parent that forked with text still buffered would have it written twice, once by each process;
// a child that did not flush would lose what the test wrote.
TEST(Isolation, BufferedOutputIsWrittenOnceByTheProcessThatWroteIt)
{
    // C stdio and iostreams keep separate buffers here, so each gets its own file and is checked
    // by itself.
    std::string const c_path = ::testing::TempDir() + "tavo_isolation_stdio",
                      cpp_path = ::testing::TempDir() + "tavo_isolation_stream";
    shared_file = std::fopen(c_path.c_str(), "w");
    ASSERT_NE(shared_file, nullptr);
    std::filebuf file;
    ASSERT_NE(file.open(cpp_path, std::ios::out | std::ios::trunc), nullptr);
    std::streambuf* const saved = std::cout.rdbuf(&file);

    // Too short to fill a buffer, so this text is still in memory when the test is started. Copied
    // into the child and flushed by both, it would appear twice in the file.
    std::fputs("parent, ", shared_file);
    std::cout << "parent, ";
    tavo::test const t(
        [] {
            std::fputs("child", shared_file);
            std::cout << "child";
        },
        "writes");
    log_t const log = isolated(t, 0);
    // The stream gets its own buffer back before the file buffer is closed, and well before that
    // local object is destroyed.
    std::cout.rdbuf(saved);
    file.close();
    std::fclose(shared_file);

    EXPECT_EQ(log, (log_t{"start writes", "success writes OK"}));
    // Parent and child share one file position, so the child's text lands after the parent's
    // although the file was not opened for appending.
    EXPECT_EQ(slurp(c_path), "parent, child");
    EXPECT_EQ(slurp(cpp_path), "parent, child");
    std::remove(c_path.c_str());
    std::remove(cpp_path.c_str());
}

// From here on this process may start no other. As root it drops to nobody first, whom the limit
// binds. For a death test's child: it ends with 3 or 4 where it cannot.
void allow_no_processes()
{
    if (geteuid() == 0 && setuid(65534) != 0)
        std::_Exit(3);
    rlimit const none{0, 0};
    if (setrlimit(RLIMIT_NPROC, &none) != 0)
        std::_Exit(4);
}

TEST(IsolationDeathTest, AForkThatFailsIsAnError)
{
    auto const without_processes = [] {
        allow_no_processes();
        log_t const log = isolated(tavo::test([] {}, "t"), 0);
        std::fprintf(stderr, "%s|%s\n", log.at(0).c_str(), log.at(1).c_str());
        std::_Exit(0);
    };
    EXPECT_EXIT(without_processes(), ::testing::ExitedWithCode(0),
                "^start t\\|error t could not start a process for the test: " + std::string(std::strerror(EAGAIN)));
}

TEST(Isolation, TimeoutsAreToldAsGiven)
{
    struct timeout_case {
        double seconds;
        char const* text;
    };
    // The text has no padding zeros: 2 gives "2 s" and 0.25 gives "0.25 s". Only the first entry
    // names its type, and it must, since the list's type is deduced from it.
    for (timeout_case const& c : {timeout_case{2, "2 s"},
                                  {0.5, "0.5 s"},
                                  {0.3, "0.3 s"},
                                  {10, "10 s"},
                                  {0.25, "0.25 s"},
                                  {1.5, "1.5 s"},
                                  {120, "120 s"},
                                  {0.001, "0.001 s"}})
        EXPECT_EQ(tavo::detail::timeout_text(c.seconds), c.text) << c.seconds;
}

// Only a whole outcome counts: a child that died halfway through sending it sent none.
TEST(Isolation, TheOutcomeReadsBackExactlyAndOnlyWhole)
{
    using tavo::detail::outcome_kind;
    using tavo::detail::test_outcome;
    auto const made = [](outcome_kind kind, std::string text, bool null, std::size_t total = 0) {
        test_outcome o;
        o.kind = kind;
        o.text = std::move(text);
        o.null_text = null;
        o.failures_total = total;
        return o;
    };
    test_outcome outcomes[] = {
        made(outcome_kind::success, "OK", false),
        made(outcome_kind::failure, "", false, 3),
        made(outcome_kind::failure, "", false, 0),
        made(outcome_kind::error, "", true),
        made(outcome_kind::error, std::string(70000, '\xff'), false, 1),
        made(outcome_kind::skipped, "no network", false),
    };
    // Every part of a failure travels, texts that hold the wire's own bytes included.
    tavo::detail::failure values =
        tavo::detail::failure::of_values("TAVO_CHECK_EQUAL(f(\"): \"), x)", "1 vs 2", "dir/file.cpp", 12345);
    values.sections = {"reads rows", std::string("a\0b", 3)};
    values.context = {"i = 4", "name = \"x | y\""};
    outcomes[1].failures.push_back(values);
    outcomes[1].failures.push_back(tavo::detail::failure::of_condition("TAVO_EXPECT", "x < 3", "f.cpp", -1));
    outcomes[4].failures.push_back(tavo::detail::failure::of_message("TAVO_FAIL", "step one: missing", "g.cpp", 7));
    unsigned long long const counts[] = {0, 1, 0xffffffffULL, 0x100000000ULL, ~0ULL};
    std::size_t k = 0;
    for (test_outcome const& o : outcomes) {
        unsigned long long const checks = counts[k++ % 5];
        std::string const sent = tavo::detail::encoded(o, checks);
        test_outcome got;
        unsigned long long got_checks = 7;
        ASSERT_TRUE(tavo::detail::decoded(sent, got, got_checks)) << o.text;
        EXPECT_EQ(got.kind, o.kind);
        EXPECT_EQ(got.null_text, o.null_text);
        EXPECT_EQ(got.text, o.text);
        EXPECT_EQ(got.failures_total, o.failures_total);
        ASSERT_EQ(got.failures.size(), o.failures.size());
        for (std::size_t i = 0; i < o.failures.size(); ++i) {
            tavo::detail::failure const &a = got.failures[i], &b = o.failures[i];
            EXPECT_EQ(a.shape, b.shape);
            EXPECT_EQ(a.macro, b.macro);
            EXPECT_EQ(a.expression, b.expression);
            EXPECT_EQ(a.expanded, b.expanded);
            EXPECT_EQ(a.message, b.message);
            EXPECT_EQ(a.file, b.file);
            EXPECT_EQ(a.line, b.line);
            EXPECT_TRUE(a.sections == b.sections);
            EXPECT_TRUE(a.context == b.context);
        }
        EXPECT_EQ(got_checks, checks);
        for (std::size_t cut = 0; cut < sent.size(); cut += 1 + sent.size() / 200)
            EXPECT_FALSE(tavo::detail::decoded(sent.substr(0, cut), got, got_checks)) << cut;
        EXPECT_FALSE(tavo::detail::decoded(sent + 'x', got, got_checks));
        std::string other_kind = sent;
        other_kind[0] = 'x';
        EXPECT_FALSE(tavo::detail::decoded(other_kind, got, got_checks));
    }
}

// A worker's frames read back whole and in order, wait while one is cut short, and a byte a test
// wrote into the pipe, or any byte of a frame changed, never reads as a message.
TEST(Isolation, AWorkersFramesReadBackAndStrayBytesDoNot)
{
    using tavo::detail::frame_read;
    using tavo::detail::worker_tag;
    struct sent {
        worker_tag tag;
        std::uint32_t test;
        std::string body;
    };
    sent const messages[] = {
        {worker_tag::started, 0, std::string(20, '\0')},
        {worker_tag::outcome, 7, std::string(70000, '\xff')},
        {worker_tag::outside, tavo::detail::no_test, "a check"},
        {worker_tag::ending, tavo::detail::no_test, ""},
    };
    std::string wire;
    for (sent const& m : messages)
        tavo::detail::put_message(wire, m.tag, m.test, m.body);
    std::size_t at = 0;
    for (sent const& m : messages) {
        std::uint32_t test = 0;
        std::string got;
        ASSERT_EQ(tavo::detail::get_message(wire, at, test, got), frame_read::whole);
        EXPECT_EQ(test, m.test);
        EXPECT_EQ(got, static_cast<char>(m.tag) + m.body);
    }
    EXPECT_EQ(at, wire.size());

    std::string one;
    tavo::detail::put_message(one, worker_tag::started, 3, "abcdefgh");
    auto const read_of = [](std::string const& in) {
        std::size_t at = 0;
        std::uint32_t test = 0;
        std::string got;
        return tavo::detail::get_message(in, at, test, got);
    };
    for (std::size_t cut = 0; cut < one.size(); ++cut)
        EXPECT_EQ(read_of(one.substr(0, cut)), frame_read::partial) << cut;
    for (std::size_t k = 0; k < one.size(); ++k)
        for (unsigned char flip : {0x01, 0x80, 0xff}) {
            std::string changed = one;
            changed[k] = static_cast<char>(static_cast<unsigned char>(changed[k]) ^ flip);
            EXPECT_NE(read_of(changed), frame_read::whole) << k << " " << int(flip);
        }
    for (std::string const& stray : {std::string("l"), std::string("log line\n"), std::string(4, '\0')})
        EXPECT_EQ(read_of(stray + one), frame_read::corrupt) << stray;
    std::string unknown_tag;
    tavo::detail::put_message(unknown_tag, static_cast<worker_tag>('Q'), 3, "");
    EXPECT_EQ(read_of(unknown_tag), frame_read::corrupt);
}

// --- through the command line ------------------------------------------------------------------

using outcome = main_outcome;

outcome run_main(std::vector<std::string> args, tavo::suite const& s)
{
    return run_main_of(std::move(args), s, "Isolated");
}

// The cases, less the one that signals the gtest process, which only the first test is ready for.
tavo::suite suite_of(bool same_in_process_only)
{
    tavo::suite s;
    for (isolated_case const& c : cases)
        if ((c.same_in_process || !same_in_process_only) && std::strcmp(c.name, "interrupts") != 0)
            s.emplace_back(c.body, c.name);
    return s;
}

TEST(Isolation, TheSuiteGoesOnAfterEveryEnding)
{
    // The first test closed its pipe, so the grandchild case needs a fresh one here.
    ASSERT_EQ(pipe(release), 0);
    // The one-second limit from the command line applies to the whole suite and the timeouts in
    // the table are not used, hence "timed out after 1 s" for both hanging tests.
    outcome const o = run_main({"--isolate", "--timeout", "1", "--reporter", "plain"}, suite_of(false));
    close(release[0]);
    close(release[1]);
    EXPECT_EQ(o.status, 1);
    std::string const site = '\n' + here + ':';
    // The passing test leaves no line of its own. The 14 tests add up as 1 passed, 3 failed and 10
    // errors; the 3 checks are one in fails and two in fails_softly, brought back from their
    // children.
    EXPECT_EQ(o.out, site + std::to_string(check_line) + ": failure: fails: TAVO_CHECK_EQUAL(1, 2): 1 vs 2\n" +
                         "\nerror: errs: boom\n" + site + std::to_string(soft_line) +
                         ": failure: fails softly: TAVO_EXPECT_EQUAL(1, 2): 1 vs 2 | line " +
                         std::to_string(soft_line + 1) + ": TAVO_EXPECT_EQUAL(3, 4): 3 vs 4\n" +
                         "\n:-7: failure: odd fields: first\\nsecond\n" + "\nerror: null error: (null)\n" +
                         "\nerror: long error: " + std::string(300000, 'x') + "\n" +
                         "\nerror: aborts: crashed: SIGABRT\n"
                         "\nerror: segfaults: crashed: SIGSEGV\n"
                         "\nerror: exits 3: exited with status 3\n"
                         "\nerror: exits 0: exited with status 0\n"
                         "\nerror: hangs: timed out after 1 s\n"
                         "\nerror: hangs without its pipe: timed out after 1 s\n"
                         "\nerror: leaves a grandchild: crashed: SIGSEGV\n"
                         "\n1 passed, 3 failed, 10 errors, 0 skipped, 3 checks\n");
    EXPECT_FALSE(has_children());
}

int const crash_line = __LINE__ + 5; // the inner section
void crashes_in_a_section()
{
    TAVO_SECTION("reads rows")
    {
        TAVO_SECTION("row <2>") { std::raise(SIGSEGV); }
    }
}

// A test whose process ends inside a section is told with where it was, whichever way it ran: the
// section's path and site, the bytes a report would have to escape written as '?', so the record
// that the crash guard completes in process reads the same.
TEST(Isolation, ACrashNamesTheSectionItWasIn)
{
    std::string const where = " (in section 'reads rows / row ?2?' at " + here + ':' + std::to_string(crash_line) + ")";
    tavo::test const t(&crashes_in_a_section, "crashes");
    EXPECT_EQ(isolated(t, 0), (log_t{"start crashes", "error crashes crashed: SIGSEGV" + where}));
    tavo::suite const s(1, t);
    std::string const record = "\nerror: crashes: crashed: SIGSEGV" + where + "\n";
    for (std::vector<std::string> const& how :
         {std::vector<std::string>{}, {"--isolate"}, {"--jobs", "2"}, {"--timeout", "30"}}) {
        std::vector<std::string> args = how;
        args.insert(args.end(), {"--reporter", "plain"});
        outcome const o = run_main(args, s);
        EXPECT_EQ(o.status, 1);
        EXPECT_NE(o.out.find(record), std::string::npos) << (how.empty() ? "" : how[0]) << o.out;
    }
    // In process, under the crash guard.
    std::string const file = ::testing::TempDir() + "tavo_crash_site.txt";
    std::remove(file.c_str());
    EXPECT_EXIT(run_main({"--in-process", "--reporter", "plain:" + file}, s), ::testing::KilledBySignal(SIGSEGV), "");
    std::ifstream in(file);
    std::stringstream written;
    written << in.rdbuf();
    EXPECT_NE(written.str().find(record), std::string::npos) << written.str();
    // Catch2's XML puts the fatal condition inside the sections it happened in.
    outcome const xml = run_main({"--reporter", "xml"}, s);
    EXPECT_NE(xml.out.find("      <Section name=\"reads rows\">\n        <Section name=\"row &lt;2&gt;\">\n"
                           "          <FatalErrorCondition>\ncrashed: SIGSEGV" +
                           tavo::detail::xml_escaped(where) + "\n          </FatalErrorCondition>\n"),
              std::string::npos)
        << xml.out;
}

// Tests that each leave their name in a file, one of them crashing, one exiting and, when asked,
// one hanging: under several workers a worker is handed several quick tests at once.
std::string ran_file;
bool hang_in_range = false;

template <int N>
void leaves_its_name()
{
    std::string const line = 't' + std::to_string(N) + '\n';
    std::FILE* const f = std::fopen(ran_file.c_str(), "a");
    if (f == nullptr)
        std::abort();
    std::fputs(line.c_str(), f);
    std::fclose(f);
    if (N == 12)
        std::raise(SIGSEGV);
    if (N == 25)
        _exit(3);
    if (N == 30 && hang_in_range)
        for (;;)
            pause();
}

template <int... N>
tavo::suite name_leavers(std::integer_sequence<int, N...>)
{
    tavo::suite s;
    (s.emplace_back(&leaves_its_name<N>, "t" + std::to_string(N)), ...);
    return s;
}

// A test that ends its worker in the middle of the tests the worker was handed is that test's
// error alone; every other test runs once, on the worker that replaces it, and is told once.
TEST(Isolation, AnEndInTheMiddleOfAWorkersTestsIsThatTestsAlone)
{
    ran_file = ::testing::TempDir() + "tavo_ran_in_range.txt";
    tavo::suite const s = name_leavers(std::make_integer_sequence<int, 40>{});
    for (bool const hang : {false, true}) {
        std::remove(ran_file.c_str());
        hang_in_range = hang;
        std::vector<std::string> args = {"--jobs", hang ? "3" : "2", "--reporter", "plain"};
        if (hang)
            args.insert(args.end(), {"--timeout", "1"});
        outcome const o = run_main(args, s);
        EXPECT_EQ(o.status, 1);
        std::string const want = std::string("\nerror: t12: crashed: SIGSEGV\n") +
                                 "\nerror: t25: exited with status 3\n" +
                                 (hang ? "\nerror: t30: timed out after 1 s\n" : "") + "\n" + (hang ? "37" : "38") +
                                 " passed, 0 failed, " + (hang ? "3" : "2") + " errors, 0 skipped, 0 checks\n";
        EXPECT_EQ(o.out, want) << hang;
        std::ifstream in(ran_file);
        std::vector<int> times(40, 0);
        std::string line;
        while (std::getline(in, line))
            ++times.at(static_cast<std::size_t>(std::stoi(line.substr(1))));
        for (int n = 0; n < 40; ++n)
            EXPECT_EQ(times[static_cast<std::size_t>(n)], 1) << 't' << n << (hang ? " with a hang" : "");
        EXPECT_FALSE(has_children());
    }
    hang_in_range = false;
    std::remove(ran_file.c_str());
}

void fails_in_sections()
{
    TAVO_SECTION("outer")
    {
        TAVO_SECTION("in <ner>") { TAVO_EXPECT_EQUAL(1, 2); }
    }
}

// A test run in a child sends its failures part by part but not its section events: Catch2's XML
// puts each failure inside the sections it names, and never inside those of a test run here before.
TEST(Isolation, CatchXmlPutsAChildsFailureInsideItsSections)
{
    std::ostringstream out;
    tavo::catch_xml_listener lis(out);
    tavo::runner<tavo::catch_xml_listener> r(lis);
    tavo::suite const s = {tavo::test(&fails_in_sections, "sections"), tavo::test([] {}, "passes")};
    r.begin(s, "S");
    r(tavo::test(
        [] {
            TAVO_SECTION("left behind") { TAVO_EXPECT(true); }
        },
        "here"));
    tavo::run_isolated(r, s[0], {});
    tavo::run_isolated(r, s[1], {});
    r.end(s, "S");
    std::string const text = out.str();
    EXPECT_NE(text.find("    <TestCase name=\"sections\">\n      <Section name=\"outer\">\n        <Section "
                        "name=\"in &lt;ner&gt;\">\n          <Expression success=\"false\" type=\"TAVO_EXPECT_EQUAL\""),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("    <TestCase name=\"passes\">\n      <OverallResult success=\"true\"/>\n"), std::string::npos)
        << text;
}

// JUnit's and TeamCity's times differ from run to run, and TeamCity's flows name the worker that
// ran each test, which in process is none.
std::string without_times(std::string text)
{
    for (char const* attribute : {" time=\"", " timestamp=\""})
        for (std::string::size_type at = 0; (at = text.find(attribute, at)) != std::string::npos;)
            text.erase(at, text.find('"', at + std::strlen(attribute)) + 1 - at);
    for (char const* attribute : {" duration='", " flowId='"})
        for (std::string::size_type at = 0; (at = text.find(attribute, at)) != std::string::npos;)
            text.erase(at, text.find('\'', at + std::strlen(attribute)) + 1 - at);
    // GoogleTest's JSON: "time": "0.01s", "timestamp": "...".
    for (char const* key : {R"("time": ")", R"("timestamp": ")"})
        for (std::string::size_type at = 0; (at = text.find(key, at)) != std::string::npos;)
            text.erase(at, text.find('"', at + std::strlen(key)) + 1 - at);
    // GoogleTest's console report: "(12 ms)", "(12 ms total)".
    for (std::string::size_type at = 0; (at = text.find(" ms", at)) != std::string::npos; ++at) {
        std::string::size_type digits = at;
        while (digits > 0 && text[digits - 1] >= '0' && text[digits - 1] <= '9')
            --digits;
        if (digits < at && digits > 0 && text[digits - 1] == '(') {
            text.erase(digits, at - digits);
            at = digits;
        }
    }
    return text;
}

// Every reporter of the catalog reads a run in children as it reads the same run in process.
TEST(Isolation, EveryReporterWorksUnchanged)
{
    std::vector<std::vector<std::string>> reporters = {{}, {"--reporter", "plain", "--verbose"}};
    for (tavo::detail::reporter_kind const& kind : tavo::detail::reporter_catalog)
        if (kind.make != nullptr) // a kind that only lists runs nothing
            reporters.push_back({"--reporter", kind.name});
    for (std::vector<std::string> reporter : reporters) {
        outcome const in_process = run_main(reporter, suite_of(true));
        reporter.emplace_back("--isolate");
        outcome const in_children = run_main(reporter, suite_of(true));
        EXPECT_EQ(in_children.status, 1);
        EXPECT_EQ(in_children.status, in_process.status);
        EXPECT_NE(in_children.out.find("boom"), std::string::npos) << reporter[0];
        EXPECT_EQ(without_times(in_children.out), without_times(in_process.out)) << reporter[0];
    }
}

} // namespace

// --- checks that the code ends the process ---------------------------------------------------

TEST(DeathChecks, PassWhenTheStatementEndsTheProcessAsSaid)
{
    int calls_here = 0;
    TAVO_CHECK_EXITS(std::exit(3), 3);
    TAVO_CHECK_EXITS(::_exit(0), 0);
    TAVO_CHECK_EXITS(++calls_here; std::exit(calls_here), 1); // the child's copy counts, not ours
    TAVO_CHECK_CRASHES(std::abort(), SIGABRT);
    TAVO_CHECK_CRASHES(std::raise(SIGSEGV), SIGSEGV);
    EXPECT_EQ(calls_here, 0);
    // With a pattern: a part of standard error matches it, anywhere, across lines.
    TAVO_CHECK_EXITS(
        {
            std::fputs("reading\nbad input: 'x'\n", stderr);
            std::exit(3);
        },
        3, "bad input: '.'");
    TAVO_CHECK_CRASHES(
        {
            std::fputs("contract violated\n", stderr);
            std::abort();
        },
        SIGABRT, std::string("^contract"));
    TAVO_CHECK_DEATH(
        {
            std::fputs("contract violated: i < n\n", stderr);
            std::abort();
        },
        "violated: i < n");
    TAVO_CHECK_DEATH(
        {
            std::fputs("no memory", stderr);
            std::exit(2);
        },
        "memory$");
    TAVO_CHECK_DEATH(std::raise(SIGSEGV), "");
}

TEST(DeathChecks, SayWhatHappenedInsteadAndWhatTheChildWroteLast)
{
    struct death_case {
        std::string reason;
        std::function<void()> check;
    };
    death_case const cases[] = {
        {"TAVO_CHECK_EXITS(static_cast<void>(0), 0): returned, not exited with status 0",
         [] { TAVO_CHECK_EXITS(static_cast<void>(0), 0); }},
        {"TAVO_CHECK_EXITS(std::exit(2), 0): exited with status 2, not exited with status 0",
         [] { TAVO_CHECK_EXITS(std::exit(2), 0); }},
        {"TAVO_CHECK_EXITS(throw std::runtime_error(\"x\"), 1): threw std::runtime_error(\"x\"), not exited with "
         "status 1",
         [] { TAVO_CHECK_EXITS(throw std::runtime_error("x"), 1); }},
        {"TAVO_CHECK_EXITS(TAVO_CHECK(1 == 2), 0): threw a failed check: 1 == 2, not exited with status 0",
         [] { TAVO_CHECK_EXITS(TAVO_CHECK(1 == 2), 0); }},
        {"TAVO_CHECK_CRASHES(std::exit(0), SIGABRT): exited with status 0, not crashed: SIGABRT",
         [] { TAVO_CHECK_CRASHES(std::exit(0), SIGABRT); }},
        {"TAVO_CHECK_CRASHES(std::abort(), SIGSEGV): crashed: SIGABRT, not crashed: SIGSEGV",
         [] { TAVO_CHECK_CRASHES(std::abort(), SIGSEGV); }},
        {"TAVO_CHECK_EXITS(std::exit(3), 3, \"bad\"): exited with status 3, but standard error holds no match of "
         "\"bad\"",
         [] { TAVO_CHECK_EXITS(std::exit(3), 3, "bad"); }},
        {"TAVO_CHECK_CRASHES({ std::fputs(\"ok\\n\", stderr); std::abort(); }, SIGABRT, \"bad\"): crashed: SIGABRT, "
         "but standard error holds no match of \"bad\" | standard error: ok",
         [] {
             TAVO_CHECK_CRASHES(
                 {
                     std::fputs("ok\n", stderr);
                     std::abort();
                 },
                 SIGABRT, "bad");
         }},
        {"TAVO_CHECK_CRASHES({ std::fputs(\"bad\\n\", stderr); std::exit(0); }, SIGABRT, \"bad\"): exited with status "
         "0, "
         "not crashed: SIGABRT | standard error: bad",
         [] {
             TAVO_CHECK_CRASHES(
                 {
                     std::fputs("bad\n", stderr);
                     std::exit(0);
                 },
                 SIGABRT, "bad");
         }},
        {"TAVO_CHECK_DEATH(std::exit(0), \"\"): exited with status 0, not a crash or an exit with a status other than "
         "0",
         [] { TAVO_CHECK_DEATH(std::exit(0), ""); }},
        {"TAVO_CHECK_DEATH(static_cast<void>(0), \"\"): returned, not a crash or an exit with a status other than 0",
         [] { TAVO_CHECK_DEATH(static_cast<void>(0), ""); }},
        {"TAVO_CHECK_DEATH(throw 1, \"\"): threw int, not a crash or an exit with a status other than 0",
         [] { TAVO_CHECK_DEATH(throw 1, ""); }},
        {"TAVO_CHECK_DEATH(std::abort(), \"contract\"): crashed: SIGABRT, but standard error holds no match of "
         "\"contract\"",
         [] { TAVO_CHECK_DEATH(std::abort(), "contract"); }},
        // Only the last lines, on one line.
        {"TAVO_CHECK_EXITS({ for (int i = 0; i < 9; ++i) std::fprintf(stderr, \"line %d\\n\", i); std::abort(); }, 0): "
         "crashed: SIGABRT, not exited with status 0 | standard error: line 4\\nline 5\\nline 6\\nline 7\\nline 8",
         [] {
             TAVO_CHECK_EXITS(
                 {
                     for (int i = 0; i < 9; ++i)
                         std::fprintf(stderr, "line %d\n", i);
                     std::abort();
                 },
                 0);
         }},
    };
    for (death_case const& c : cases)
        EXPECT_EQ(failure_of(c.check).reason, c.reason);

    // No process for the statement: the check fails with the system's reason.
    auto const without_processes = [] {
        allow_no_processes();
        std::fprintf(stderr, "%s\n", failure_of([] { TAVO_CHECK_EXITS(std::exit(0), 0); }).reason.c_str());
        std::_Exit(0);
    };
    EXPECT_EXIT(without_processes(), ::testing::ExitedWithCode(0),
                "^TAVO_CHECK_EXITS\\(std::exit\\(0\\), 0\\): could not start a process for it: " +
                    std::string(std::strerror(EAGAIN)) + "\n$");

    // The soft twins record and go on.
    tavo::detail::failed_checks::clear();
    TAVO_EXPECT_EXITS(std::exit(1), 0);
    TAVO_EXPECT_CRASHES(std::exit(0), SIGSEGV);
    TAVO_EXPECT_DEATH(std::exit(0), "");
    EXPECT_EQ(tavo::detail::failed_checks::count(), 3u);
    tavo::detail::failed_checks::clear();
}

namespace {

// Checks that fail in a death check's statement, each on a line of its own, as the records name it.
int const death_line = __LINE__ + 1;
void soft_then_exits() { TAVO_CHECK_EXITS(TAVO_EXPECT(1 == 2); std::exit(3), 3); }
void soft_then_crashes() { TAVO_CHECK_CRASHES(TAVO_EXPECT_EQUAL(1, 2); std::abort(), SIGABRT); }
void two_soft() { TAVO_CHECK_EXITS(TAVO_EXPECT(1 == 2); TAVO_EXPECT_EQUAL(3, 4); std::exit(0), 0); }
void soft_with_context()
{
    TAVO_INFO("outside " << 1);
    TAVO_CHECK_EXITS(TAVO_INFO("inside " << 2); TAVO_EXPECT(1 == 2); std::exit(0), 0);
}
void no_failure() { TAVO_CHECK_EXITS(TAVO_EXPECT(1 == 1); std::exit(0), 0); }
void hard_in_statement() { TAVO_CHECK_EXITS(TAVO_CHECK(1 == 2), 0); }
void soft_then_hard() { TAVO_CHECK_EXITS(TAVO_EXPECT(5 == 6); TAVO_CHECK(1 == 2), 0); }
void soft_then_wrong_status() { TAVO_CHECK_EXITS(TAVO_EXPECT(1 == 2); std::exit(2), 3); }
void soft_before_and_inside()
{
    TAVO_EXPECT(7 == 8);
    TAVO_CHECK_EXITS(TAVO_EXPECT(1 == 2); std::exit(0), 0);
}
void swallows_a_failure()
try {
    TAVO_CHECK(1 == 2);
} catch (tavo::test_failure const&) {
}
void soft_then_hard_swallowed() { TAVO_CHECK_EXITS(swallows_a_failure(); std::exit(0), 0); }
// More than a pipe holds, each failure long: the parent reads while the child still fails.
void many_soft()
{
    TAVO_CHECK_EXITS(for (int i = 0; i < 2000; ++i) TAVO_EXPECT_EQUAL(std::string(40, 'x'), "y"); std::exit(0), 0);
}

std::string at(int offset) { return here + ':' + std::to_string(death_line + offset); }
std::string line_of(int offset) { return "line " + std::to_string(death_line + offset) + ": "; }

std::string many_soft_record()
{
    std::string const one = R"(TAVO_EXPECT_EQUAL(std::string(40, 'x'), "y"): ")" + std::string(40, 'x') + R"(" vs "y")";
    std::string r = at(26) + ' ' + one;
    for (std::size_t i = 1; i < tavo::detail::failed_checks::kept_max; ++i)
        r += " | " + line_of(26) + one;
    return r + " | and " + std::to_string(2000 - tavo::detail::failed_checks::kept_max) + " more failed checks";
}

} // namespace

TEST(DeathChecks, ChecksThatFailInTheStatementFailTheTestAsIfTheyFailedHere)
{
    struct soft_case {
        char const* name;
        void (*body)();
        std::string record;
    };
    soft_case const cases[] = {
        {"soft then exits", &soft_then_exits, "failure soft then exits " + at(0) + " TAVO_EXPECT(1 == 2): 1 == 2"},
        {"soft then crashes", &soft_then_crashes,
         "failure soft then crashes " + at(1) + " TAVO_EXPECT_EQUAL(1, 2): 1 vs 2"},
        {"two soft", &two_soft,
         "failure two soft " + at(2) + " TAVO_EXPECT(1 == 2): 1 == 2 | " + line_of(2) +
             "TAVO_EXPECT_EQUAL(3, 4): 3 vs 4"},
        {"soft with context", &soft_with_context,
         "failure soft with context " + at(6) + " TAVO_EXPECT(1 == 2): 1 == 2 | with: outside 1, inside 2"},
        {"no failure", &no_failure, "success no failure OK"},
        {"hard in statement", &hard_in_statement,
         "failure hard in statement " + at(9) +
             " TAVO_CHECK_EXITS(TAVO_CHECK(1 == 2), 0): threw a failed check: 1 == 2, not exited with status 0"},
        {"soft then hard", &soft_then_hard,
         "failure soft then hard " + at(10) + " TAVO_EXPECT(5 == 6): 5 == 6 | " + line_of(10) +
             "TAVO_CHECK_EXITS(TAVO_EXPECT(5 == 6); TAVO_CHECK(1 == 2), 0): threw a failed check: 1 == 2, not exited "
             "with status 0"},
        {"soft then wrong status", &soft_then_wrong_status,
         "failure soft then wrong status " + at(11) + " TAVO_EXPECT(1 == 2): 1 == 2 | " + line_of(11) +
             "TAVO_CHECK_EXITS(TAVO_EXPECT(1 == 2); std::exit(2), 3): exited with status 2, not exited with status 3"},
        // The parent's failure before the death check is in the child's copy of the record too.
        {"soft before and inside", &soft_before_and_inside,
         "failure soft before and inside " + at(14) + " TAVO_EXPECT(7 == 8): 7 == 8 | " + line_of(15) +
             "TAVO_EXPECT(1 == 2): 1 == 2"},
        // A hard check's failure that the statement swallows counts, as it would here.
        {"soft then hard swallowed", &soft_then_hard_swallowed,
         "failure soft then hard swallowed " + at(19) + " 1 == 2"},
        {"many soft", &many_soft, "failure many soft " + many_soft_record()},
    };
    for (soft_case const& c : cases) {
        tavo::test const t(c.body, c.name);
        recording_listener lis;
        tavo::makeRunner(lis)(t);
        EXPECT_EQ(*lis.log, (log_t{std::string("start ") + c.name, c.record})) << c.name;
        EXPECT_FALSE(has_children()) << c.name;
    }
}

// The child sends each failure as a length and its parts; one that a crash cut short at any byte
// is dropped whole, and the whole ones before it are kept.
TEST(DeathChecks, AFailureCutShortIsDroppedWhole)
{
    using tavo::detail::failure;
    failure first = failure::of_values("TAVO_EXPECT_EQUAL(a, b)", "1 vs 2", "f.cpp", 3);
    first.sections.push_back("outer");
    first.context.push_back("i = 4");
    failure const second = failure::of_condition("TAVO_EXPECT", "x < 3", "g.cpp", 9);
    std::string frames;
    for (failure const* f : {static_cast<failure const*>(&first), &second}) {
        std::string one;
        tavo::detail::put_failure(one, *f);
        tavo::detail::put_number(frames, static_cast<std::uint32_t>(one.size()));
        frames += one;
    }
    std::string first_frame;
    tavo::detail::put_failure(first_frame, first);
    std::size_t const first_end = 4 + first_frame.size();
    for (std::size_t cut = 0; cut <= frames.size(); ++cut) {
        tavo::detail::failed_checks::clear();
        tavo::detail::failures_from_child got;
        // Fed a byte at a time, as a pipe may give them.
        for (std::size_t i = 0; i < cut; ++i) {
            got.bytes += frames[i];
            got.take_whole();
        }
        got.finish();
        recorded_failures const r = take_recorded();
        std::size_t const whole = cut == frames.size() ? 2 : cut >= first_end ? 1 : 0;
        ASSERT_EQ(r.total, whole) << cut;
        if (whole >= 1) {
            EXPECT_EQ(r.reason(0), "outer: TAVO_EXPECT_EQUAL(a, b): 1 vs 2 | with: i = 4") << cut;
            EXPECT_EQ(r.kept[0].file + ':' + std::to_string(r.kept[0].line), "f.cpp:3") << cut;
        }
        if (whole == 2) {
            EXPECT_EQ(r.reason(1) + ' ' + r.kept[1].file, "x < 3 g.cpp") << cut;
        }
    }
}
