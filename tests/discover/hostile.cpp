// Tests whose names CMake and CTest are apt to mangle, and one of each way a test can end badly.
// tests/discover/check.cmake holds the same names as CTest must show them.
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include <tavo/tavo_checks.hpp>
#include <tavo/tavo_main.hpp>
#include <tavo/tavo_registry.hpp>

TAVO_TEST_NAMED(blanks, "two words and more", "[fast]") { TAVO_CHECK(1 + 1 == 2); }
TAVO_TEST_NAMED(commas, "a, b, and c") { TAVO_CHECK(1 + 1 == 2); }
TAVO_TEST_NAMED(semicolons, "semi;colon;separated", "[fast][semi colon]") { TAVO_CHECK(1 + 1 == 2); }
TAVO_TEST_NAMED(brackets, "[not a tag] in brackets") { TAVO_CHECK(1 + 1 == 2); }
TAVO_TEST_NAMED(fences, "closing ]] and ]=] and ]==] fences, and ]=") { TAVO_CHECK(1 + 1 == 2); }
TAVO_TEST_NAMED(backslashes, "back\\slash and \\n that is no line end") { TAVO_CHECK(1 + 1 == 2); }
TAVO_TEST_NAMED(trailing_backslash, "ends in a backslash \\") { TAVO_CHECK(1 + 1 == 2); }
TAVO_TEST_NAMED(quotes, "\"double\" and 'single' quotes", "[quotes]") { TAVO_CHECK(1 + 1 == 2); }
TAVO_TEST_NAMED(dollars, "dollar $ and ${HOME} and $ENV{PATH}") { TAVO_CHECK(1 + 1 == 2); }
TAVO_TEST_NAMED(globs, "glob * and ? and [a-z]*") { TAVO_CHECK(1 + 1 == 2); }
TAVO_TEST_NAMED(punctuation, "hash # at @ braces {} and (parens) | ^ + .") { TAVO_CHECK(1 + 1 == 2); }
TAVO_TEST_NAMED(utf8, "UTF-8: naïve café, Ωμέγα, 日本語", "[fast][ütf-8]") { TAVO_CHECK(1 + 1 == 2); }
TAVO_TEST_NAMED(control_bytes, "control\tbytes\x01 and\nline end") { TAVO_CHECK(1 + 1 == 2); }
TAVO_TEST_NAMED(outer_blanks, "  blanks around  ") { TAVO_CHECK(1 + 1 == 2); }
// One test per type, each with the tags: CTest labels each.
TAVO_TEMPLATE_CASE("sized", "[fast][typed]", T, int, long) { TAVO_CHECK(sizeof(T) >= sizeof(short)); }

TAVO_TEST_NAMED(fails, "fails: 2 + 2 is not 5", "[outcome]") { TAVO_CHECK(2 + 2 == 5); }
TAVO_TEST_NAMED(errors, "errors: throws", "[outcome]") { throw std::runtime_error("no such file"); }
// abort ends the whole process without unwinding, so no catch block can turn it into an outcome.
TAVO_TEST_NAMED(crashes, "crashes: aborts", "[outcome]") { std::abort(); }
TAVO_TEST_NAMED(hangs, "hangs: sleeps for ever", "[outcome]")
{
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}

TAVO_MAIN("Hostile names")
