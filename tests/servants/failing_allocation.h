// Makes the next allocation through `new (std::nothrow)` fail, as when the
// process runs out of memory: the servant factories allocate that way.
#ifndef KOV_TESTS_SERVANTS_FAILING_ALLOCATION_H
#define KOV_TESTS_SERVANTS_FAILING_ALLOCATION_H

void fail_next_nothrow_allocation();

#endif
