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
class section_tree {
    struct node {
        std::string name;
        char const* file;
        int line;
        std::size_t parent;
        lean_vector<std::size_t> children;
        bool done = false;
        bool entered_one = false; // a section under this one was entered in this run
        bool finished = false;    // this run left the section at the end of its body
        int exceptions = 0;       // uncaught when the run entered it
    };
    lean_vector<node> nodes;
    std::size_t cursor = 0;  // the section the test is in; 0, the test itself, outside all
    std::size_t deepest = 0; // the innermost section entered in this run
    bool trace_lost = false;

    lean_vector<std::string> names_of(std::size_t at) const
    {
        lean_vector<std::string> names;
        for (; at != 0; at = nodes[at].parent)
            names.push_back(nodes[at].name);
        for (std::size_t i = 0, j = names.size(); i + 1 < j; ++i, --j)
            std::swap(names[i], names[j - 1]);
        return names;
    }

    // Where failed checks and a crash record say the test is.
    void now_in(std::size_t at) const
    {
        lean_vector<std::string> names;
        try {
            names = names_of(at);
        } catch (...) { // NOLINT(bugprone-empty-catch): out of memory, the records go without the place
        }
        failed_checks::set_path(names);
        crash_site::set(names, nodes[at].file, nodes[at].line);
    }

    static bool same_site(node const& n, char const* name, char const* file, int line)
    {
        return n.line == line && n.name == name && (n.file == file || std::strcmp(n.file, file) == 0);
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
        nodes.assign(1, node{std::string(), "", 0, 0, {}});
        cursor = deepest = 0;
        trace.clear();
        trace_lost = false;
    }

    // True once the test met a section in any run.
    bool used() const { return nodes.size() > 1; }

    void begin_run()
    {
        for (node& n : nodes)
            n.entered_one = n.finished = false;
        cursor = deepest = 0;
        failed_checks::set_path({});
        crash_site::clear();
    }

    bool enter(char const* name, char const* file, int line)
    {
        name = name != nullptr ? name : "";
        file = file != nullptr ? file : "";
        std::size_t found = 0;
        for (std::size_t c : nodes[cursor].children)
            if (same_site(nodes[c], name, file, line))
                found = c;
        if (found == 0) {
            found = nodes.size();
            nodes.push_back(node{name, file, line, cursor, {}});
            nodes[cursor].children.push_back(found);
        }
        // Off the path a run was limited to, a section counts as done before it runs.
        if (!only_path().empty()) {
            std::size_t depth = 0;
            for (std::size_t at = cursor; at != 0; at = nodes[at].parent)
                ++depth;
            if (depth < only_path().size() && nodes[found].name != only_path()[depth])
                nodes[found].done = true;
        }
        if (nodes[cursor].entered_one || nodes[found].done)
            return false;
        nodes[cursor].entered_one = true;
        cursor = deepest = found;
        nodes[cursor].exceptions = std::uncaught_exceptions();
        now_in(cursor);
        note([&] {
            section_event e = section_event::now(true);
            e.name = name;
            e.file = file;
            e.line = line;
            return e;
        });
        return true;
    }

    void leave()
    {
        note([] { return section_event::now(false); });
        nodes[cursor].finished = std::uncaught_exceptions() == nodes[cursor].exceptions;
        cursor = nodes[cursor].parent;
        now_in(cursor);
    }

    // The path of the innermost section this run entered, outermost first.
    lean_vector<std::string> path() const { return names_of(deepest); }

    // Marks what this run finished, `returned` when the test's body did; true while a path is
    // left to run.
    bool end_run(bool returned)
    {
        failed_checks::set_path({});
        crash_site::clear();
        std::size_t at = deepest;
        nodes[at].done = true;
        while (at != 0) {
            at = nodes[at].parent;
            bool all = true;
            for (std::size_t c : nodes[at].children)
                all = all && nodes[c].done;
            nodes[at].done = all && (at == 0 ? returned : nodes[at].finished);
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

inline void leave_section() { section_tree::current().leave(); }

// Set from start-up on in every program that runs tests, as the check's handlers are.
inline bool const sections_tracked = [] {
    on_section_enter = &enter_section;
    on_section_leave = &leave_section;
    return true;
}();

} // namespace tavo::detail

#endif
