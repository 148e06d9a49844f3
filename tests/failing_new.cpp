/*
 * Replaces the global new and delete with versions built on malloc and free that can throw at a
 * chosen allocation. new[] runs its own countdown and then calls scalar new, so one array
 * allocation can use up a step of both.
 */
#include "failing_new.hpp"

#include <cstddef>
#include <cstdlib>
#include <new>

int fail_at_new = 0;
int fail_at_allocation = 0;
int array_allocations = 0;

namespace {
// A countdown of 1 fails the next call; reaching 0 also switches it off, so later calls succeed.
bool fails_now(int& countdown) { return countdown != 0 && --countdown == 0; }
} // namespace

void* operator new(std::size_t size)
{
    if (fails_now(fail_at_new))
        throw std::bad_alloc();
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

void* operator new[](std::size_t size)
{
    ++array_allocations;
    if (fails_now(fail_at_allocation))
        throw std::bad_alloc();
    return ::operator new(size);
}
void operator delete[](void* p) noexcept { ::operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { ::operator delete(p); }
