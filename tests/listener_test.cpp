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
    std::streambuf* saved;

public:
    captured_cout() : saved(std::cout.rdbuf(buffer.rdbuf())) {}
    ~captured_cout()
    {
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
    for (int c = -128; c < 128; ++c) {
        char const in = static_cast<char>(c);
        EXPECT_EQ(f(in), in == ' ' ? '_' : in) << c;
    }
}

TEST(EclipseListener, LeavesStreamFormatAlone)
{
    captured_cout out;
    std::cout << std::hex;
    tavo::ide_listener lis;
    tavo::suite const s(17, tavo::test(&passes, "t"));
    lis.begin(s, "S");
    lis.failure(s[0], tavo::test_failure("r", "f", 26));
    std::cout << std::dec;
    // The stream's own insertion is used, so the caller's settings show; nothing is reset.
    EXPECT_EQ(out.text(), "\n#beginning S 11\n\n#failure t f:1a r\n");
}

TEST(OstreamListener, WritesToTheGivenStream)
{
    std::ostringstream os;
    tavo::ostream_listener lis(os);
    tavo::suite s;
    s.push_back(tavo::test(&passes, "ok test"));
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
