// What the process holds on its heap, and what a repeated action leaves there
// once a warm-up brought the ORB's and the stand-in's own tables to their
// working size.
#ifndef KOV_TESTS_SUPPORT_HEAP_H
#define KOV_TESTS_SUPPORT_HEAP_H

#include <malloc.h>

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator statistics (GCC ships no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace kov::testing {

// Bytes the process holds on its heap now.
inline size_t allocated_bytes() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

// Far less than one object reference, or one call name, per round.
constexpr long kBytesPerRoundAllowed = 16;

// What `round` left on the heap over `rounds` rounds after `warm_up` rounds.
template <class Round>
long heap_growth(Round round, int rounds, int warm_up = 50) {
    for (int i = 0; i < warm_up; ++i) round();
    const size_t before = allocated_bytes();
    for (int i = 0; i < rounds; ++i) round();
    return static_cast<long>(allocated_bytes()) - static_cast<long>(before);
}

}  // namespace kov::testing

#endif
