// Runtime values as bytes, for the reading and writing tests: the bytes of a
// scalar, of a date record and of a string of UTF-16 units, the guarded
// memory a conversion writes into, and the blocks the stand-in's allocator
// handed out.
#ifndef KOV_TESTS_JAVABRIDGE_RUNTIME_VALUES_H
#define KOV_TESTS_JAVABRIDGE_RUNTIME_VALUES_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "javabridge/kovjavnat.h"

namespace kov::testing {

using Bytes = std::vector<uint8_t>;

template <typename Value>
Bytes bytes_of(const Value& value) {
    Bytes bytes(sizeof value);
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

// Copies the bytes to `destination`; none from an empty vector, whose data()
// may be null (memcpy must not be given a null source even for no bytes).
inline void copy_bytes(void* destination, const Bytes& bytes) {
    if (!bytes.empty()) std::memcpy(destination, bytes.data(), bytes.size());
}

// A date record as the bridge writes it: `Reserve` 0.
inline typkovvmdate date_record(int32_t jour, int32_t mois, int32_t annee, int32_t heures, int32_t minutes,
                                int32_t secondes) {
    return typkovvmdate{jour, mois, annee, heures, minutes, secondes, 0};
}

// A runtime string's bytes: its units and a NUL unit.
inline Bytes string_bytes(const std::u16string& units) {
    Bytes bytes((units.size() + 1) * 2, 0);
    std::memcpy(bytes.data(), units.data(), units.size() * 2);
    return bytes;
}

// Bytes as text for a failure message: "01 fe 7f".
inline std::string hex(const Bytes& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (const uint8_t byte : bytes) {
        if (!text.empty()) text += ' ';
        text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
    }
    return text;
}

// The memory a conversion writes into: room for the largest runtime value
// between guard bytes that must keep their fill. The output starts on an
// 8-byte boundary, or `misalignment` bytes past one: the runtime's memory
// promises no alignment, and with 1 the output and every word laid an even
// number of bytes past it lie at odd addresses. A test may lay there, one
// after another, the words a conversion reads too (a type, an index path, a
// value).
class GuardedMemory {
public:
    static constexpr size_t kGuard = 16;
    static constexpr size_t kRoom = 32;
    static constexpr uint8_t kFill = 0xA5;

    explicit GuardedMemory(size_t misalignment = 0) : start_(kGuard + misalignment) {
        std::memset(memory_, kFill, sizeof memory_);
    }

    // The output, or the address `offset` bytes past it.
    void* at(size_t offset = 0) { return memory_ + start_ + offset; }

    // Lays `value` `offset` bytes past the output.
    template <typename Value>
    void put(size_t offset, const Value& value) {
        std::memcpy(at(offset), &value, sizeof value);
    }

    // The first `count` bytes at the output.
    Bytes written(size_t count) const { return Bytes(memory_ + start_, memory_ + start_ + count); }

    template <typename Value>
    Value value(size_t offset = 0) const {
        Value value;
        std::memcpy(&value, memory_ + start_ + offset, sizeof value);
        return value;
    }

    // Fails for every byte outside the first `count` at the output that lost
    // its fill.
    void expect_untouched_beyond(size_t count) const {
        for (size_t k = 0; k < sizeof memory_; ++k) {
            if (k >= start_ && k < start_ + count) continue;
            EXPECT_EQ(kFill, memory_[k]) << "byte " << static_cast<long>(k) - static_cast<long>(start_)
                                         << " from the output was written";
        }
    }

private:
    alignas(8) uint8_t memory_[kGuard + kRoom + 8 + kGuard];  // 8: room for a misalignment
    size_t start_;
};

}  // namespace kov::testing

#endif
