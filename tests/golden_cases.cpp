// Runs one named scenario and leaves its report on standard output, where CTest compares it byte
// for byte with a hand-written golden file. Going through the real stdout, not a captured stream,
// is the point: the framing, the flushes and interleaving with a test's own output all show.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <string>

#include <tavo/azure_listener.hpp>
#include <tavo/github_listener.hpp>
#include <tavo/gitlab_listener.hpp>
#include <tavo/ide_listener.hpp>
#include <tavo/tavo.hpp>
#include <tavo/tavo_runner.hpp>
#include <tavo/teamcity_listener.hpp>

#include "frozen_clock.hpp"

namespace {

void passes() {}

void fails_size() { throw tavo::test_failure("size == 3", "demo/sample_tests", 27); }

// Takes the listener by value so that a caller can pass a temporary, and as a template so that the
// same pass and failure can be seen through different listeners.
template <class Listener>
void sample_suite(Listener lis)
{
    tavo::suite s;
    s.push_back(tavo::test(&passes, "adds up"));
    s.push_back(tavo::test(&fails_size, "trims tail"));
    tavo::makeRunner(lis)(s, "Sample Suite");
}

void empty_suites()
{
    // One empty suite is run twice, under a name and under an empty string, so the begin and end
    // records stand with no test records between them.
    tavo::suite const none;
    tavo::ide_listener lis;
    tavo::makeRunner(lis)(none, "Empty Suite");
    tavo::makeRunner(lis)(none, "");
}

void names()
{
    tavo::suite s;
    // Blanks become underscores in the result record but stay in the start record: "two  blanks"
    // starts under that name and succeeds as "two__blanks". The tab is kept, and "under_score" and
    // "under score" look the same once masked.
    for (char const* name : {" lead", "trail ", "two  blanks", "   ", "tab\there", "under_score", "under score", ""})
        s.push_back(tavo::test(&passes, name));
    s.push_back(tavo::test(&fails_size, "a failing test"));
    s.push_back(tavo::test(&fails_size, ""));
    tavo::ide_listener lis;
    // The suite name is not masked, so its blanks, the outer ones too, reach the begin and end
    // records. The begin record counts 10 tests: eight passing names and two failing ones.
    tavo::makeRunner(lis)(s, " Names  Suite ");
}

// With no reason, the failure record ends in the blank that follows "file.cpp:5".
void empty_reason() { throw tavo::test_failure("", "file.cpp", 5); }
void empty_filename() { throw tavo::test_failure("x == y", "", 12); }
void line_zero() { throw tavo::test_failure("at zero", "z.cpp", 0); }
void line_negative() { throw tavo::test_failure("below zero", "n.cpp", -7); }
// The line end comes out as a backslash and an n, which keeps the record on one line.
void reason_newline() { throw tavo::test_failure("first\nsecond", "nl.cpp", 3); }
void empty_what() { throw std::runtime_error(""); }
void what_newline() { throw std::runtime_error("line one\nline two"); }

void fields()
{
    tavo::suite s;
    s.push_back(tavo::test(&empty_reason, "empty reason"));
    s.push_back(tavo::test(&empty_filename, "empty filename"));
    s.push_back(tavo::test(&line_zero, "line zero"));
    s.push_back(tavo::test(&line_negative, "line negative"));
    s.push_back(tavo::test(&reason_newline, "reason newline"));
    s.push_back(tavo::test(&empty_what, "empty what"));
    s.push_back(tavo::test(&what_newline, "what newline"));
    tavo::ide_listener lis;
    tavo::makeRunner(lis)(s, "Fields");
    // The runner always says "OK"; an empty message only comes from a direct call.
    lis.success(s.front(), "");
}

// Leaves its line unfinished. The next record opens with a newline of its own and so still starts
// at the beginning of a line.
void writes_cout() { std::cout << "partial"; }
void writes_stdio() { std::fputs("from stdio", stdout); }
// This line is already finished, so the newline that opens the next record shows up as an empty
// line.
void writes_line() { std::cout << "whole line\n"; }

void own_output()
{
    tavo::suite s;
    s.push_back(tavo::test(&writes_cout, "cout"));
    s.push_back(tavo::test(&writes_stdio, "stdio"));
    s.push_back(tavo::test(&writes_line, "line"));
    tavo::ide_listener lis;
    tavo::makeRunner(lis)(s, "Own Output");
}

void throws_null() { throw static_cast<char const*>(nullptr); }

int null_texts()
{
    tavo::suite s;
    s.push_back(tavo::test(&throws_null, "throws null"));
    s.push_back(tavo::test(&passes, "after null"));
    tavo::ide_listener lis;
    tavo::makeRunner(lis)(s, nullptr);
    lis.success(s.back(), nullptr);
    lis.error(s.back(), nullptr);
    tavo::makeRunner(lis)(s, "Still Here");
    // Inserting a null char const* into std::cout can put the stream in an error state, and later
    // records would then be dropped silently. The status tells of that, and the "Still Here" run
    // would be absent from the report.
    return std::cout.good() ? 0 : 1;
}

// Returns the pointer it was given and copies no text, so the text must outlive the exception. The
// callers pass literals or null.
struct encoded_what : std::exception {
    char const* text;
    explicit encoded_what(char const* t) : text(t) {}
    char const* what() const noexcept override { return text; }
};

// A handler for std::string catches this type too, through its public base.
struct derived_string : std::string {
    derived_string() : std::string("derived string") {}
};

void throws_runtime() { throw std::runtime_error("disk full"); }
void throws_string() { throw std::string("a std::string"); }
void throws_derived_string() { throw derived_string(); }
void throws_literal() { throw "a literal"; }
void throws_int() { throw 42; }
void throws_st9exception() { throw encoded_what("St9exception"); }
void throws_i() { throw encoded_what("i"); }
void throws_symbol() { throw encoded_what("_Z8runSuitev"); }
void throws_hang() { throw encoded_what("DTsrcvT_D"); }
void throws_null_what() { throw encoded_what(nullptr); }

void thrown()
{
    tavo::suite s;
    s.push_back(tavo::test(&throws_runtime, "runtime_error"));
    s.push_back(tavo::test(&throws_string, "string"));
    s.push_back(tavo::test(&throws_derived_string, "derived string"));
    s.push_back(tavo::test(&throws_literal, "literal"));
    s.push_back(tavo::test(&throws_int, "int"));
    // The cast gives the null pointer the same function type as the other bodies, so the test is
    // built from a callable with nothing to call.
    s.push_back(tavo::test(static_cast<void (*)()>(nullptr), "empty callable"));
    s.push_back(tavo::test(&throws_st9exception, "St9exception"));
    s.push_back(tavo::test(&throws_i, "i"));
    s.push_back(tavo::test(&throws_symbol, "symbol"));
    s.push_back(tavo::test(&throws_hang, "hangs the bare demangler"));
    s.push_back(tavo::test(&throws_null_what, "null what"));
    // A passing test at the end shows that the run goes on after each of the throws before it.
    s.push_back(tavo::test(&passes, "last"));
    tavo::ide_listener lis;
    tavo::makeRunner(lis)(s, "Thrown");
}

void plain_report()
{
    sample_suite(tavo::ostream_listener());
    tavo::suite s;
    s.push_back(tavo::test(&throws_runtime, "reads input"));
    s.push_back(tavo::test(&throws_null, "throws null"));
    tavo::vstudio_listener lis(std::cout);
    tavo::makeRunner(lis)(s, "One");
    tavo::suite one(1, tavo::test(&passes, "single"));
    tavo::makeRunner(lis)(one, nullptr);
}

// Texts each CI format must escape: its quotes, brackets, separators, percent signs and line ends,
// Unicode line separators; the same suite under each CI reporter in turn.
void awkward_fails() { throw tavo::test_failure("x == 'y' [z] | 5%\r\nsecond; third]", "dir/odd,name:1.cpp", 12); }
void awkward_throws() { throw std::runtime_error("boom; 50% ] done\nnext \"quoted\" \\ back"); }
void awkward_skips() { TAVO_SKIP("why | [not] \xc2\x85 next"); }

template <class Listener>
void awkward_suite(char const* title, Listener lis)
{
    std::cout << "=== " << title << '\n' << std::flush;
    tavo::suite s;
    s.push_back(tavo::test(&passes, "it's [odd] | 50%, a:b"));
    s.push_back(tavo::test(&awkward_fails, "fails, oddly: 100%\xe2\x80\xa8 sep"));
    s.push_back(tavo::test(&awkward_throws, "throws; ]"));
    s.push_back(tavo::test(&awkward_skips, "skips"));
    tavo::makeRunner(lis)(s, "CI 'suite' [1]");
}

void ci_reports()
{
    awkward_suite("github", tavo::github_listener(std::cout));
    awkward_suite("azure", tavo::azure_listener(std::cout));
    awkward_suite("gitlab-codequality", tavo::gitlab_listener(std::cout));
    awkward_suite("teamcity", tavo::basic_teamcity_listener<frozen_clock>(std::cout));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: tavo_golden CASE\n";
        return 2;
    }
    std::string const which = argv[1];
    if (which == "example")
        sample_suite(tavo::ide_listener());
    else if (which == "empty_suites")
        empty_suites();
    else if (which == "names")
        names();
    else if (which == "fields")
        fields();
    else if (which == "own_output")
        own_output();
    else if (which == "null_texts")
        return null_texts();
    else if (which == "thrown")
        thrown();
    else if (which == "plain_report")
        plain_report();
    else if (which == "ci_reports")
        ci_reports();
    else {
        std::cerr << "unknown case: " << which << '\n';
        return 2;
    }
    return 0;
}
