// The sections of the running test: which were found, which ran to their end, which runs next.
#ifndef TAVO_DETAIL_SECTIONS_HPP
#define TAVO_DETAIL_SECTIONS_HPP

#include <cstddef>
#include <cstring>
#include <exception>
#include <string>
#include <utility>

#include "../tavo_section.hpp"
#include "check_core.hpp"
#include "crash_site.hpp"
#include "failed_checks.hpp"
#include "generation.hpp"
#include "lean_vector.hpp"
#include "platform/basic.hpp"

namespace tavo::detail {

// What a test's sections did, in order, for a report that shows them: each entry and exit, with
// the checks run and failed so far in the test and the time.
struct section_event {
    bool enter = true;
    std::string name, file; // of an entry
    int line = 0;
    unsigned long long checks = 0;
    std::size_t failures = 0;
    long long nanoseconds = 0; // on a clock of its own

    static section_event now(bool entering)
    {
        long long const t = platform::monotonic_nanoseconds();
        section_event e;
        e.enter = entering;
        e.checks = checks_so_far();
        e.failures = failed_checks::count();
        e.nanoseconds = t;
        return e;
    }
};

// A tree of the sections met so far, grown as each run of the test meets new ones. A run enters
// at most one section under each section it is in: the first, in the order met, whose paths have
// not all run. After the run, the innermost section it entered counts as done (what it did not
// reach, it would not reach on another run either), and so does every section around it whose
// own sections are all done, unless the run left it by an exception: sections after the point
// where it was left may be still unmet. The test is over when its top counts as done.
//
// A generator is a node whose children are its values, one entered on each run: the first not
// done. It is entered as a section is, one under each section, but the value it enters stays
// entered until the section around it is left, so what follows it in that section (sections,
// other generators) runs once for each value. Its values are made as they are first entered, so
// a generator of a million values costs nothing for those not reached yet.
class section_tree {
    struct node {
        std::string name;
        char const* file;
        int line;
        std::size_t parent;
        std::size_t hash;                // of its site under its parent, where the index finds it
        std::size_t children = 0;        // met so far
        std::size_t first = 0, last = 0; // of those, in the order met; 0 for none
        std::size_t next = 0;            // the section met after this one under its parent
        std::size_t expected = 0;        // the one of its sections likely met next: see enter
        std::size_t done_children = 0;   // of those, the ones done
        bool done = false;
        bool entered_one = false; // a section under this one was entered in this run
        bool finished = false;    // this run left the section at the end of its body
        bool passed = false;      // this run met a generator under it and entered none of its values
        int exceptions = 0;       // uncaught when the run entered it
        std::size_t levels = 0;   // of the path a run is limited to, those met down to here
        // A generator: its count of values, the next to make and the end of those it may make
        // (one alone when the run is limited to it).
        bool generator = false;
        std::size_t values = 0, next_value = 0, end_value = 0;
        bool choice_known = false; // whether the run is limited to one of its values was decided
        bool chosen = false;       // it is: its value takes a name of the path
        // A generator's value: which one; it stays entered until its section is left.
        bool generated = false;
        std::size_t value = 0;
    };
    lean_vector<node> nodes;
    // Every section but the top, by its parent and site: open addressing over a power of two
    // slots, 0 for an empty one (the top is no one's child), at most half of them full. A test
    // may meet thousands of sections side by side, on each of as many runs.
    lean_vector<std::size_t> index;
    std::size_t cursor = 0;  // the section the test is in; 0, the test itself, outside all
    std::size_t deepest = 0; // the innermost section entered in this run
    std::size_t depth = 0;   // of the cursor: how many sections the test is in
    // The names of the sections the test is in, outermost first, kept as they are entered and
    // left. Shorter than `depth` once memory ran out for one, until the test is back above it.
    lean_vector<std::string> names_now;
    bool trace_lost = false;

    lean_vector<std::string> names_of(std::size_t at) const
    {
        lean_vector<std::string> names;
        for (; at != 0; at = nodes[at].parent)
            if (!nodes[at].generator) // its value is on the path
                names.push_back(nodes[at].name);
        names.reverse();
        return names;
    }

    // Where a crash record says the test is; without the place if memory ran out for a name.
    void now_in(std::size_t at) const
    {
        if (names_now.size() == depth)
            crash_site::set(names_now, nodes[at].file, nodes[at].line);
        else
            crash_site::clear();
    }

    static bool same_site(node const& n, char const* name, char const* file, int line, bool generator = false)
    {
        return n.line == line && n.generator == generator && (n.file == file || std::strcmp(n.file, file) == 0) &&
               std::strcmp(n.name.c_str(), name) == 0;
    }

    // Of the parent, the name and the line. The file is left to same_site: one file may come as
    // two pointers (a header's inline function in two sources), and hashing its text would cost
    // a pass over the path for every lookup; one name on one line of two files is rare.
    static std::size_t hash_of(std::size_t parent, char const* name, int line)
    {
        unsigned long long h = 14695981039346656037ULL;
        for (; *name != '\0'; ++name)
            h = (h ^ static_cast<unsigned char>(*name)) * 1099511628211ULL;
        h ^= parent * 0x9e3779b97f4a7c15ULL + static_cast<unsigned>(line);
        return static_cast<std::size_t>(h ^ (h >> 29));
    }

    // The index's slot of this site under `parent`: its section's, or the empty one it would take.
    std::size_t slot_of(std::size_t h, std::size_t parent, char const* name, char const* file, int line,
                        bool generator = false) const
    {
        std::size_t const mask = index.size() - 1;
        for (std::size_t i = h & mask;; i = (i + 1) & mask) {
            std::size_t const at = index[i];
            if (at == 0 || (nodes[at].hash == h && nodes[at].parent == parent &&
                            same_site(nodes[at], name, file, line, generator)))
                return i;
        }
    }

    // A new child of `parent`, last of those met.
    std::size_t add_child(std::size_t parent, std::string name, char const* file, int line, std::size_t h)
    {
        make_room();
        std::size_t const added = nodes.size();
        nodes.push_back(node{std::move(name), file, line, parent, h});
        node& p = nodes[parent];
        ++p.children;
        (p.last == 0 ? p.first : nodes[p.last].next) = added;
        p.last = added;
        return added;
    }

    // The section or generator of this site under the cursor, added when first met.
    std::size_t found_or_added(char const* name, char const* file, int line, bool generator)
    {
        std::size_t const h = hash_of(cursor, name, line);
        std::size_t found = index.empty() ? 0 : index[slot_of(h, cursor, name, file, line, generator)];
        if (found == 0) {
            found = add_child(cursor, name, file, line, h);
            nodes[found].generator = generator;
            index[slot_of(h, cursor, name, file, line, generator)] = found;
        }
        return found;
    }

    // Into a section or a generator's value, found under the cursor, which enters nothing else
    // under it in this run.
    void step_in(std::size_t at, std::size_t levels)
    {
        nodes[cursor].entered_one = true;
        nodes[nodes[at].parent].entered_one = true;
        cursor = deepest = at;
        ++depth;
        nodes[cursor].exceptions = std::uncaught_exceptions();
        nodes[cursor].levels = levels;
        if (names_now.size() + 1 == depth) {
            try {
                names_now.push_back(nodes[cursor].name);
            } catch (...) { // NOLINT(bugprone-empty-catch): out of memory, the records go without the place
            }
        }
        failed_checks::enter_path(nodes[cursor].name);
        now_in(cursor);
        note([&] {
            section_event e = section_event::now(true);
            e.name = nodes[cursor].name;
            e.file = nodes[cursor].file;
            e.line = nodes[cursor].line;
            return e;
        });
    }

    // Out of the section or value the cursor is in: a value to the section around its generator.
    void step_out(bool finished)
    {
        note([] { return section_event::now(false); });
        nodes[cursor].finished = finished;
        cursor = nodes[cursor].parent;
        if (nodes[cursor].generator) {
            nodes[cursor].finished = finished;
            cursor = nodes[cursor].parent;
        }
        --depth;
        if (names_now.size() > depth)
            names_now.pop_back();
        failed_checks::leave_path();
        now_in(cursor);
    }

    // Whether a name given to limit the run picks this value: its whole name or its text alone.
    static bool picks(std::string const& wanted, std::string const& name, std::string const& text)
    {
        return wanted == name || wanted == text;
    }

    static std::string value_name(std::size_t at, std::size_t count, std::string const& text)
    {
        return "generated value " + std::to_string(at + 1) + " of " + std::to_string(count) + ": " + text;
    }

    // Room in the index for one more section, before the node is added.
    void make_room()
    {
        if (2 * nodes.size() < index.size())
            return;
        lean_vector<std::size_t> grown(index.empty() ? 16 : 2 * index.size(), 0);
        std::size_t const mask = grown.size() - 1;
        for (std::size_t at = 1; at < nodes.size(); ++at) {
            std::size_t i = nodes[at].hash & mask;
            while (grown[i] != 0)
                i = (i + 1) & mask;
            grown[i] = at;
        }
        index = std::move(grown);
    }

    void mark_done(std::size_t at)
    {
        if (nodes[at].done)
            return;
        nodes[at].done = true;
        if (at != 0)
            ++nodes[nodes[at].parent].done_children;
    }

public:
    lean_vector<section_event> trace; // this test's, every run of it; empty if memory ran out

    // Out of memory for one more event: a report goes without the sections, never a test.
    template <class Make>
    void note(Make const& make) noexcept
    {
        if (trace_lost)
            return;
        try {
            trace.push_back(make());
        } catch (...) {
            trace.clear();
            trace_lost = true;
        }
    }

    section_tree() { clear(); }

    // A new test.
    void clear()
    {
        nodes.assign(1, node{std::string(), "", 0, 0, 0});
        index.clear();
        cursor = deepest = depth = 0;
        names_now.clear();
        trace.clear();
        trace_lost = false;
    }

    // True once the test met a section in any run.
    bool used() const { return nodes.size() > 1; }

    void begin_run()
    {
        // What the last run entered, the only sections it marked: the path down to its deepest.
        for (std::size_t at = deepest;; at = nodes[at].parent) {
            nodes[at].entered_one = nodes[at].finished = nodes[at].passed = false;
            if (at == 0)
                break;
        }
        cursor = deepest = depth = 0;
        names_now.clear();
        failed_checks::clear_path();
        crash_site::clear();
    }

    bool enter(char const* name, char const* file, int line)
    {
        name = name != nullptr ? name : "";
        file = file != nullptr ? file : "";
        // Each run meets the sections under one in the order the last met them, so the one after
        // the last found is nearly always the one asked for, and no hash need be computed.
        std::size_t found = nodes[cursor].expected;
        if (found == 0 || !same_site(nodes[found], name, file, line))
            found = found_or_added(name, file, line, false);
        nodes[cursor].expected = nodes[found].next != 0 ? nodes[found].next : nodes[cursor].first;
        // Off the path a run was limited to, a section counts as done before it runs. After a
        // generator this run entered none of, it is met here in no run: on those that enter a
        // value, it is under the value.
        std::size_t const level = nodes[cursor].levels;
        if ((level < only_path().size() && nodes[found].name != only_path()[level]) || nodes[cursor].passed)
            mark_done(found);
        if (nodes[cursor].entered_one || nodes[found].done)
            return false;
        step_in(found, level + 1);
        return true;
    }

    void leave()
    {
        // The values of generators in the section end with it.
        while (nodes[cursor].generated)
            step_out(std::uncaught_exceptions() == nodes[cursor].exceptions);
        step_out(std::uncaught_exceptions() == nodes[cursor].exceptions);
    }

    // The index of the value the generator at this site gives in this run: the one it gave if it
    // was met before in the section the run is in, else its first value not done, which the run
    // enters; its first when it may enter none (another section or generator under the same
    // section was entered, or all its values are done). A run limited to a path is limited to
    // one value where the name at that depth is one of the generator's, whole or its text alone;
    // else the generator limits nothing and the name is for what follows it.
    std::size_t generate(char const* file, int line, std::size_t count, value_text text, void const* values)
    {
        file = file != nullptr ? file : "";
        for (std::size_t at = cursor; nodes[at].generated; at = nodes[nodes[at].parent].parent)
            if (same_site(nodes[nodes[at].parent], "", file, line, true))
                return nodes[at].value;
        std::size_t const g = found_or_added("", file, line, true);
        std::size_t const level = nodes[cursor].levels;
        if (!nodes[g].choice_known) {
            nodes[g].choice_known = true;
            nodes[g].values = nodes[g].end_value = count;
            for (std::size_t i = 0; level < only_path().size() && i < count; ++i) {
                std::string const t = text(values, i);
                if (picks(only_path()[level], value_name(i, count, t), t)) {
                    nodes[g].next_value = i;
                    nodes[g].end_value = i + 1;
                    nodes[g].chosen = true;
                    break;
                }
            }
        }
        if (nodes[cursor].entered_one || nodes[g].done) {
            nodes[cursor].passed = true;
            return 0;
        }
        // Values are entered in order, each until it is done: the first not done is at or after
        // the last entered.
        std::size_t at = nodes[g].expected;
        while (at != 0 && nodes[at].done)
            at = nodes[at].next;
        if (at == 0) {
            if (nodes[g].next_value >= nodes[g].end_value) {
                nodes[cursor].passed = true;
                return 0;
            }
            std::size_t const i = nodes[g].next_value++;
            std::string name = value_name(i, count, text(values, i));
            std::size_t const h = hash_of(g, name.c_str(), line);
            at = add_child(g, std::move(name), file, line, h);
            nodes[at].generated = true;
            nodes[at].value = i;
            index[slot_of(h, g, nodes[at].name.c_str(), file, line)] = at;
        }
        nodes[g].expected = at;
        step_in(at, level + (nodes[g].chosen ? 1 : 0));
        return nodes[at].value;
    }

    // The path of the innermost section this run entered, outermost first.
    lean_vector<std::string> path() const { return names_of(deepest); }

    // Marks what this run finished, `returned` when the test's body did; true while a path is
    // left to run.
    bool end_run(bool returned)
    {
        while (nodes[cursor].generated) // the values of generators outside all sections
            step_out(returned);
        failed_checks::clear_path();
        crash_site::clear();
        // The sections around the deepest were entered, so none was done before.
        // A generator is done with its values. What follows it in its section is in its values, so
        // with the generator done, the section has nothing left unmet, however the run left it.
        std::size_t at = deepest;
        mark_done(at);
        while (at != 0) {
            std::size_t const child = at;
            at = nodes[at].parent;
            bool const all = nodes[at].done_children == nodes[at].children &&
                             nodes[at].next_value >= nodes[at].end_value; // a generator made all it may
            bool const through = nodes[at].generator || (nodes[child].generator && nodes[child].done);
            if (all && (through || (at == 0 ? returned : nodes[at].finished)))
                mark_done(at);
        }
        return !nodes[0].done;
    }

    // The names of the section path a run is limited to (Catch2's -c), outermost first: at each of
    // those depths only the section of that name runs; below them, all do. Empty: every section.
    static lean_vector<std::string>& only_path()
    {
        static lean_vector<std::string> path;
        return path;
    }

    // The running test's; tests run one at a time.
    static section_tree& current()
    {
        static section_tree t;
        return t;
    }
};

inline bool enter_section(char const* name, char const* file, int line)
{
    return section_tree::current().enter(name, file, line);
}

inline std::size_t generate_value(char const* file, int line, std::size_t count, value_text text, void const* values)
{
    return section_tree::current().generate(file, line, count, text, values);
}

inline void leave_section() { section_tree::current().leave(); }

// Set from start-up on in every program that runs tests, as the check's handlers are.
inline bool const sections_tracked = [] {
    on_section_enter = &enter_section;
    on_section_leave = &leave_section;
    on_generate = &generate_value;
    return true;
}();

} // namespace tavo::detail

#endif
