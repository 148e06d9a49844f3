// registration: a test defined with TAVO_TEST, kept in a list built during static initialisation.
#ifndef TAVO_TAVO_REGISTRY_HPP
#define TAVO_TAVO_REGISTRY_HPP

#include "detail/check_core.hpp"

namespace tavo {

// One node per test in static storage, linked without allocating. A source that only defines
// tests needs nothing heavier than this and the check, which keeps it quick to compile; the
// program's main turns the list into a suite (tavo::registered()).
class registration {
    struct chain {
        registration* head;
        registration* tail;
    };

    // Constant-initialised, before any constructor runs, so registering works from any static
    // constructor; one variable in the whole program, with no function to reach it through.
    static inline chain list{nullptr, nullptr};

    void link()
    {
        (list.tail != nullptr ? list.tail->next : list.head) = this;
        list.tail = this;
    }

public:
    using size_type = decltype(sizeof 0); // std::size_t, without the header that names it

    // A test defined in place has a function; a row of a table has none and is run through the
    // table that holds it, which owns the row, the name and this node.
    void (*const fn)();
    void (*const run_row)(void* table, size_type row) = nullptr;
    void* const table = nullptr;
    size_type const row = 0;
    char const* const name;
    char const* const tags; // "[tag][tag]", or null
    char const* const file; // where the test is defined, for listings that lead to it; or null
    int const line;
    registration* next = nullptr;

    registration(void (*f)(), char const* n, char const* t = nullptr, char const* at_file = nullptr, int at_line = 0)
        : fn(f), name(n), tags(t), file(at_file), line(at_line)
    {
        link();
    }
    registration(void (*run)(void*, size_type), void* owner, size_type r, char const* n, char const* t,
                 char const* at_file = nullptr, int at_line = 0)
        : fn(nullptr), run_row(run), table(owner), row(r), name(n), tags(t), file(at_file), line(at_line)
    {
        link();
    }
    registration(registration const&) = delete;
    registration& operator=(registration const&) = delete;

    // The first test registered; the rest follow through `next`, in order of registration: the
    // order of definition within a source, the order of static initialisation across sources.
    static registration const* first() { return list.head; }
};

} // namespace tavo

// The name is the identifier; a second argument gives tags, as in TAVO_TEST(parses, "[parser][fast]").
// The empty last argument keeps a one-argument use valid for a variadic macro.
#define TAVO_TEST(...) TAVO_TEST_(__VA_ARGS__, nullptr, )
#define TAVO_TEST_(fn, tags, ...) TAVO_TEST_NAMED_(fn, #fn, tags)

// A test under a free-text name, taken whole: TAVO_TEST_NAMED(parsesEmpty, "parses an empty file")
// or with tags after it, TAVO_TEST_NAMED(parsesEmpty, "parses an empty file", "[parser]").
#define TAVO_TEST_NAMED(...) TAVO_TEST_NAMED_I(__VA_ARGS__, nullptr, )
#define TAVO_TEST_NAMED_I(fn, name, tags, ...) TAVO_TEST_NAMED_(fn, name, tags)
#define TAVO_TEST_NAMED_(fn, name, tags)                                                                               \
    void fn();                                                                                                         \
    static ::tavo::registration tavo_registration_##fn(&(fn), name, tags, __FILE__, __LINE__);                         \
    void fn()

#endif
