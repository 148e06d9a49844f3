/*
 * Replaces the program's array new and delete, counting each request before handing it to plain
 * new.
 */
#include "array_new_counter.hpp"

#include <cstddef>
#include <new>

int array_allocations = 0;
int fail_at_allocation = 0;

void* operator new[](std::size_t size)
{
    ++array_allocations;
    // Set to 2, the first allocation leaves 1; the second reaches 0 and throws, which also disarms
    // it.
    if (fail_at_allocation != 0 && --fail_at_allocation == 0)
        throw std::bad_alloc();
    return ::operator new(size);
}
void operator delete[](void* p) noexcept { ::operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { ::operator delete(p); }
