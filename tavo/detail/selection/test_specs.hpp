// Which tests of a suite a run asks for: names as --list writes them, --filter's globs over names
// and tags, and the test specs of Catch2's command line, all matched against the suite view.
#ifndef TAVO_DETAIL_SELECTION_TEST_SPECS_HPP
#define TAVO_DETAIL_SELECTION_TEST_SPECS_HPP

#include <cstddef>
#include <string>
#include <utility>

#include "../lean_vector.hpp"
#include "suite_view.hpp"

namespace tavo::detail {

// One character of a listed name or a pattern; `escaped` when written with a backslash, which
// makes `*`, `?` and a leading `-` stand for themselves.
struct pattern_char {
    char c;
    bool escaped;
};

// Undoes `listed` (detail/text.hpp), and takes `\*`, `\?` and `\-` as well. False on a malformed
// escape.
inline bool read_listed(std::string const& in, lean_vector<pattern_char>& out)
{
    out.clear();
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '\\') {
            out.push_back({in[i], false});
            continue;
        }
        if (++i == in.size())
            return false;
        char const e = in[i];
        auto hex = [](char h) { return h >= '0' && h <= '9' ? h - '0' : h >= 'a' && h <= 'f' ? h - 'a' + 10 : -1; };
        if (e == 'x') {
            int const hi = i + 2 < in.size() ? hex(in[i + 1]) : -1;
            int const lo = hi < 0 ? -1 : hex(in[i + 2]);
            if (lo < 0)
                return false;
            out.push_back({static_cast<char>(hi * 16 + lo), true});
            i += 2;
            continue;
        }
        char const plain = e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
        if (plain == e && e != '\\' && e != '*' && e != '?' && e != '-')
            return false;
        out.push_back({plain, true});
    }
    return true;
}

inline std::string text_of(lean_vector<pattern_char> const& p)
{
    std::string r;
    r.reserve(p.size());
    for (pattern_char const& c : p)
        r += c.c;
    return r;
}

// `*` takes any run of characters, `?` one character (a whole UTF-8 sequence); the pattern must
// cover the whole text.
inline bool glob_match(lean_vector<pattern_char> const& p, std::string const& s)
{
    auto const one_char = [&s](std::size_t i) {
        std::size_t n = 1;
        if (static_cast<unsigned char>(s[i]) >= 0xC0)
            while (i + n < s.size() && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80)
                ++n;
        return n;
    };
    std::size_t pi = 0, si = 0, star = p.size(), resume = 0;
    while (si < s.size()) {
        if (pi < p.size() && !p[pi].escaped && p[pi].c == '*') {
            star = pi++;
            resume = si;
        } else if (pi < p.size() && !p[pi].escaped && p[pi].c == '?') {
            ++pi;
            si += one_char(si);
        } else if (pi < p.size() && p[pi].c == s[si]) {
            ++pi;
            ++si;
        } else if (star != p.size()) {
            pi = star + 1;
            si = resume += one_char(resume);
        } else {
            return false;
        }
    }
    while (pi < p.size() && !p[pi].escaped && p[pi].c == '*')
        ++pi;
    return pi == p.size();
}

// Test specs as the IDEs' Catch2 support passes them on the command line: names with `*`, `[tag]`s,
// `~` to exclude, `,` for or, quotes for an exact name and `\` to escape the next character.
// Letters compared without case, as those tools expect of names and tags.
inline char folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string folded(std::string s)
{
    for (char& c : s)
        c = folded(c);
    return s;
}

class test_spec {
    struct term {
        bool exclude = false;
        bool tag = false;                  // "[tag]", else a name
        lean_vector<pattern_char> pattern; // folded; an unescaped `*` takes any run of characters
    };
    // Every term of an alternative holds for a test it matches; a test matches when one
    // alternative does.
    lean_vector<lean_vector<term>> alternatives;

    static bool term_matches(term const& t, test_facts const& f)
    {
        if (!t.tag)
            return glob_match(t.pattern, folded(f.name));
        for (std::string const& tag : f.tag_list)
            if (glob_match(t.pattern, folded(tag)))
                return true;
        return false;
    }

public:
    // Empty when `text` reads as a test spec, else what is wrong.
    std::string add(std::string const& text)
    {
        lean_vector<term> alternative;
        term current;
        bool in_name = false, quoted = false;
        auto const finish_name = [&] {
            if (in_name) {
                // Blanks around a name are not part of it.
                while (!current.pattern.empty() && current.pattern.back().c == ' ' && !current.pattern.back().escaped)
                    current.pattern.pop_back();
                if (!current.pattern.empty())
                    alternative.push_back(current);
            }
            current = term();
            in_name = false;
        };
        for (std::size_t i = 0; i < text.size(); ++i) {
            char const c = text[i];
            if (quoted) {
                if (c == '"') {
                    quoted = false;
                    alternative.push_back(current);
                    current = term();
                } else {
                    current.pattern.push_back({folded(c), true});
                }
                continue;
            }
            if (c == '\\') {
                if (++i == text.size())
                    return "a test spec ends in '\\': '" + text + "'";
                in_name = true;
                current.pattern.push_back({folded(text[i]), true});
                continue;
            }
            if (c == ',') {
                finish_name();
                if (!alternative.empty())
                    alternatives.push_back(alternative);
                alternative.clear();
                continue;
            }
            if (!in_name && c == ' ')
                continue;
            if (!in_name && c == '~') {
                current.exclude = true;
                continue;
            }
            if (!in_name && c == '"') {
                quoted = true;
                continue;
            }
            if (c == '[') {
                bool const exclude = !in_name && current.exclude;
                finish_name();
                std::size_t const close = text.find(']', i);
                if (close == std::string::npos || close == i + 1)
                    return "a tag in a test spec is not closed: '" + text + "'";
                current = term();
                current.exclude = exclude;
                current.tag = true;
                for (std::size_t k = i; k <= close; ++k)
                    current.pattern.push_back({folded(text[k]), text[k] != '*'});
                alternative.push_back(current);
                current = term();
                i = close;
                continue;
            }
            in_name = true;
            current.pattern.push_back({folded(c), c != '*'});
        }
        if (quoted)
            return "a quoted name in a test spec is not closed: '" + text + "'";
        finish_name();
        if (!alternative.empty())
            alternatives.push_back(alternative);
        return {};
    }

    bool empty() const { return alternatives.empty(); }

    // A hidden test is matched only by an alternative that asks for it by a name or tag it has.
    bool matches(test_facts const& f) const
    {
        for (auto const& alternative : alternatives) {
            bool all = true, asked = false;
            for (term const& t : alternative) {
                bool const hit = term_matches(t, f);
                all = all && hit != t.exclude;
                asked = asked || (!t.exclude && hit);
            }
            if (all && (asked || !f.hidden))
                return true;
        }
        return false;
    }
};

// The tests a command line asks for: names given exactly, patterns that include and patterns
// that exclude. With neither names nor including patterns, every test is asked for.
class selection {
    lean_vector<std::string> names;
    lean_vector<std::string> specs; // test specs as given, read once the suite is known
    lean_vector<lean_vector<pattern_char>> included, excluded;

    static bool matches(lean_vector<lean_vector<pattern_char>> const& patterns, test_facts const& t)
    {
        for (auto const& p : patterns) {
            if (glob_match(p, t.name))
                return true;
            for (std::string const& tag : t.tag_list)
                if (glob_match(p, tag))
                    return true;
        }
        return false;
    }

public:
    // A name as `--list` writes it. False when it does not read back.
    bool add_name(std::string const& listed)
    {
        lean_vector<pattern_char> chars;
        if (!read_listed(listed, chars))
            return false;
        names.push_back(text_of(chars));
        return true;
    }

    // A pattern, excluding when it starts with an unescaped '-'. False when it is malformed or empty.
    bool add_pattern(std::string const& pattern)
    {
        lean_vector<pattern_char> chars;
        if (!read_listed(pattern, chars))
            return false;
        bool const exclude = !chars.empty() && chars[0].c == '-' && !chars[0].escaped;
        if (exclude)
            chars.erase(chars.begin());
        if (chars.empty())
            return false;
        (exclude ? excluded : included).push_back(std::move(chars));
        return true;
    }

    // A test spec of the IDEs' spelling, one command-line argument; empty when it reads, else what
    // is wrong. An argument that is exactly a test's name, as --list writes it, names that test,
    // whatever it holds: the tools pass names so, backslashes and all.
    std::string add_spec(std::string const& text)
    {
        test_spec check;
        std::string problem = check.add(text);
        if (problem.empty())
            specs.push_back(text);
        return problem;
    }

    // The first name asked for that no test has, or null.
    std::string const* unknown_name(suite_view const& v) const
    {
        for (std::string const& n : names)
            if (v.find(n) < 0)
                return &n;
        return nullptr;
    }

    // The positions of the tests asked for, in the suite's order. A hidden test is asked for only
    // by its name or by a pattern that matches it, never by asking for every test.
    lean_vector<std::size_t> apply(suite_view const& v) const
    {
        lean_vector<bool> named(v.facts.size(), false);
        for (std::string const& n : names)
            named[static_cast<std::size_t>(v.find(n))] = true; // every name is known by now
        test_spec specified;
        for (std::string const& text : specs) {
            lean_vector<pattern_char> chars;
            long long const at = read_listed(text, chars) ? v.find(text_of(chars)) : -1;
            if (at >= 0)
                named[static_cast<std::size_t>(at)] = true;
            else
                specified.add(text);
        }
        bool const all = names.empty() && included.empty() && specs.empty();
        lean_vector<std::size_t> chosen;
        for (std::size_t i = 0; i < v.facts.size(); ++i) {
            bool const wanted = (all && !v.facts[i].hidden) || named[i] || matches(included, v.facts[i]) ||
                                (!specified.empty() && specified.matches(v.facts[i]));
            if (wanted && !matches(excluded, v.facts[i]))
                chosen.push_back(i);
        }
        return chosen;
    }
};

} // namespace tavo::detail

#endif
