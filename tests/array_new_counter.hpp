// Array allocation that counts, and fails on demand, to reach the string class's out-of-memory
// paths. Only new[]/delete[] are replaced: the class allocates nothing else, and gtest's own
// allocations stay untouched. The replacement lives in its own source so the compiler cannot
// inline it and misread the pairing of new[] with delete[].
#ifndef ARRAY_NEW_COUNTER_HPP
#define ARRAY_NEW_COUNTER_HPP

extern int array_allocations;
extern int fail_at_allocation; // 0: never fail; n: the n-th allocation from now throws

#endif
