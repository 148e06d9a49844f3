// One-line accessors of the runner's own containers are inlined even without optimisation, so a
// debug build of the source holding main emits none of them as functions of their own.
#ifndef TAVO_DETAIL_ALWAYS_INLINE_HPP
#define TAVO_DETAIL_ALWAYS_INLINE_HPP

#if defined(__GNUC__) || defined(__clang__)
#define TAVO_DETAIL_ALWAYS_INLINE [[gnu::always_inline]] inline
#else
#define TAVO_DETAIL_ALWAYS_INLINE inline
#endif

#endif
