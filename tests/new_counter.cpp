/*
 * Replaces global new and delete with malloc and free; a counter of 2 lets one allocation pass,
 * fails the second and then rests at 0.
 */
#include "new_counter.hpp"

#include <cstddef>
#include <cstdlib>
#include <new>

int fail_at_new = 0;

void* operator new(std::size_t size)
{
    if (fail_at_new != 0 && --fail_at_new == 0)
        throw std::bad_alloc();
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
