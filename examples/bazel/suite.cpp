// The Bazel example: a few tests of a word splitter, run by `bazel test` in three shards.
// Bazel's environment (shards, XML_OUTPUT_FILE, --test_filter) is read by TAVO_MAIN's program.
#include <string>
#include <vector>

#include <tavo/tavo_checks.hpp>
#include <tavo/tavo_main.hpp>
#include <tavo/tavo_registry.hpp>

namespace {

// Splits at space, tab and newline; other bytes are kept in the word as they are, so the result
// holds no empty word and follows the order of the text.
std::vector<std::string> words(std::string const& text)
{
    std::vector<std::string> out;
    std::string word;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n') {
            // A blank that starts the text or follows another blank finds the word empty. Without
            // this guard "a \t\n b" would give five entries, three of them empty, instead of two.
            if (!word.empty())
                out.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    // The last word has no blank after it to push it, so without this step "tavo" would give no
    // words.
    if (!word.empty())
        out.push_back(word);
    return out;
}

} // namespace

TAVO_TEST(emptyTextHasNoWords) { TAVO_CHECK(words("").empty()); }

TAVO_TEST(blanksAloneHaveNoWords) { TAVO_CHECK(words(" \t\n ").empty()); }

TAVO_TEST(oneWord, "[basic]") { TAVO_CHECK_EQUAL(words("tavo").size(), 1u); }

TAVO_TEST(twoWords, "[basic]")
{
    auto const w = words("unit tests");
    TAVO_CHECK_EQUAL(w.size(), 2u);
    TAVO_CHECK_EQUAL(w.at(1), "tests");
}

TAVO_TEST(leadingAndTrailingBlanks, "[basic][blanks]") { TAVO_CHECK_EQUAL(words("  a b  ").size(), 2u); }

TAVO_TEST_NAMED(runsOfBlanks, "runs of blanks count once", "[blanks]")
{
    TAVO_CHECK_EQUAL(words("a \t\n b").size(), 2u);
}

TAVO_TEST_NAMED(punctuation, "punctuation stays: a;b, [c] \"d\" 'e' $f", "[punctuation]")
{
    TAVO_CHECK_EQUAL(words("a;b, [c]").size(), 2u);
}

// The bytes of ü, ß and ☃ in UTF-8 all lie above the ASCII range, so a byte-wise search for blanks
// cannot cut a character in two.
TAVO_TEST_NAMED(utf8, "UTF-8 words: grüße, ☃", "[utf8]") { TAVO_CHECK_EQUAL(words("grüße ☃").at(0), "grüße"); }

TAVO_TEST_NAMED(backslash, "a backslash \\ is a letter") { TAVO_CHECK_EQUAL(words("a\\b").size(), 1u); }

TAVO_TEST(keepsOrder)
{
    auto const w = words("one two three");
    TAVO_CHECK(w == (std::vector<std::string>{"one", "two", "three"}));
}

TAVO_TEST(longText, "[slow]") { TAVO_CHECK_EQUAL(words(std::string(1000, 'x') + " y").size(), 2u); }

TAVO_MAIN("Bazel Example")
