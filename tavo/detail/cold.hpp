// Parts of the runner that run once a run, or only when a test fails, errs or skips, or only for a
// listing or the help: an optimising build compiles them for size and inlines less into them, so
// the source holding main spends its optimiser on the paths every test takes.
#ifndef TAVO_DETAIL_COLD_HPP
#define TAVO_DETAIL_COLD_HPP

#if defined(__GNUC__) || defined(__clang__)
#define TAVO_DETAIL_COLD [[gnu::cold]]
#else
#define TAVO_DETAIL_COLD
#endif

#endif
