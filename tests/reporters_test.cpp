#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <unistd.h>

#include <tavo/azure_listener.hpp>
#include <tavo/catch_xml_listener.hpp>
#include <tavo/github_listener.hpp>
#include <tavo/gitlab_listener.hpp>
#include <tavo/junit_listener.hpp>
#include <tavo/tap_listener.hpp>
#include <tavo/tavo.hpp>
#include <tavo/tavo_checks.hpp>
#include <tavo/tavo_info.hpp>
#include <tavo/tavo_runner.hpp>
#include <tavo/tavo_section.hpp>
#include <tavo/teamcity_listener.hpp>

namespace {

void passes() {}
// The quotes must come out as \" in the TAP details and as &quot; in XML.
void fails() { throw tavo::test_failure("x == \"y\"", "dir/f.cpp", 12); }
// The tab and the newline must be written as \t and \n in TAP, and as &#9; and &#10; in XML.
void errs() { throw std::runtime_error("disk\tfull\n"); }
// A null text must not reach a stream as it is; the reports show "(null)" and count it as an
// error.
void throws_null() { throw static_cast<char const*>(nullptr); }

tavo::suite mixed_suite()
{
    tavo::suite s;
    s.push_back(tavo::test(&passes, "plain"));
    s.push_back(tavo::test(&fails, "has # and \\ in it"));
    s.push_back(tavo::test(&errs, "two\nlines"));
    s.push_back(tavo::test(&throws_null, "null"));
    return s;
}

TEST(TapListener, WritesVersionPlanResultsAndYamlDetails)
{
    std::ostringstream out;
    out << std::hex; // the numbers must stay decimal whatever the stream's settings
    tavo::tap_listener lis(out);
    EXPECT_FALSE(tavo::makeRunner(lis)(mixed_suite(), "Mixed #1"));
    // The details of a failure give file and line; those of an error have neither, as a foreign
    // exception carries no site.
    EXPECT_EQ(out.str(), "TAP version 13\n"
                         "1..4\n"
                         "# Mixed \\#1\n"
                         "\nok 1 - plain\n"
                         "\nnot ok 2 - has \\# and \\\\ in it\n"
                         "  ---\n"
                         "  message: \"x == \\\"y\\\"\"\n"
                         "  kind: failure\n"
                         "  file: \"dir/f.cpp\"\n"
                         "  line: 12\n"
                         "  ...\n"
                         "\nnot ok 3 - two\\nlines\n"
                         "  ---\n"
                         "  message: \"disk\\tfull\\n\"\n"
                         "  kind: error\n"
                         "  ...\n"
                         "\nnot ok 4 - null\n"
                         "  ---\n"
                         "  message: \"(null)\"\n"
                         "  kind: error\n"
                         "  ...\n");
}

TEST(TapListener, EmptySuiteHasAnEmptyPlanAndRerunsNumberAfresh)
{
    std::ostringstream out;
    tavo::tap_listener lis(out);
    // One runner serves all three runs, so its listener carries state from run to run. A count not
    // reset at the start would number the last result 2 instead of 1.
    tavo::runner<tavo::tap_listener> r = tavo::makeRunner(lis);
    r(tavo::suite(), "none");
    tavo::suite const one(1, tavo::test(&passes, "p"));
    r(one, "one");
    r(one, "again");
    EXPECT_EQ(out.str(), "TAP version 13\n1..0\n# none\n"
                         "TAP version 13\n1..1\n# one\n\nok 1 - p\n"
                         "TAP version 13\n1..1\n# again\n\nok 1 - p\n");
}

// Remembers what had been written each time the stream was flushed.
class flush_log : public std::stringbuf {
public:
    // Each entry is the whole text so far, not just the part added since the last flush; tests cut
    // off the previous entry to get the new part.
    std::vector<std::string> flushed;

protected:
    // Flushing an ostream ends up here. The 0 reports success; -1 would set the stream's badbit
    // and stop further output.
    int sync() override
    {
        flushed.push_back(str());
        return 0;
    }
};

TEST(TapListener, FlushesEveryResultAsSoonAsItIsKnown)
{
    flush_log buf;
    std::ostream out(&buf);
    tavo::tap_listener lis(out);
    tavo::suite s;
    s.push_back(tavo::test(&passes, "a"));
    s.push_back(tavo::test(&errs, "b"));
    tavo::makeRunner(lis)(s, "S");
    // Each expected text extends the one before, as the snapshots do.
    std::string const header = "TAP version 13\n1..2\n# S\n";
    std::string const a = header + "\nok 1 - a\n";
    std::string const b = a + "\nnot ok 2 - b\n  ---\n  message: \"disk\\tfull\\n\"\n  kind: error\n  ...\n";
    // Further flushes at the end are allowed, but the three entries indexed below must exist, so a
    // shortfall stops the test here.
    ASSERT_GE(buf.flushed.size(), 3u);
    EXPECT_EQ(buf.flushed[0], header);
    EXPECT_EQ(buf.flushed[1], a);
    EXPECT_EQ(buf.flushed[2], b);
}

// Each reading of the clock is one millisecond later than the last.
struct stepping_clock {
    using duration = std::chrono::microseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<stepping_clock>;
    // Static because now() is static, as the standard clock interface has it; every listener using
    // this clock shares the count.
    static long long ticks;
    static long long step_us;
    // Uses the count before raising it: after a reset with a step of 1000, the readings are 0,
    // 1000 and 2000 microseconds.
    static time_point now() { return time_point(duration(step_us * ticks++)); }
};
long long stepping_clock::ticks = 0;
long long stepping_clock::step_us = 1000;

using test_junit = tavo::basic_junit_listener<stepping_clock>;

TEST(JunitListener, WritesTheDocumentAtTheEndFromTheRunnersCopy)
{
    stepping_clock::ticks = 0;
    stepping_clock::step_us = 1000;
    std::ostringstream out;
    test_junit lis(out);
    tavo::runner<test_junit> r = tavo::makeRunner(lis);
    tavo::suite const s = mixed_suite();
    r.begin(s, "ignored"); // a fresh `begin` drops what an earlier run collected
    // Were this pass kept, the report would count five tests and list "plain" twice.
    r.success(s[0], "OK");
    EXPECT_FALSE(r(s, "Mixed & <Co>"));
    // The total of 0.009 is nine steps of one millisecond: one reading at begin, two for each of
    // four tests and one at the end make ten readings, with nine steps between the first and the
    // last. Each test spans one step, hence 0.001. Comparing the whole text also shows that the
    // abandoned run above wrote nothing.
    EXPECT_EQ(
        out.str(),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<testsuites name=\"Mixed &amp; &lt;Co&gt;\" tests=\"4\" failures=\"1\" errors=\"2\" time=\"0.009\">\n"
        "  <testsuite name=\"Mixed &amp; &lt;Co&gt;\" tests=\"4\" failures=\"1\" errors=\"2\" time=\"0.009\">\n"
        "    <properties>\n"
        "      <property name=\"assertions\" value=\"0\"/>\n"
        "    </properties>\n"
        "    <testcase name=\"plain\" classname=\"Mixed &amp; &lt;Co&gt;\" time=\"0.001\"/>\n"
        "    <testcase name=\"has # and \\ in it\" classname=\"Mixed &amp; &lt;Co&gt;\" time=\"0.001\">\n"
        "      <failure message=\"x == &quot;y&quot;\" type=\"failure\">dir/f.cpp:12: x == &quot;y&quot;</failure>\n"
        "    </testcase>\n"
        "    <testcase name=\"two&#10;lines\" classname=\"Mixed &amp; &lt;Co&gt;\" time=\"0.001\">\n"
        "      <error message=\"disk&#9;full&#10;\" type=\"error\">disk&#9;full&#10;</error>\n"
        "    </testcase>\n"
        "    <testcase name=\"null\" classname=\"Mixed &amp; &lt;Co&gt;\" time=\"0.001\">\n"
        "      <error message=\"(null)\" type=\"error\">(null)</error>\n"
        "    </testcase>\n"
        "  </testsuite>\n"
        "</testsuites>\n");
}

// A failure thrown by hand whose reason reads like several joined ones: it stays one failure with
// that message, whatever it looks like.
void fails_in_paths()
{
    throw tavo::test_failure(
        "outer / inner: TAVO_CHECK_EQUAL(a, b): 1 vs 2 | line 14: TAVO_CHECK(x < 3) | other.cpp:7: "
        "given up by hand | and 2 more failed checks",
        "dir/f.cpp", 12);
}

// Catch2's shape: each case whole at its outcome; a failure an Expression at its site; an error an
// Exception, a crash a FatalErrorCondition; totals of checks and cases at the end.
TEST(CatchXmlListener, WritesEachCaseAsItEndsInCatch2sShape)
{
    stepping_clock::ticks = 0;
    stepping_clock::step_us = 1000;
    std::ostringstream out;
    tavo::basic_catch_xml_listener<stepping_clock> lis(out, nullptr, true);
    tavo::runner<tavo::basic_catch_xml_listener<stepping_clock>> r = tavo::makeRunner(lis);
    tavo::suite s;
    s.push_back(tavo::test(&passes, "plain & <simple>"));
    s.push_back(tavo::test(&fails_in_paths, "paths"));
    s.push_back(tavo::test(&errs, "errs"));
    r.begin(s, "Suite \"x\"");
    for (tavo::test const& t : s)
        r(t);
    r.start(s[0]);
    tavo::detail::report_outcome(r, s[0], tavo::detail::ended_outcome("crashed: SIGSEGV"));
    r.end(s, "Suite");
    std::string const totals = "<OverallResults successes=\"0\" failures=\"3\" expectedFailures=\"0\"/>\n";
    std::string const cases = "<OverallResultsCases successes=\"1\" failures=\"3\" expectedFailures=\"0\"/>\n";
    std::string const by_hand = "outer / inner: TAVO_CHECK_EQUAL(a, b): 1 vs 2 | line 14: TAVO_CHECK(x &lt; 3) | "
                                "other.cpp:7: given up by hand | and 2 more failed checks";
    EXPECT_EQ(out.str(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Catch name=\"Suite &quot;x&quot;\">\n"
                         "  <Group name=\"Suite &quot;x&quot;\">\n"
                         "    <TestCase name=\"plain &amp; &lt;simple&gt;\">\n"
                         "      <OverallResult success=\"true\" durationInSeconds=\"0.001000\"/>\n"
                         "    </TestCase>\n"
                         "    <TestCase name=\"paths\">\n"
                         "      <Expression success=\"false\" type=\"TAVO_FAIL\" filename=\"dir/f.cpp\" line=\"12\">\n"
                         "        <Original>\n" +
                             by_hand +
                             "\n        </Original>\n"
                             "        <Expanded>\n" +
                             by_hand +
                             "\n        </Expanded>\n"
                             "      </Expression>\n"
                             "      <OverallResult success=\"false\" durationInSeconds=\"0.001000\"/>\n"
                             "    </TestCase>\n"
                             "    <TestCase name=\"errs\">\n"
                             "      <Exception>\ndisk&#9;full&#10;\n      </Exception>\n"
                             "      <OverallResult success=\"false\" durationInSeconds=\"0.001000\"/>\n"
                             "    </TestCase>\n"
                             "    <TestCase name=\"plain &amp; &lt;simple&gt;\">\n"
                             "      <FatalErrorCondition>\ncrashed: SIGSEGV\n      </FatalErrorCondition>\n"
                             "      <OverallResult success=\"false\" durationInSeconds=\"0.001000\"/>\n"
                             "    </TestCase>\n"
                             "    " +
                             totals + "    " + cases + "  </Group>\n  " + totals + "  " + cases + "</Catch>\n");
}

std::string f(char const* s) { return s; }

int const parts_line = __LINE__ + 4;
void fails_in_parts()
{
    int a = 1, b = 2, x = 3;
    TAVO_EXPECT_EQUAL(a, b);
    TAVO_INFO("row " << x);
    TAVO_EXPECT(x < 3);
    TAVO_EXPECT_EQUAL(f("): "), "x");
    TAVO_FAIL("step one: the file is missing");
}

// Each failed check from its parts: its macro, what it was given as written whatever that holds,
// the values, and the context as Info; a message is a message, never a section.
TEST(CatchXmlListener, RendersEachFailureFromItsParts)
{
    std::ostringstream out;
    tavo::catch_xml_listener lis(out);
    tavo::makeRunner(lis)(tavo::suite(1, tavo::test(&fails_in_parts, "parts")), "S");
    std::string const file = __FILE__;
    auto const at = [&](int line) {
        return "filename=\"" + file + "\" line=\"" + std::to_string(parts_line + line) + "\"";
    };
    auto const expression = [&](char const* type, int line, std::string const& original, std::string const& expanded) {
        return R"(      <Expression success="false" type=")" + std::string(type) + "\" " + at(line) +
               ">\n        <Original>\n" + original + "\n        </Original>\n        <Expanded>\n" + expanded +
               "\n        </Expanded>\n      </Expression>\n";
    };
    std::string const info = "      <Info>\nrow 3\n      </Info>\n";
    std::string const expected =
        "    <TestCase name=\"parts\">\n" + expression("TAVO_EXPECT_EQUAL", 0, "a, b", "1 vs 2") + info +
        expression("TAVO_EXPECT", 2, "x &lt; 3", "3 &lt; 3") + info +
        expression("TAVO_EXPECT_EQUAL", 3, "f(&quot;): &quot;), &quot;x&quot;", "&quot;): &quot; vs &quot;x&quot;") +
        info + expression("TAVO_FAIL", 4, "step one: the file is missing", "step one: the file is missing") +
        "      <OverallResult success=\"false\"/>\n"
        "    </TestCase>\n";
    EXPECT_NE(out.str().find(expected), std::string::npos) << out.str();
}

// The first section must stay exactly three lines below this one and the second on the line right
// after it, because the expected sites are computed from this number. Inserting even a comment
// line in between breaks the test that uses it.
int const sections_line = __LINE__ + 3;
void in_sections()
{
    TAVO_SECTION("one") { TAVO_EXPECT(1 == 2); }
    TAVO_SECTION("two") { TAVO_EXPECT(true); }
}

// With the test's section events at hand, every section each run entered, passing ones too, with
// its site and counts, and each failed check inside the one it failed in.
TEST(CatchXmlListener, ShowsEverySectionWithItsChecks)
{
    std::ostringstream out;
    tavo::catch_xml_listener lis(out);
    tavo::suite s;
    s.push_back(tavo::test(&in_sections, "sections"));
    tavo::makeRunner(lis)(s, "S");
    std::string const file = __FILE__;
    std::string const one = "filename=\"" + file + "\" line=\"" + std::to_string(sections_line) + "\"";
    std::string const two = "filename=\"" + file + "\" line=\"" + std::to_string(sections_line + 1) + "\"";
    std::string const text = out.str();
    std::string const expected = "    <TestCase name=\"sections\">\n"
                                 "      <Section name=\"one\" " +
                                 one +
                                 ">\n"
                                 "        <Expression success=\"false\" type=\"TAVO_EXPECT\" " +
                                 one +
                                 ">\n"
                                 "          <Original>\n1 == 2\n          </Original>\n"
                                 "          <Expanded>\n1 == 2\n          </Expanded>\n"
                                 "        </Expression>\n"
                                 "        <OverallResults successes=\"0\" failures=\"1\" expectedFailures=\"0\"/>\n"
                                 "      </Section>\n"
                                 "      <Section name=\"two\" " +
                                 two +
                                 ">\n"
                                 "        <OverallResults successes=\"1\" failures=\"0\" expectedFailures=\"0\"/>\n"
                                 "      </Section>\n"
                                 "      <OverallResult success=\"false\"/>\n"
                                 "    </TestCase>\n";
    EXPECT_NE(text.find(expected), std::string::npos) << text;
}

// A tool that reads the report as it streams sees each case once it has ended, not at the end.
TEST(CatchXmlListener, FlushesEachCaseAsItEnds)
{
    flush_log buf;
    std::ostream out(&buf);
    tavo::catch_xml_listener lis(out);
    tavo::suite s;
    s.push_back(tavo::test(&passes, "a"));
    s.push_back(tavo::test(&errs, "b"));
    tavo::makeRunner(lis)(s, "S");
    // An exact count, so a flush in the middle of a case would fail here too.
    ASSERT_EQ(buf.flushed.size(), 4u); // the head, each case, the totals
    // Every snapshot contains the previous one, so cutting at the previous length leaves just what
    // this case added.
    EXPECT_EQ(buf.flushed[1].substr(buf.flushed[0].size()),
              "    <TestCase name=\"a\">\n      <OverallResult success=\"true\"/>\n    </TestCase>\n");
    // With a start position of 0, rfind can match only at the very beginning, so a result of 0
    // means the text starts with this prefix.
    EXPECT_EQ(buf.flushed[2].substr(buf.flushed[1].size()).rfind("    <TestCase name=\"b\">\n      <Exception>", 0),
              0u);
    EXPECT_EQ(buf.flushed[3].substr(buf.flushed[2].size()).rfind("    <OverallResults ", 0), 0u);
}

TEST(JunitListener, TimesHaveThreeDecimals)
{
    struct row {
        long long step_us;
        char const* time;
    };
    // Times are cut, not rounded: 999 microseconds give 0.000. Longer times stay in seconds, so
    // 61000000 gives 61.000 and not a minute and a second.
    for (row const& r :
         {row{0, "0.000"}, row{999, "0.000"}, row{5000, "0.005"}, row{1234000, "1.234"}, row{61000000, "61.000"}}) {
        // The step is the duration of the test itself, as its start and its outcome are
        // neighbouring readings.
        stepping_clock::ticks = 0;
        stepping_clock::step_us = r.step_us;
        std::ostringstream out;
        test_junit lis(out);
        tavo::makeRunner(lis)(tavo::suite(1, tavo::test(&passes, "p")), "S");
        // Matching from classname on ties the time to the testcase element; the suite's own time
        // covers more steps and would differ, 0.015 against 0.005 in the third row.
        EXPECT_NE(out.str().find(std::string("classname=\"S\" time=\"") + r.time + "\"/>"), std::string::npos)
            << r.step_us << "\n"
            << out.str();
    }
}

TEST(XmlEscape, KeepsWhatXmlCarriesAndReplacesTheRest)
{
    struct row {
        std::string in, out;
    };
    // U+FFFD, the replacement character, encoded in UTF-8.
    std::string const fffd = "\xEF\xBF\xBD";
    // Replacement goes byte by byte: a malformed sequence gives one mark for each of its bytes, so
    // the cut-off \xE2\x82 gives two and the surrogate three. Well-formed sequences of two, three
    // and four bytes pass unchanged, as does \x7f, which XML 1.0 permits. The row with \x00 passes
    // its length of 3, since a plain literal would end at the NUL. In the last row the literal is
    // split because b is a hex digit and would otherwise be read as part of the escape.
    row const rows[] = {
        {"plain text", "plain text"},
        {"&<>\"'", "&amp;&lt;&gt;&quot;&apos;"},
        {"\t\n\r", "&#9;&#10;&#13;"},
        {std::string("\x01\x1f\x00", 3), fffd + fffd + fffd},
        {"\x7f", "\x7f"},
        {"\xC3\xA9 \xE2\x82\xAC \xF0\x9D\x84\x9E", "\xC3\xA9 \xE2\x82\xAC \xF0\x9D\x84\x9E"}, // é € 𝄞
        {"\x80", fffd},                                                                       // lone continuation
        {"\xC0\x80", fffd + fffd},                                                            // overlong NUL
        {"\xE2\x82", fffd + fffd},                                                            // cut short
        {"\xED\xA0\x80", fffd + fffd + fffd},                                                 // surrogate
        {"\xEF\xBF\xBE", fffd + fffd + fffd},                                                 // U+FFFE
        {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},                                      // above U+10FFFF
        {"\xF9\x80\x80\x80", fffd + fffd + fffd + fffd},                                      // no such lead byte
        {"a\xFF"
         "b",
         "a" + fffd + "b"},
    };
    for (row const& r : rows)
        EXPECT_EQ(tavo::detail::xml_escaped(r.in), r.out) << r.in;
}

} // namespace

// Each CI format's escaping, on the same awkward texts: what its reader takes back as the text.
TEST(CiEscape, EachFormatEscapesWhatItsReaderWouldMisread)
{
    struct row {
        std::string in, github_data, github_property, azure_data, azure_property, teamcity, markdown;
    };
    row const rows[] = {
        {"plain text", "plain text", "plain text", "plain text", "plain text", "plain text", "plain text"},
        {"50% done", "50%25 done", "50%25 done", "50%AZP25 done", "50%AZP25 done", "50% done", "50% done"},
        {"a\r\nb", "a%0D%0Ab", "a%0D%0Ab", "a%0D%0Ab", "a%0D%0Ab", "a|r|nb", "a<br>b"},
        {"k: v, w", "k: v, w", "k%3A v%2C w", "k: v, w", "k: v, w", "k: v, w", "k: v, w"},
        {"x; y]", "x; y]", "x; y]", "x; y]", "x%3B y%5D", "x; y|]", "x; y]"},
        {"it's [a|b]", "it's [a|b]", "it's [a|b]", "it's [a|b]", "it's [a|b%5D", "it|'s |[a||b|]", "it's [a\\|b]"},
        {"\xc2\x85 \xe2\x80\xa8 \xe2\x80\xa9 \xc3\xa9", "\xc2\x85 \xe2\x80\xa8 \xe2\x80\xa9 \xc3\xa9",
         "\xc2\x85 \xe2\x80\xa8 \xe2\x80\xa9 \xc3\xa9", "\xc2\x85 \xe2\x80\xa8 \xe2\x80\xa9 \xc3\xa9",
         "\xc2\x85 \xe2\x80\xa8 \xe2\x80\xa9 \xc3\xa9", "|x |l |p \xc3\xa9",
         "\xc2\x85 \xe2\x80\xa8 \xe2\x80\xa9 \xc3\xa9"},
    };
    for (row const& r : rows) {
        EXPECT_EQ(tavo::detail::github_data(r.in), r.github_data) << r.in;
        EXPECT_EQ(tavo::detail::github_property(r.in), r.github_property) << r.in;
        EXPECT_EQ(tavo::detail::azure_data(r.in), r.azure_data) << r.in;
        EXPECT_EQ(tavo::detail::azure_property(r.in), r.azure_property) << r.in;
        EXPECT_EQ(tavo::detail::teamcity_value(r.in), r.teamcity) << r.in;
        EXPECT_EQ(tavo::detail::markdown_cell(r.in), r.markdown) << r.in;
    }
    EXPECT_EQ(tavo::detail::json_string("a\"b\\c\nd\x01"), "\"a\\\"b\\\\c\\nd\\u0001\"");
}

namespace {
void fails_at_7() { throw tavo::test_failure("x == 1", "src/a.cpp", 7); }
} // namespace

// GitHub takes 50 annotations a job: the 50 first failures are annotated, one line counts the
// rest, and the step summary's table holds every one.
TEST(GithubListener, AnnotatesFiftyAndCountsTheRest)
{
    char summary_file[] = "/tmp/tavo_summary_XXXXXX";
    int const fd = mkstemp(summary_file);
    ASSERT_GE(fd, 0);
    close(fd);
    setenv("GITHUB_STEP_SUMMARY", summary_file, 1);
    tavo::suite s;
    for (int i = 0; i < 53; ++i)
        s.push_back(tavo::test(&fails_at_7, "f" + std::to_string(i)));
    s.push_back(tavo::test(&passes, "passes"));
    std::ostringstream out;
    tavo::github_listener lis(out);
    tavo::makeRunner(lis)(s, "Many");
    unsetenv("GITHUB_STEP_SUMMARY");
    std::string const text = out.str();
    std::size_t errors = 0;
    for (std::size_t at = text.find("::error file=src/a.cpp,line=7,title=f"); at != std::string::npos;
         at = text.find("::error file=src/a.cpp,line=7,title=f", at + 1))
        ++errors;
    EXPECT_EQ(errors, 50u) << text;
    EXPECT_NE(text.find("::error file=src/a.cpp,line=7,title=f49::x == 1\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("title=f50::"), std::string::npos) << text;
    EXPECT_NE(text.find("\n::warning title=tavo::3 more failed checks and errors, not annotated"), std::string::npos)
        << text;
    EXPECT_NE(text.find("\n1 passed, 53 failed, 0 errors, 0 skipped\n"), std::string::npos) << text;
    std::ifstream in(summary_file);
    std::string const table((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(summary_file);
    EXPECT_EQ(table.rfind("### Many: what did not pass\n\n| test | where | failure |\n| --- | --- | --- |\n"
                          "| f0 | src/a.cpp:7 | x == 1 |\n",
                          0),
              0u)
        << table;
    EXPECT_NE(table.find("| f52 | src/a.cpp:7 | x == 1 |\n"), std::string::npos) << table;
}
