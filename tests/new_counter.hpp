// Scalar allocation that fails on demand, to reach the out-of-memory paths of the listeners, whose
// strings allocate through it. The replacement lives in its own source so the compiler cannot
// inline it and misread the pairing of new with delete.
#ifndef NEW_COUNTER_HPP
#define NEW_COUNTER_HPP

extern int fail_at_new; // 0: never fail; n: the n-th allocation from now throws std::bad_alloc

#endif
