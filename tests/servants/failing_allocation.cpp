// Replaces the process's non-throwing operator new (the module's shared library
// resolves to this one) so that a test can make one allocation fail.
#include "failing_allocation.h"

#include <new>

namespace {
bool fail_next = false;
}

void fail_next_nothrow_allocation() { fail_next = true; }

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (fail_next) {
        fail_next = false;
        return nullptr;
    }
    // The ordinary operator new, so that the ordinary operator delete that
    // destroys the servant frees the block the way it was allocated.
    try {
        return ::operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
