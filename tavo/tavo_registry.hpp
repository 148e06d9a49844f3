// registration: a test defined with TAVO_TEST, kept in a list built during static initialisation.
#ifndef TAVO_TAVO_REGISTRY_HPP
#define TAVO_TAVO_REGISTRY_HPP

#include "tavo_base.hpp"

namespace tavo {

// One node per test in static storage, linked without allocating. A source that only defines
// tests needs nothing heavier than this and the check, which keeps it quick to compile; the
// program's main turns the list into a suite (tavo::registered()).
class registration {
    struct chain {
        registration* head;
        registration* tail;
    };

    // Constant-initialised on first use, so registering works from any static constructor.
    static chain& list()
    {
        static chain c{nullptr, nullptr};
        return c;
    }

public:
    void (*const fn)();
    char const* const name;
    registration* next = nullptr;

    registration(void (*f)(), char const* n) : fn(f), name(n)
    {
        chain& c = list();
        (c.tail != nullptr ? c.tail->next : c.head) = this;
        c.tail = this;
    }
    registration(registration const&) = delete;
    registration& operator=(registration const&) = delete;

    // The first test registered; the rest follow through `next`, in order of registration: the
    // order of definition within a source, the order of static initialisation across sources.
    static registration const* first() { return list().head; }
};

} // namespace tavo

// Defines a test function and registers it under its own identifier.
#define TAVO_TEST(fn)                                                                                                  \
    void fn();                                                                                                         \
    static ::tavo::registration tavo_registration_##fn(&(fn), #fn);                                                    \
    void fn()

#endif
