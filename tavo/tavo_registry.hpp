// registration: a test defined in place (TAVO_TEST, TAVO_CASE, a fixture's, a type list's), kept in
// a list built during static initialisation.
#ifndef TAVO_TAVO_REGISTRY_HPP
#define TAVO_TAVO_REGISTRY_HPP

#include "detail/check_core.hpp"
#include "detail/suite_once.hpp"
#include "tavo_section.hpp"
#include "tavo_skip.hpp"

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
    // The fixture a TAVO_TEST_F test derives from, as the source spells it; or null. GoogleTest's
    // command line names such a test after it.
    char const* const fixture = nullptr;
    registration* next = nullptr;

    // Out of line: a source of a thousand tests has a thousand of these in its static initialiser,
    // which the optimiser would otherwise inline and work over one by one.
    TAVO_NOINLINE registration(void (*f)(), char const* n, char const* t = nullptr, char const* at_file = nullptr,
                               int at_line = 0, char const* of_fixture = nullptr)
        : fn(f), name(n), tags(t), file(at_file), line(at_line), fixture(of_fixture)
    {
        link();
    }
    TAVO_NOINLINE registration(void (*run)(void*, size_type), void* owner, size_type r, char const* n, char const* t,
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

namespace detail {

template <class... Types>
struct type_list {
};

// "name<type>" for the type at `index` of a list as the source spells it ("int, std::pair<int,
// long>"): split at the commas outside brackets, blanks around each type trimmed. Kept for the
// program's life, as the registration that names it.
inline char const* typed_name(char const* name, char const* types, unsigned index)
{
    char const* from = types;
    int depth = 0;
    for (char const* p = types;; ++p) {
        bool const ends = *p == '\0' || (*p == ',' && depth == 0);
        if (ends && index == 0) {
            char const* to = p;
            while (*from == ' ')
                ++from;
            while (to > from && to[-1] == ' ')
                --to;
            registration::size_type n = 0;
            while (name[n] != '\0')
                ++n;
            char* const out = new char[n + static_cast<registration::size_type>(to - from) + 3];
            char* o = out;
            for (char const* c = name; *c != '\0'; ++c)
                *o++ = *c;
            *o++ = '<';
            for (char const* c = from; c != to; ++c)
                *o++ = *c;
            *o++ = '>';
            *o = '\0';
            return out;
        }
        if (*p == '\0')
            return name;
        if (ends) {
            --index;
            from = p + 1;
        }
        depth +=
            (*p == '<' || *p == '(' || *p == '[' || *p == '{') - (*p == '>' || *p == ')' || *p == ']' || *p == '}');
    }
}

// One registration per type of the list, in its order, each running Body<Type>::run. The names
// are taken in order: the elements of a braced list are initialised from left to right.
template <template <class> class Body, class List>
class typed_tests;
template <template <class> class Body, class... Types>
class typed_tests<Body, type_list<Types...>> {
    char const* const name;
    char const* const types;
    unsigned next = 0;

    char const* take_name() { return typed_name(name, types, next++); }

public:
    registration tests[sizeof...(Types)];

    typed_tests(char const* n, char const* t, char const* file, int line, char const* tags = nullptr)
        : name(n), types(t), tests{registration(&Body<Types>::run, take_name(), tags, file, line)...}
    {
    }
};

// A fixture built for one run of its test and destroyed after it. A failed check in its
// destructor, when that is declared noexcept(false), fails the test; after the body has thrown it
// is recorded too, and what the body threw is what ends the test. A fixture with a static
// set_up_suite() has it run once in the process before the first of its tests (suite_once).
template <class Fixture, class Declared>
void run_fixture(char const* name)
{
    if constexpr (has_suite_set_up<Declared>(0))
        set_up_suite_once<Declared>(name);
    else
        static_cast<void>(name);
    auto* const f = new Fixture; // what the constructor throws is the test's error
    try {
        f->tavo_body();
    } catch (...) {
        try {
            delete f;
        } catch (...) { // NOLINT(bugprone-empty-catch): its failure is recorded, the body's counts
        }
        throw;
    }
    delete f;
}

} // namespace detail
} // namespace tavo

// A test named by its text alone, with tags after it if any: TAVO_CASE("parses an empty file",
// "[parser]"). The function has no name to invent and is local to its source, so two sources may
// hold tests whose texts differ and whose functions would have had the same name.
// The function is the one instantiation of a template: a test that always skips or fails never
// returns, for which Clang's -Wmissing-noreturn asks the function to be marked, and a function
// these macros declare cannot be; it asks nothing of an instantiation.
#define TAVO_CASE(...) TAVO_CASE_I(TAVO_DETAIL_CAT(tavo_case_, __COUNTER__), __VA_ARGS__, nullptr, )
#define TAVO_CASE_I(fn, name, tags, ...) TAVO_CASE_AS(fn, name, tags)
// NOLINTBEGIN(bugprone-macro-parentheses): fn names a template, whose name a parenthesis would cut
// from its arguments
#define TAVO_CASE_AS(fn, name, tags) TAVO_CASE_IN(fn, name, tags, nullptr)
#define TAVO_CASE_IN(fn, name, tags, fixture)                                                                          \
    template <class>                                                                                                   \
    static void fn();                                                                                                  \
    static ::tavo::registration TAVO_DETAIL_CAT(fn, _registration)(&fn<void>, name, tags, __FILE__, __LINE__,          \
                                                                   fixture);                                           \
    template <class>                                                                                                   \
    void fn()
// NOLINTEND(bugprone-macro-parentheses)

// A test whose body is a member of a class derived from `fixture`, built before the body and
// destroyed after it for each run of the test (each path through its sections):
// TAVO_TEST_F(database, "inserts a row", "[db]") { ... }
// The body is a template's one instantiation for the reason TAVO_CASE's is.
#define TAVO_TEST_F(fixture, ...)                                                                                      \
    TAVO_TEST_F_I(TAVO_DETAIL_CAT(tavo_fixture_, __COUNTER__), fixture, __VA_ARGS__, nullptr, )
#define TAVO_TEST_F_I(id, fixture, name, tags, ...)                                                                    \
    namespace {                                                                                                        \
    struct id : fixture {                                                                                              \
        template <class = void>                                                                                        \
        void tavo_body();                                                                                              \
    };                                                                                                                 \
    }                                                                                                                  \
    TAVO_CASE_IN(TAVO_DETAIL_CAT(id, _run), name, tags, #fixture)                                                      \
    {                                                                                                                  \
        ::tavo::detail::run_fixture<id, fixture>(#fixture);                                                            \
    }                                                                                                                  \
    template <class>                                                                                                   \
    void id::tavo_body()

// One test per type of the list, named "text<type>" as the list spells the type:
// TAVO_TEST_TEMPLATE("round-trips", T, int, long, std::string) { T value{}; ... }
#define TAVO_TEST_TEMPLATE(name, T, ...)                                                                               \
    TAVO_TEMPLATE_CASE_I(TAVO_DETAIL_CAT(tavo_typed_, __COUNTER__), name, nullptr, T, __VA_ARGS__)

// The same with tags, which every one of its tests carries:
// TAVO_TEMPLATE_CASE("round-trips", "[io]", T, int, long, std::string) { T value{}; ... }
#define TAVO_TEMPLATE_CASE(name, tags, T, ...)                                                                         \
    TAVO_TEMPLATE_CASE_I(TAVO_DETAIL_CAT(tavo_typed_, __COUNTER__), name, tags, T, __VA_ARGS__)
#define TAVO_TEMPLATE_CASE_I(id, name, tags, T, ...)                                                                   \
    namespace {                                                                                                        \
    template <class T>                                                                                                 \
    struct id {                                                                                                        \
        static void run();                                                                                             \
    };                                                                                                                 \
    ::tavo::detail::typed_tests<id, ::tavo::detail::type_list<__VA_ARGS__>>                                            \
        TAVO_DETAIL_CAT(id, _tests)(name, #__VA_ARGS__, __FILE__, __LINE__, tags);                                     \
    }                                                                                                                  \
    template <class T>                                                                                                 \
    void id<T>::run()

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
