// Whatever state one test leaves on std::cout, every listener's later records stay exact.
#include <chrono>
#include <functional>
#include <iomanip>
#include <iostream>
#include <locale>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include <tavo/eclipse_listener.hpp>
#include <tavo/junit_listener.hpp>
#include <tavo/ostream_listener.hpp>
#include <tavo/plain_listener.hpp>
#include <tavo/tap_listener.hpp>
#include <tavo/tavo_runner.hpp>

#include "frozen_clock.hpp"

namespace {

// Groups digits in threes, as many national locales do, without needing one installed.
struct grouping : std::numpunct<char> {
    char do_thousands_sep() const override { return ','; }
    // The character has the value 3 and is not the digit '3', as group sizes are given as char
    // values. The last size repeats, so 12345 would print as 12,345.
    std::string do_grouping() const override { return "\3"; }
};

// Set by report() to one of its own locals, so it may be used only while report() is running its
// suite.
std::stringbuf* abandoned = nullptr; // a buffer a test points std::cout at and never points back

struct leftover {
    char const* name;
    std::function<void()> leave;
};

// The first entry must go on changing nothing, since its report is the one that the others are
// compared with.
leftover const leftovers[] = {
    {"nothing", [] {}},
    {"hex and showbase", [] { std::cout << std::hex << std::showbase << std::uppercase; }},
    {"showpos", [] { std::cout << std::showpos; }},
    {"grouping locale", [] { std::cout.imbue(std::locale(std::cout.getloc(), new grouping)); }},
    {"pending width and fill", [] { std::cout << std::setfill('*') << std::setw(30); }},
    {"left and width", [] { std::cout << std::left << std::setw(12); }},
    {"scientific precision", [] { std::cout << std::scientific << std::setprecision(2); }},
    {"null text inserted (badbit)", [] { std::cout << static_cast<char const*>(nullptr); }},
    {"failbit and eofbit", [] { std::cout.setstate(std::ios::failbit | std::ios::eofbit); }},
    {"exception mask", [] { std::cout.exceptions(std::ios::badbit | std::ios::failbit); }},
    {"buffer swapped and not restored", [] { std::cout.rdbuf(abandoned); }},
    {"null buffer", [] { std::cout.rdbuf(nullptr); }},
};

// Puts std::cout back as it was, whatever the leftover did.
class cout_state {
    // Has no buffer of its own and serves only to hold the formatting copied from std::cout.
    std::ios state{nullptr};
    std::streambuf* buf = std::cout.rdbuf();
    std::ios::iostate exceptions = std::cout.exceptions();

public:
    // copyfmt takes the flags, fill, precision and locale but neither the buffer nor the error
    // bits, so the destructor deals with those separately.
    cout_state() { state.copyfmt(std::cout); }
    cout_state(cout_state const&) = delete;
    cout_state& operator=(cout_state const&) = delete;
    ~cout_state()
    {
        // Comes first because, with a mask left by a test, the steps below could throw out of this
        // destructor.
        std::cout.exceptions(std::ios::goodbit);
        std::cout.copyfmt(state);
        std::cout.width(0);
        std::cout.clear();
        // Follows clear() because a stream without a buffer keeps badbit when cleared; setting a
        // buffer also resets the error bits.
        std::cout.rdbuf(buf);
        // Comes last, as setting a mask throws at once if a matching error bit is still on.
        std::cout.exceptions(exceptions);
    }
};

void passes() {}
// Throws the failure directly, so its file and line are fixed. Five digits make grouping, hex or a
// sign visible in the report.
void fails_far_down() { throw tavo::test_failure("x == 1234567", "file.cpp", 12345); }

// 20 tests: the first leaves the state, the last fails on line 12345.
tavo::suite suite_leaving(std::function<void()> const& leave)
{
    tavo::suite s;
    s.push_back(tavo::test(leave, "leaves state"));
    // Runs from 1 to 18, which with the first and last tests makes the 20 that the IDE report
    // announces.
    for (int i = 1; i < 19; ++i)
        s.push_back(tavo::test(&passes, "passes " + std::to_string(i)));
    s.push_back(tavo::test(&fails_far_down, "fails"));
    return s;
}

// What `make` writes to std::cout while running the suite, captured beneath the stream.
template <class Make>
std::string report(Make make, std::function<void()> const& leave)
{
    // Both buffers are declared outside the inner block, so they outlive the time std::cout may
    // point at them.
    std::stringbuf captured, own;
    abandoned = &own;
    {
        // Must be made before the buffer is changed, to save the real one. It is destroyed after
        // the listener, so std::cout is put back only when the listener is gone.
        cout_state const restore;
        std::cout.rdbuf(&captured);
        // Made after the switch, so a listener that takes std::cout's buffer at construction gets
        // the captured one.
        auto lis = make();
        tavo::makeRunner(lis)(suite_leaving(leave), "State Suite");
    }
    return captured.str();
}

struct listener_kind {
    char const* name;
    std::function<std::string(std::function<void()> const&)> run;
};

// The IDE listener has to stay first, as a test below picks it by index. The frozen clock keeps
// times from differing between two runs.
listener_kind const kinds[] = {
    {"ide", [](auto const& leave) { return report([] { return tavo::eclipse_listener(); }, leave); }},
    {"ostream", [](auto const& leave) { return report([] { return tavo::ostream_listener(); }, leave); }},
    {"plain",
     [](auto const& leave) {
         return report([] { return tavo::basic_plain_listener<frozen_clock>(std::cout, {true, true}); }, leave);
     }},
    {"tap", [](auto const& leave) { return report([] { return tavo::tap_listener(); }, leave); }},
    {"junit",
     [](auto const& leave) { return report([] { return tavo::basic_junit_listener<frozen_clock>(); }, leave); }},
};

TEST(StreamState, NoLeftoverChangesAnyListenersRecords)
{
    for (listener_kind const& kind : kinds) {
        std::string const clean = kind.run(leftovers[0].leave);
        // The plain figures, where a leftover would show.
        EXPECT_NE(clean.find("12345"), std::string::npos) << kind.name << clean;
        // Includes the first entry again, so a listener whose report varies from run to run fails
        // under "nothing".
        for (leftover const& l : leftovers)
            EXPECT_EQ(kind.run(l.leave), clean) << kind.name << " after a test left " << l.name;
    }
}

TEST(StreamState, IdeRecordsAreExactAfterEveryLeftover)
{
    std::string const end = "\n#failure fails file.cpp:12345 x == 1234567\n\n#ending State Suite\n";
    for (leftover const& l : leftovers) {
        std::string const text = kinds[0].run(l.leave);
        EXPECT_EQ(text.rfind("\n#beginning State Suite 20\n", 0), 0u) << l.name;
        // Stops here on a short text, where the unsigned subtraction below would wrap round.
        ASSERT_GE(text.size(), end.size()) << l.name;
        EXPECT_EQ(text.substr(text.size() - end.size()), end) << l.name;
    }
}

// A test that points the standard streams at a buffer of its own, which dies as it returns: the
// runner puts theirs back, so a listener made for the next suite still writes where std::cout did.
TEST(StreamState, AListenerMadeAfterASuiteWritesWhereStdCoutDid)
{
    std::stringbuf captured;
    std::streambuf* const err = std::cerr.rdbuf();
    std::streambuf* const log = std::clog.rdbuf();
    {
        cout_state const restore;
        std::cout.rdbuf(&captured);
        tavo::suite first;
        first.push_back(tavo::test(
            [] {
                std::ostringstream gone;
                std::cout.rdbuf(gone.rdbuf());
                std::cerr.rdbuf(gone.rdbuf());
                std::clog.rdbuf(gone.rdbuf());
            },
            "swaps"));
        tavo::eclipse_listener one;
        tavo::makeRunner(one)(first, "First");
        tavo::eclipse_listener two;
        tavo::makeRunner(two)(tavo::suite(1, tavo::test(&passes, "after")), "Second");
        EXPECT_EQ(std::cerr.rdbuf(), err);
        EXPECT_EQ(std::clog.rdbuf(), log);
    }
    std::cerr.rdbuf(err);
    std::clog.rdbuf(log);
    EXPECT_EQ(captured.str(), "\n#beginning First 1\n\n#starting swaps\n\n#success swaps OK\n\n#ending First\n"
                              "\n#beginning Second 1\n\n#starting after\n\n#success after OK\n\n#ending Second\n");
}

} // namespace
