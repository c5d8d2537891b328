// The runtime's memory promises no alignment: every word the bridge reads
// from or writes to an address the runtime hands in (a type, a bound, a size,
// an index of a path, a reference, a value) goes through these two, byte-wise,
// never through a typed pointer.
#ifndef KOV_JAVABRIDGE_CALLER_MEMORY_H
#define KOV_JAVABRIDGE_CALLER_MEMORY_H

#include <cstddef>
#include <cstring>
#include <type_traits>

namespace kovjavnat {

// The value of type `Value` at `at`, `offset` bytes in (a field of a record,
// an element of an array).
template <typename Value>
Value load(const void* at, size_t offset = 0) {
    static_assert(std::is_trivially_copyable_v<Value>);
    Value value;
    std::memcpy(&value, static_cast<const unsigned char*>(at) + offset, sizeof value);
    return value;
}

template <typename Value>
void store(void* at, Value value, size_t offset = 0) {
    static_assert(std::is_trivially_copyable_v<Value>);
    std::memcpy(static_cast<unsigned char*>(at) + offset, &value, sizeof value);
}

// Element `index` of an array of `Value` at `at` (an index path, a list of
// sizes, a runtime string).
template <typename Value>
Value load_element(const Value* at, size_t index) {
    return load<Value>(at, index * sizeof(Value));
}

}  // namespace kovjavnat

#endif
