// selection: which tests of a suite run and in what order, as plain work on vectors of tests.
#ifndef TAVO_TAVO_SELECTION_HPP
#define TAVO_TAVO_SELECTION_HPP

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "tavo_suite.hpp"

namespace tavo {
namespace detail {

// A name as the command line lists it and takes it back: one line of text whatever the name
// holds. Backslash and the control bytes are escaped, everything else (UTF-8 included) is kept,
// so an ordinary name is listed as it is.
inline std::string listed(std::string const& name)
{
    static char const hex[] = "0123456789abcdef";
    std::string r;
    r.reserve(name.size());
    for (char ch : name) {
        auto const c = static_cast<unsigned char>(ch);
        switch (c) {
        case '\\': r += "\\\\"; break;
        case '\n': r += "\\n"; break;
        case '\r': r += "\\r"; break;
        case '\t': r += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7f) {
                r += "\\x";
                r += hex[c >> 4];
                r += hex[c & 15];
            } else {
                r += ch;
            }
        }
    }
    return r;
}

// One character of a listed name or a pattern; `escaped` when written with a backslash, which
// makes `*`, `?` and a leading `-` stand for themselves.
struct pattern_char {
    char c;
    bool escaped;
};

// Undoes `listed`, and takes `\*`, `\?` and `\-` as well. False on a malformed escape.
inline bool read_listed(std::string const& in, std::vector<pattern_char>& out)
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

inline std::string text_of(std::vector<pattern_char> const& p)
{
    std::string r;
    r.reserve(p.size());
    for (pattern_char const& c : p)
        r += c.c;
    return r;
}

// `*` takes any run of characters, `?` one character (a whole UTF-8 sequence); the pattern must
// cover the whole text.
inline bool glob_match(std::vector<pattern_char> const& p, std::string const& s)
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

// "[parser][slow]" into its tags, brackets kept, blanks between them allowed. False when the text
// is not of that form, so a misspelt tag is reported rather than never matched.
inline bool split_tags(char const* text, std::vector<std::string>& tags)
{
    tags.clear();
    if (text == nullptr)
        return true;
    for (char const* p = text; *p != '\0';) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        if (*p != '[')
            return false;
        char const* q = p + 1;
        while (*q != '\0' && *q != ']' && *q != '[')
            ++q;
        if (*q != ']' || q == p + 1)
            return false;
        tags.emplace_back(p, q + 1);
        p = q + 1;
    }
    return true;
}

} // namespace detail

// The tests a command line asks for: names given exactly, patterns that include and patterns
// that exclude. With neither names nor including patterns, every test is asked for.
class selection {
    std::vector<std::string> names;
    std::vector<std::vector<detail::pattern_char>> included, excluded;

    static bool matches(std::vector<std::vector<detail::pattern_char>> const& patterns, std::string const& name,
                        std::vector<std::string> const& tags)
    {
        for (auto const& p : patterns) {
            if (detail::glob_match(p, name))
                return true;
            for (std::string const& tag : tags)
                if (detail::glob_match(p, tag))
                    return true;
        }
        return false;
    }

public:
    // A name as `--list` writes it. False when it does not read back.
    bool add_name(std::string const& listed)
    {
        std::vector<detail::pattern_char> chars;
        if (!detail::read_listed(listed, chars))
            return false;
        names.push_back(detail::text_of(chars));
        return true;
    }

    // A pattern, excluding when it starts with an unescaped '-'. False when it is malformed or empty.
    bool add_pattern(std::string const& pattern)
    {
        std::vector<detail::pattern_char> chars;
        if (!detail::read_listed(pattern, chars))
            return false;
        bool const exclude = !chars.empty() && chars[0].c == '-' && !chars[0].escaped;
        if (exclude)
            chars.erase(chars.begin());
        if (chars.empty())
            return false;
        (exclude ? excluded : included).push_back(std::move(chars));
        return true;
    }

    bool has_names() const { return !names.empty(); }
    bool empty() const { return names.empty() && included.empty() && excluded.empty(); }

    // The first name asked for that no test has, or null.
    std::string const* unknown_name(suite const& s) const
    {
        std::unordered_set<std::string> have;
        for (test const& t : s)
            have.insert(t.name());
        for (std::string const& n : names)
            if (have.count(n) == 0)
                return &n;
        return nullptr;
    }

    // The tests asked for, in the suite's order. `tags` maps a name to its tags' text.
    suite apply(suite const& s, std::unordered_map<std::string, char const*> const& tags) const
    {
        std::unordered_set<std::string> const by_name(names.begin(), names.end());
        bool const all = names.empty() && included.empty();
        suite chosen;
        std::vector<std::string> its_tags;
        for (test const& t : s) {
            std::string const name = t.name();
            auto const tagged = tags.find(name);
            detail::split_tags(tagged == tags.end() ? nullptr : tagged->second, its_tags);
            bool const wanted = all || by_name.count(name) != 0 || matches(included, name, its_tags);
            if (wanted && !matches(excluded, name, its_tags))
                chosen.push_back(t);
        }
        return chosen;
    }
};

// Where each selected test runs: its shard, then the order. A shuffle draws from a generator the
// standard defines exactly, so a seed replays the same order with any compiler and library.
struct run_order {
    std::size_t shard_index = 0, shard_count = 1;
    std::size_t repeat = 1;
    bool shuffle = false;
    std::uint64_t seed = 0;

    suite apply(suite const& chosen) const
    {
        suite mine;
        for (std::size_t k = shard_index; k < chosen.size(); k += shard_count)
            mine.push_back(chosen[k]);
        std::mt19937_64 draw(seed);
        suite run;
        run.reserve(mine.size() * repeat);
        for (std::size_t round = 0; round < repeat; ++round) {
            std::size_t const from = run.size();
            run.insert(run.end(), mine.begin(), mine.end());
            if (!shuffle)
                continue;
            for (std::size_t i = run.size() - from; i > 1; --i) {
                // Rejection keeps every position equally likely.
                std::uint64_t const limit = draw.max() - draw.max() % i;
                std::uint64_t x;
                do
                    x = draw();
                while (x >= limit);
                std::swap(run[from + i - 1], run[from + x % i]);
            }
        }
        return run;
    }
};

} // namespace tavo

#endif
