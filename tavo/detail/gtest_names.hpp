// The GoogleTest name of a tavo test, Suite.Name, by one rule that can be read back:
//   - a TAVO_TEST_F test: Suite is its fixture, Name its name;
//   - a test named "Suite.Name", two identifiers (letters, digits and '_'): as written;
//   - any other: Suite is its source file's name without folders and last extension (the run's
//     suite name for a test built by hand), Name its name.
// A part's characters that GoogleTest's filter or the tools reading its listing cannot take are
// written %XX (two upper-case hex digits of the byte): '%' itself, ':' '-' '*' '?' that the filter
// reads, '#' ';' '[' ']' '\' that CMake's gtest_discover_tests reads, control bytes, a space at
// either end, and '.' in Suite, so that the first '.' always ends the Suite. A hidden test ([.])
// whose Name does not start DISABLED_ gets that prefix, which is how GoogleTest and its tools know
// a test that runs only when asked for. Reading back: undo the %XX of Name (and a DISABLED_ the
// rule added); unless the test is its fixture's, or was named Suite.Name as written, that is the
// test's name.
#ifndef TAVO_DETAIL_GTEST_NAMES_HPP
#define TAVO_DETAIL_GTEST_NAMES_HPP

#include <cstddef>
#include <cstring>
#include <string>

#include "../tavo_suite.hpp"
#include "text.hpp"

namespace tavo::detail {

struct gtest_name {
    std::string suite, name;
    std::string full() const { return suite + '.' + name; }
};

// A test a GoogleTest document names: each test of the selection in GoogleTest's order, the
// disabled ones too, which do not run.
struct gtest_planned {
    gtest_name name;
    std::string file;
    int line = 0;
};

inline bool gtest_escaped_char(char ch, bool in_suite)
{
    auto const c = static_cast<unsigned char>(ch);
    return c < 0x20 || c == 0x7f || std::strchr("%:-*?#;[]\\", ch) != nullptr || (in_suite && ch == '.');
}

// One part of a GoogleTest name, escaped as the rule says.
inline std::string gtest_part(std::string const& text, bool in_suite)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char const ch = text[i];
        auto const c = static_cast<unsigned char>(ch);
        if (gtest_escaped_char(ch, in_suite) || (ch == ' ' && (i == 0 || i + 1 == text.size()))) {
            out += '%';
            out += "0123456789ABCDEF"[c >> 4];
            out += "0123456789ABCDEF"[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

// Whether "Suite.Name" is already a GoogleTest name: two identifiers of letters, digits and '_'.
inline bool gtest_as_written(std::string const& name)
{
    std::string::size_type const dot = name.find('.');
    if (dot == 0 || dot == std::string::npos || dot + 1 == name.size())
        return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        char const c = name[i];
        if (i != dot && !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    }
    return true;
}

inline std::string gtest_file_stem(char const* path)
{
    std::string name = path;
    std::string::size_type const slash = name.find_last_of("/\\");
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    std::string::size_type const dot = name.rfind('.');
    return dot == 0 || dot == std::string::npos ? name : name.substr(0, dot);
}

// `fallback_suite` names the Suite of a test that has neither fixture nor file.
inline gtest_name gtest_name_of(std::string const& name, char const* fixture, char const* file, bool hidden,
                                char const* fallback_suite)
{
    gtest_name g;
    if (fixture != nullptr) {
        g.suite = gtest_part(fixture, true);
        g.name = gtest_part(name, false);
    } else if (gtest_as_written(name)) {
        g.suite = name.substr(0, name.find('.'));
        g.name = name.substr(name.find('.') + 1);
    } else {
        g.suite = gtest_part(file != nullptr ? gtest_file_stem(file) : printable(fallback_suite), true);
        g.name = gtest_part(name, false);
    }
    if (g.suite.empty())
        g.suite = "%";
    if (hidden && g.name.compare(0, 9, "DISABLED_") != 0)
        g.name.insert(0, "DISABLED_");
    return g;
}

inline bool tagged_hidden(char const* tags) { return tags != nullptr && std::strstr(tags, "[.]") != nullptr; }

// The name of a test of a run, as its reports show it.
inline gtest_name gtest_name_of(test const& t, char const* fallback_suite)
{
    registration const* const r = registration_of(t);
    if (r == nullptr)
        return gtest_name_of(t.name(), nullptr, nullptr, false, fallback_suite);
    return gtest_name_of(t.name(), r->fixture, r->file, tagged_hidden(r->tags), fallback_suite);
}

// Whether a GoogleTest name is disabled: its Suite or its Name starts DISABLED_.
inline bool gtest_disabled(gtest_name const& g)
{
    return g.suite.compare(0, 9, "DISABLED_") == 0 || g.name.compare(0, 9, "DISABLED_") == 0;
}

// GoogleTest's glob: '*' any text, '?' one character, over the whole name.
inline bool gtest_glob(char const* p, char const* s)
{
    char const* star = nullptr;
    char const* resume = nullptr;
    while (*s != '\0') {
        if (*p == '*') {
            star = p++;
            resume = s;
        } else if (*p != '\0' && *p != ':' && (*p == '?' || *p == *s)) {
            ++p;
            ++s;
        } else if (star != nullptr) {
            p = star + 1;
            s = ++resume;
        } else {
            return false;
        }
    }
    while (*p == '*')
        ++p;
    return *p == '\0' || *p == ':';
}

// Whether `name` matches one of the ':'-separated patterns of `list`.
inline bool gtest_matches_any(std::string const& list, std::string const& name)
{
    for (std::string::size_type from = 0;;) {
        std::string::size_type const colon = list.find(':', from);
        if (gtest_glob(list.c_str() + from, name.c_str()))
            return true;
        if (colon == std::string::npos)
            return false;
        from = colon + 1;
    }
}

// --gtest_filter=POSITIVE[-NEGATIVE]: an empty positive part is '*'.
inline bool gtest_filter_selects(std::string const& filter, std::string const& name)
{
    std::string::size_type const dash = filter.find('-');
    std::string positive = filter.substr(0, dash);
    if (positive.empty())
        positive = "*";
    return gtest_matches_any(positive, name) &&
           (dash == std::string::npos || !gtest_matches_any(filter.substr(dash + 1), name));
}

} // namespace tavo::detail

#endif
