// Arbitrary names, failure fields and thrown texts through the runner and the IDE listener: the
// output must be exactly the records the protocol defines for them, built here independently.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include <fuzzer/FuzzedDataProvider.h>

#include <tavo/ide_listener.hpp>
#include <tavo/tavo.hpp>
#include <tavo/tavo_runner.hpp>

namespace {

// What the tests throw, set per input; the tests themselves are plain functions.
std::string reason, file, text;
int line = 0;

void fails() { throw tavo::test_failure(reason, file.c_str(), line); }
void throws_string() { throw text; }
void throws_pointer() { throw text.c_str(); }
void passes() {}

// A record is one line: a line end inside a field is written as the two characters \n or \r.
std::string one_line(std::string const& s)
{
    std::string r;
    for (char c : s)
        r += c == '\n' ? std::string("\\n") : c == '\r' ? std::string("\\r") : std::string(1, c);
    return r;
}

// A char const* ends at its first NUL; the listener sees only that much.
std::string as_c_text(std::string const& s) { return one_line(std::string(s.c_str())); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    std::string const name = in.ConsumeRandomLengthString(256);
    std::string const info = in.ConsumeRandomLengthString(256);
    reason = in.ConsumeRandomLengthString(256);
    file = in.ConsumeRandomLengthString(256);
    text = in.ConsumeRandomLengthString(256);
    line = in.ConsumeIntegral<int>();

    tavo::suite s;
    for (void (*body)() : {&fails, &throws_string, &throws_pointer, &passes})
        s.push_back(tavo::test(body, name));

    std::ostringstream captured;
    std::streambuf* const saved = std::cout.rdbuf(captured.rdbuf());
    tavo::ide_listener lis;
    bool const passed = tavo::makeRunner(lis)(s, info.c_str());
    std::cout.rdbuf(saved);

    std::string masked = one_line(name);
    std::replace(masked.begin(), masked.end(), ' ', '_');
    std::string const start = "\n#starting " + one_line(name) + "\n";
    std::string expected = "\n#beginning " + as_c_text(info) + " 4\n";
    expected += start + "\n#failure " + masked + " " + as_c_text(file) + ":" + std::to_string(line) + " " +
                one_line(reason) + "\n";
    expected += start + "\n#error " + masked + " " + as_c_text(text) + "\n";
    expected += start + "\n#error " + masked + " " + as_c_text(text) + "\n";
    expected += start + "\n#success " + masked + " OK\n";
    expected += "\n#ending " + as_c_text(info) + "\n";

    if (passed || !std::cout.good() || captured.str() != expected)
        std::abort();
    return 0;
}
