// How the runner's code is laid out for the optimiser: what every check's failure path and a few
// rarely taken calls are kept as (out of line), and what the parts that run once a run are.
#ifndef TAVO_DETAIL_COLD_HPP
#define TAVO_DETAIL_COLD_HPP

// TAVO_NOINLINE keeps a function out of line: a source of a thousand tests then holds a thousand
// calls, not a thousand copies. TAVO_COLD does that too and marks it rarely run, for the failure
// paths of checks, so each check costs its caller only a test and a call on the cold path.
//
// TAVO_DETAIL_COLD marks, without keeping it out of line, what runs once a run, or only when a test
// fails, errs or skips, or only for a listing or the help: an optimising build compiles it for size
// and inlines less into it, so the source holding main spends its optimiser on the paths every
// test takes.
#if defined(__GNUC__) || defined(__clang__)
#define TAVO_NOINLINE __attribute__((noinline))
#define TAVO_COLD __attribute__((noinline, cold))
#define TAVO_DETAIL_COLD [[gnu::cold]]
#elif defined(_MSC_VER)
#define TAVO_NOINLINE __declspec(noinline)
#define TAVO_COLD __declspec(noinline)
#define TAVO_DETAIL_COLD
#else
#define TAVO_NOINLINE
#define TAVO_COLD
#define TAVO_DETAIL_COLD
#endif

#endif
