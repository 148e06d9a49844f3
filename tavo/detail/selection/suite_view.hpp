// The suite view: what a run knows of each test of its suite beyond its callable, read once from
// the registry, with the tags of each as a list; selection, listing and discovery read it.
#ifndef TAVO_DETAIL_SELECTION_SUITE_VIEW_HPP
#define TAVO_DETAIL_SELECTION_SUITE_VIEW_HPP

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "../../tavo_registry.hpp"
#include "../../tavo_suite.hpp"
#include "../lean_vector.hpp"
#include "../stable_sort.hpp"
#include "../text.hpp"

namespace tavo::detail {

// "[parser][slow]" into its tags, brackets kept, blanks between them allowed. False when the text
// is not of that form, so a misspelt tag is reported rather than never matched.
inline bool split_tags(char const* text, lean_vector<std::string>& tags)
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

// Tags as Catch2 shows them: sorted, written together.
inline std::string sorted_tags(lean_vector<std::string> tags)
{
    stable_sort(tags, [](std::string const& a, std::string const& b) { return a < b; });
    std::string out;
    for (std::string const& tag : tags)
        out += tag;
    return out;
}

// What a run knows of each test of its suite beyond its callable, read once: the name, and for a
// test registered in place its tags, split, and its source file and line. Selection, listing and
// discovery all read this, position for position with the suite.
struct test_facts {
    std::string name;
    char const* tags = nullptr; // "[a][b]" as written, or null
    lean_vector<std::string> tag_list;
    char const* file = nullptr; // null for a test built by hand
    int line = 0;
    bool hidden = false;           // tagged [.]: run only when asked for by name or a pattern
    char const* fixture = nullptr; // a TAVO_TEST_F test's fixture, as written
};

class suite_view {
    // Positions, sorted by name, for finding a test by its name. Only a run that names tests needs
    // them: they are sorted on the first search, not for every run.
    mutable lean_vector<std::size_t> by_name;
    mutable bool sorted = false;

    // The first position, in name order, whose name is not less than `name`.
    template <class Name>
    lean_vector<std::size_t>::const_iterator first_named(Name const& name) const
    {
        if (!sorted) {
            by_name.resize(facts.size());
            for (std::size_t i = 0; i < facts.size(); ++i)
                by_name[i] = i;
            order_by_name(by_name);
            sorted = true;
        }
        return std::lower_bound(by_name.begin(), by_name.end(), name,
                                [this](std::size_t i, Name const& n) { return facts[i].name < n; });
    }

    static std::uint32_t hash_of(std::string const& name)
    {
        std::uint32_t h = 2166136261U; // FNV-1a
        for (char c : name) {
            h ^= static_cast<unsigned char>(c);
            h *= 16777619U;
        }
        return h;
    }

    // The first position, in suite order, whose name an earlier test has too, or the suite's size
    // when every name is unique: through a table of the names' hashes rather than a sort, which
    // costs a run of many tests more than running them does.
    std::size_t first_repeated() const
    {
        std::size_t const n = facts.size();
        std::size_t room = 16;
        while (room < 2 * n)
            room *= 2;
        std::size_t const none = ~std::size_t{0};
        lean_vector<std::size_t> slots(room, none);
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t k = hash_of(facts[i].name) & (room - 1);; k = (k + 1) & (room - 1)) {
                if (slots[k] == none) {
                    slots[k] = i;
                    break;
                }
                if (facts[slots[k]].name == facts[i].name)
                    return i;
            }
        return n;
    }

public:
    lean_vector<test_facts> facts;

    // " (a.cpp:3, b.cpp:9)": where the tests of this name are defined, as far as they are known.
    static std::string sites_of(suite const& s, std::string const& name)
    {
        std::string out;
        lean_vector<registration const*> told; // a test appended twice is defined once
        for (test const& t : s) {
            registration const* const r = registration_of(t);
            if (r == nullptr || r->file == nullptr || name != r->name ||
                std::find(told.begin(), told.end(), r) != told.end())
                continue;
            told.push_back(r);
            out += (out.empty() ? " (" : ", ") + listed(r->file) + ':' + std::to_string(r->line);
        }
        return out.empty() ? out : out + ')';
    }

    // Positions of this suite put in the order of their names, equal names as they came.
    void order_by_name(lean_vector<std::size_t>& positions) const
    {
        stable_sort(positions, [this](std::size_t a, std::size_t b) { return facts[a].name < facts[b].name; });
    }

    // Where the test of this name stands in the suite, or -1.
    template <class Name>
    long long find(Name const& name) const
    {
        auto const at = first_named(name);
        return at != by_name.end() && facts[*at].name == name ? static_cast<long long>(*at) : -1;
    }

    // Empty when every name is unique and every tag text well formed, as selecting by them needs;
    // otherwise what is wrong. A test registered in place brings its tags and site with it.
    std::string read(suite const& s)
    {
        facts.assign(s.size(), test_facts());
        by_name.clear();
        sorted = false;
        for (std::size_t i = 0; i < s.size(); ++i)
            facts[i].name = name_of(s[i]);
        // The second of two equal names in suite order is the one told, as a reader would meet it.
        std::size_t const twice = first_repeated();
        if (twice != s.size())
            return "two tests are named '" + listed(facts[twice].name) + "'" + sites_of(s, facts[twice].name) +
                   "; --run needs every name once";
        for (std::size_t i = 0; i < s.size(); ++i) {
            registration const* const r = registration_of(s[i]);
            if (r == nullptr)
                continue;
            test_facts& f = facts[i];
            if (!split_tags(r->tags, f.tag_list))
                return "test '" + listed(r->name) + "' has tags '" + r->tags + "'; write them as [tag][tag]";
            f.tags = r->tags;
            f.file = r->file;
            f.line = r->line;
            f.fixture = r->fixture;
            f.hidden = false;
            for (std::string const& tag : f.tag_list)
                f.hidden = f.hidden || tag == "[.]";
        }
        return {};
    }
};

} // namespace tavo::detail

#endif
