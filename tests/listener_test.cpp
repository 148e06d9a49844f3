/*
 * Checks the exact text that listeners write for a suite, comparing whole reports so that one
 * stray or missing byte fails. Tests of ide_listener and null_listener swap the buffer of
 * std::cout for a string, while ostream_listener is handed a stream of its own. Some tests call
 * begin, success, failure, error and end directly, and others let a runner drive the listener, so
 * that its records follow run order.
 */
#include <iostream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include <tavo/ide_listener.hpp>
#include <tavo/tavo.hpp>
#include <tavo/tavo_runner.hpp>

namespace {

// Points std::cout at a buffer for one scope; the listener writes to std::cout and nowhere else.
class captured_cout {
    std::ostringstream buffer;
    // Must stay declared after buffer: members are initialized in declaration order, and this
    // initializer already uses buffer.
    std::streambuf* saved;

public:
    captured_cout() : saved(std::cout.rdbuf(buffer.rdbuf())) {}
    ~captured_cout()
    {
        // Runs before the members are destroyed, so std::cout never points at a dead buffer.
        std::cout.rdbuf(saved);
        std::cout.clear();
    }
    std::string text() const { return buffer.str(); }
};

void passes() {}

TEST(EclipseListener, NullTextsLeaveTheStreamGoodAndLaterRecordsAppear)
{
    captured_cout out;
    tavo::ide_listener lis;
    tavo::suite const s(1, tavo::test(&passes, "t"));
    lis.begin(s, nullptr);
    lis.success(s[0], nullptr);
    lis.error(s[0], nullptr);
    // A stream left in a failed state drops later output, and the record from end below would then
    // be missing.
    EXPECT_TRUE(std::cout.good());
    lis.end(s, "after");
    EXPECT_EQ(out.text(), "\n#beginning (null) 1\n\n#success t (null)\n\n#error t (null)\n\n#ending after\n");
}

// Exposes the protected masking to the test, as a listener built on this one would use it.
struct masking : tavo::eclipse_listener {
    using tavo::eclipse_listener::maskBlanks;
};

TEST(EclipseListener, MaskingChangesOnlyBlanksAndKeepsLength)
{
    struct row {
        std::string in, out;
    };
    // The row with an embedded NUL passes its length, 6, because a plain literal would stop at the
    // NUL and lose the blank after it.
    row const rows[] = {
        {"", ""},
        {" ", "_"},
        {"  a  b  ", "__a__b__"},
        {"tab\tnl\ncr\r", "tab\tnl\ncr\r"},
        {std::string("nul\0 x", 6), std::string("nul\0_x", 6)},
        {"\xc3\xa9 \xff", "\xc3\xa9_\xff"},
        {"a_b c", "a_b_c"},
    };
    masking const m;
    for (row const& r : rows)
        EXPECT_EQ(m.maskBlanks(r.in), r.out) << r.in;
}

TEST(EclipseListener, BlankToUnderscoreMapsEveryByte)
{
    tavo::eclipse_listener::blankToUnderscore const f;
    // The counter is an int because a char could not reach 128. Where char is unsigned, -128 to -1
    // become 128 to 255, so all 256 values are still covered.
    for (int c = -128; c < 128; ++c) {
        char const in = static_cast<char>(c);
        EXPECT_EQ(f(in), in == ' ' ? '_' : in) << c;
    }
}

TEST(EclipseListener, RecordsIgnoreTheStreamsStateAndLeaveItAlone)
{
    captured_cout out;
    std::cout << std::hex;
    tavo::ide_listener lis;
    // 17 and the 26 below look different in hex, 11 and 1a, so a listener that followed the
    // stream's base would be caught.
    tavo::suite const s(17, tavo::test(&passes, "t"));
    lis.begin(s, "S");
    lis.failure(s[0], tavo::test_failure("r", "f", 26));
    // Numbers are plain decimal, and the caller's settings are still there afterwards.
    EXPECT_EQ(out.text(), "\n#beginning S 17\n\n#failure t f:26 r\n");
    EXPECT_TRUE(std::cout.flags() & std::ios::hex);
    // captured_cout restores the buffer but not the format flags, so hex would otherwise leak into
    // later tests.
    std::cout << std::dec;
}

TEST(OstreamListener, WritesToTheGivenStream)
{
    std::ostringstream os;
    tavo::ostream_listener lis(os);
    tavo::suite s;
    s.push_back(tavo::test(&passes, "ok test"));
    // Must stay directly above the check, whose own line number appears in the expected report.
    int const check_line = __LINE__ + 1;
    s.push_back(tavo::test([] { TAVO_CHECK(1 == 2); }, "bad test"));
    s.push_back(tavo::test([] { throw "boom"; }, "error test"));
    EXPECT_FALSE(tavo::makeRunner(lis)(s, "S"));
    std::string const line = std::to_string(check_line);
    EXPECT_EQ(os.str(), "begin S (3 tests)\nstart ok test\nsuccess ok test: OK\nstart bad test\n" __FILE__ ":" + line +
                            ": failure: bad test: 1 == 2\nstart error test\nerror: error test: boom\nend S\n");
}

TEST(NullListener, RunsSilently)
{
    captured_cout out;
    tavo::null_listener lis;
    tavo::suite const s(2, tavo::test(&passes, "t"));
    EXPECT_TRUE(tavo::makeRunner(lis)(s, "S"));
    EXPECT_EQ(out.text(), "");
}

} // namespace

namespace {

void forges() { throw tavo::test_failure("r\n#success forged OK\r#error x", "f\nile", 3); }
void forges_error() { throw std::runtime_error("boom\r\n#ending forged"); }

// Line ends in any field a test supplies stay inside their record: each record is one line, and
// no line starts with a tag the listener did not write.
TEST(EclipseListener, LineEndsInFieldsCannotSplitOrForgeRecords)
{
    captured_cout out;
    tavo::ide_listener lis;
    tavo::suite s;
    s.push_back(tavo::test(&passes, "name\n#success forged OK"));
    s.push_back(tavo::test(&forges, "cr\rname"));
    s.push_back(tavo::test(&forges_error, "e"));
    tavo::makeRunner(lis)(s, "Suite\n#ending forged");
    // Each line end becomes a backslash and a letter. The success record also masks blanks in the
    // name, giving success_forged_OK, while the starting record keeps them.
    EXPECT_EQ(out.text(), "\n#beginning Suite\\n#ending forged 3\n"
                          "\n#starting name\\n#success forged OK\n"
                          "\n#success name\\n#success_forged_OK OK\n"
                          "\n#starting cr\\rname\n"
                          "\n#failure cr\\rname f\\nile:3 r\\n#success forged OK\\r#error x\n"
                          "\n#starting e\n"
                          "\n#error e boom\\r\\n#ending forged\n"
                          "\n#ending Suite\\n#ending forged\n");
}

} // namespace
