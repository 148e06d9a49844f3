// Allocation that fails on demand, to reach out-of-memory paths: the string class allocates with
// new[], the listeners' strings with new. The replacements live in their own source so the
// compiler cannot inline them and misread the pairing of new with delete.
#ifndef FAILING_NEW_HPP
#define FAILING_NEW_HPP

// Each countdown: 0 never fails; n makes the n-th allocation from now throw std::bad_alloc.
extern int fail_at_new;        // scalar new
extern int fail_at_allocation; // array new[]
extern int array_allocations;  // every new[] so far

#endif
