// The runtime services the conversions use through the machine interface the
// module was started with: the allocator for the blocks and strings a reader
// hands the runtime, the size of a block a writer is given, and decimal
// formatting. The record is looked up at every call, so that the record of a
// later start serves at once; a missing record or service fails the call.
#ifndef KOV_JAVABRIDGE_CONVERSIONS_RUNTIME_SERVICES_H
#define KOV_JAVABRIDGE_CONVERSIONS_RUNTIME_SERVICES_H

#include <cstdint>

namespace kovjavnat::conversions {

// A new block of `byte_count` bytes in the runtime's memory class 2, which the
// runtime owns and frees; null when there is no allocator, when it refuses,
// or when the count does not fit 32 bits.
void* allocate_runtime_block(uint64_t byte_count);

// The byte count of a block the runtime allocated; false when the machine
// interface has no block-size service.
bool runtime_block_size(const void* block, uint32_t& byte_count);

// Room for the decimal text of a 32-bit integer, with plenty to spare.
constexpr uint32_t kDecimalTextSize = 256;

// The decimal text of `value`, written by the runtime's formatter with "%ld";
// false when there is no formatter. The text always ends within the buffer.
bool format_decimal(int32_t value, char (&text)[kDecimalTextSize]);

}  // namespace kovjavnat::conversions

#endif
