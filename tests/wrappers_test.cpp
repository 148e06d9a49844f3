// Every listener under every wrapper: the crash guard's, the output capture's and the run-time
// fan-out each leave the listener's report exactly as it is, whether or not the listener offers
// last words.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include <tavo/detail/capture.hpp>
#include <tavo/detail/reporters.hpp>
#include <tavo/ide_listener.hpp>
#include <tavo/junit_listener.hpp>
#include <tavo/plain_listener.hpp>
#include <tavo/tap_listener.hpp>
#include <tavo/tavo.hpp>
#include <tavo/tavo_crash_guard.hpp>
#include <tavo/tavo_runner.hpp>

#include "frozen_clock.hpp"

namespace {

// Points std::cout at a buffer while a listener is made and runs, for those that write there.
class output {
    // Must be declared before the saved pointer, whose initializer already uses this buffer.
    std::ostringstream buffer;
    std::streambuf* saved;

public:
    output() : saved(std::cout.rdbuf(buffer.rdbuf())) {}
    output(output const&) = delete;
    output& operator=(output const&) = delete;
    // Runs before the members are destroyed, so std::cout never points at a dead buffer.
    ~output() { std::cout.rdbuf(saved); }
    // The same buffer that std::cout writes to, so text() holds the report whichever way a
    // listener writes.
    std::ostream& stream() { return buffer; }
    std::string text() const { return buffer.str(); }
};

template <class Listener>
Listener make(std::ostream& o)
{
    return Listener(o);
}
// This listener takes no stream, so the argument is dropped; its text arrives through the
// redirected std::cout.
template <>
tavo::eclipse_listener make<tavo::eclipse_listener>(std::ostream&)
{
    return {};
}
template <>
tavo::null_listener make<tavo::null_listener>(std::ostream&)
{
    return {};
}

// One pass, one failed check and one exception, so a wrapper has to pass on all three kinds of
// outcome.
tavo::suite mixed()
{
    tavo::suite s;
    s.emplace_back([] {}, "passes");
    s.emplace_back([] { TAVO_CHECK(1 + 1 == 3); }, "fails");
    s.emplace_back([] { throw std::runtime_error("boom"); }, "errs");
    return s;
}

template <class Listener>
class Wrappers : public ::testing::Test {
};

using listeners = ::testing::Types<tavo::eclipse_listener, tavo::ostream_listener, tavo::ide_stream_listener,
                                   tavo::basic_plain_listener<frozen_clock>, tavo::tap_listener,
                                   tavo::basic_junit_listener<frozen_clock>, tavo::null_listener>;
struct listener_name {
    template <class>
    static std::string GetName(int i)
    {
        // The order must follow the type list above, as the index is the type's position in it. A
        // type added there needs a name here, or the index runs past the end.
        char const* const names[] = {"eclipse", "ostream", "ide_stream", "plain", "tap", "junit", "null"};
        return names[i];
    }
};
TYPED_TEST_SUITE(Wrappers, listeners, listener_name);

TYPED_TEST(Wrappers, LeaveTheReportAsTheListenerWritesIt)
{
    using L = TypeParam;
    // Each call gets its own buffer and listener, made in that order so that the redirection is in
    // place first. The text is taken before the listener is destroyed, so anything written by its
    // destructor would not be compared.
    auto const run = [](auto make_listener) {
        output out;
        auto lis = make_listener(out.stream());
        tavo::makeRunner(lis)(mixed(), "Wrapped");
        return out.text();
    };
    std::string const bare = run([](std::ostream& o) { return make<L>(o); });
    std::string const guarded = run([](std::ostream& o) { return tavo::guarded_listener<L>(make<L>(o)); });
    std::string const captured =
        run([](std::ostream& o) { return tavo::detail::capturing_listener<L>(make<L>(o), nullptr); });
    // The guard is outermost and the capture sits between it and the listener, so this tests the
    // two stacked.
    std::string const both = run([](std::ostream& o) {
        return tavo::guarded_listener<tavo::detail::capturing_listener<L>>(
            tavo::detail::capturing_listener<L>(make<L>(o), nullptr));
    });
    // The fan-out is given plain pointers, so the reporters are owned out here, where they outlive
    // the lambda that makes them and the run that uses them.
    std::vector<std::unique_ptr<tavo::detail::reporter>> owned;
    std::string const fanned = run([&owned](std::ostream& o) {
        owned.clear();
        owned.push_back(std::make_unique<tavo::detail::reporter_of<L>>(make<L>(o)));
        return tavo::detail::fan_out({owned.front().get()});
    });
    // Only the null listener may write nothing. Without this, the comparisons below would also
    // hold for a listener whose text was never caught.
    EXPECT_EQ(bare.empty(), (std::is_same<L, tavo::null_listener>::value));
    EXPECT_EQ(guarded, bare);
    EXPECT_EQ(captured, bare);
    EXPECT_EQ(both, bare);
    EXPECT_EQ(fanned, bare);
}

// The crash guard asks every listener the same way, and gets last words exactly from those that
// write them.
TEST(Wrappers, LastWordsComeFromTheListenersThatOfferThem)
{
    using tavo::detail::offers_last_words;
    static_assert(offers_last_words<tavo::eclipse_listener>::value);
    static_assert(offers_last_words<tavo::ide_stream_listener>::value);
    static_assert(offers_last_words<tavo::plain_listener>::value);
    static_assert(offers_last_words<tavo::tap_listener>::value);
    static_assert(offers_last_words<tavo::junit_listener>::value);
    static_assert(offers_last_words<tavo::detail::fan_out>::value);
    // The capture wrapper must not hide what the listener inside it offers, or the guard around it
    // would get no last words.
    static_assert(offers_last_words<tavo::detail::capturing_listener<tavo::eclipse_listener>>::value);
    static_assert(!offers_last_words<tavo::ostream_listener>::value);
    static_assert(!offers_last_words<tavo::vstudio_listener>::value);
    static_assert(!offers_last_words<tavo::null_listener>::value);

    tavo::test const t([] {}, "t");
    tavo::suite const s(1, t);
    // Made before the IDE listener begins, so what that writes to std::cout goes to the buffer and
    // not into the test's own output.
    output out;
    tavo::detail::last_words words;
    tavo::eclipse_listener ide;
    // The suite is begun first, so the words are asked for in the middle of a report, as they
    // would be in a crash.
    ide.begin(s, "S");
    tavo::detail::prepare_last_words(ide, t, words);
    EXPECT_NE(words.begin(), words.end());
    // Emptied so that the last check speaks for the second listener alone and not for words left
    // by the first.
    words.clear();
    tavo::ostream_listener plain(out.stream());
    // May be called for a listener that offers nothing, and then leaves the words empty.
    tavo::detail::prepare_last_words(plain, t, words);
    EXPECT_EQ(words.begin(), words.end());
}

// The plain report composes its last words only when a crash needs them: what they write is the
// error record and the closing count its own outcome and end would have written, counts, colour
// and escaped line ends alike.
TEST(Wrappers, PlainLastWordsReadAsTheErrorRecordAndTheEnd)
{
    for (bool const colour : {false, true}) {
        tavo::test const passes([] {}, "passes");
        tavo::test const skips([] {}, "skips");
        tavo::test const fails([] {}, "fails");
        tavo::test const crashes([] {}, "crashes\nafter a line\r end");
        tavo::suite const s{passes, skips, fails, crashes};
        // The same events up to the last test's start, then its words, or its error and the end.
        auto report = [&](bool crashed) {
            std::string const path = ::testing::TempDir() + "tavo_plain_last_words.txt";
            std::string written;
            {
                tavo::detail::fd_buffer file(path.c_str());
                file.empty();
                std::ostream stream(&file);
                tavo::basic_plain_listener<frozen_clock> plain(stream, {false, false, colour, 0});
                plain.begin(s, "S");
                plain.start(passes);
                tavo::detail::add_checks(3);
                plain.success(passes, "");
                plain.start(skips);
                tavo::detail::report_skipped(plain, skips, "later");
                plain.start(fails);
                tavo::detail::add_checks(2);
                plain.failure(fails, tavo::test_failure("1 == 2", "a.cpp", 7));
                plain.start(crashes);
                if (crashed) {
                    tavo::detail::last_words words;
                    tavo::detail::prepare_last_words(plain, crashes, words);
                    for (tavo::detail::last_words::piece const& p : words)
                        if (p.compose != nullptr)
                            p.compose(p.fd, p.context);
                        else if (p.data == nullptr)
                            tavo::detail::write_all(p.fd, "crashed: SIGSEGV", 16);
                        else
                            tavo::detail::write_all(p.fd, p.data, p.size);
                } else {
                    plain.error(crashes, "crashed: SIGSEGV");
                    plain.end(s, "S");
                }
            }
            std::ifstream in(path);
            std::stringstream text;
            text << in.rdbuf();
            std::remove(path.c_str());
            return text.str();
        };
        std::string const ended = report(false);
        EXPECT_NE(ended.find("crashes\\nafter a line\\r end: crashed: SIGSEGV\n"), std::string::npos) << ended;
        EXPECT_EQ(report(true), ended) << colour;
    }
}

} // namespace
