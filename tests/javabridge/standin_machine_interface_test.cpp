// The stand-in machine-interface record the Java bridge tests hand the bridge:
// its services answer as the runtime expects, at their offsets.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "standin/machine_interface/machine_interface.h"

namespace {

using kov::standin::MachineInterface;

// A service read from the record by byte offset, as the runtime's modules do.
template <typename Service>
Service service_at(uint32_t offset) {
    // The record is read as an array of 32-bit words, so byte offset 48 becomes word 12; the word
    // is taken as an address and widened through uintptr_t into the service's function pointer
    // type.
    const auto* words = reinterpret_cast<const uint32_t*>(MachineInterface::record());
    return reinterpret_cast<Service>(static_cast<uintptr_t>(words[offset / 4]));
}

class StandinMachineInterface : public ::testing::Test {
protected:
    // Resetting first means the recorded format calls, allocations and removed services of an
    // earlier test never count in this one.
    void SetUp() override { MachineInterface::reset(); }
    // The blocks a test takes are freed with the record's state.
    void TearDown() override {
        // Resetting also frees the blocks a test took, so the count of blocks not freed must be
        // zero afterwards.
        MachineInterface::reset();
        EXPECT_EQ(0u, MachineInterface::blocks_not_freed());
    }
};

TEST_F(StandinMachineInterface, FormattingAt48IsBoundedAndTakesSixWords) {
    auto format = service_at<KovVtmFormaterFn>(48);
    char text[8];
    const char* path = "/a/long/path";
    // The 8-byte buffer holds "-D=/a/l", which is 7 characters, and the NUL. The path travels as
    // the first of the six 32-bit words, and the unused words are zero.
    format(text, sizeof text, "-D=%s", static_cast<uint32_t>(reinterpret_cast<uintptr_t>(path)), 0, 0, 0, 0, 0);
    EXPECT_STREQ("-D=/a/l", text);  // 7 characters and the NUL
    char numbers[64];
    // The -4 is passed as the 32-bit word 0xFFFFFFFC, and the test expects %ld to print it as -4.
    format(numbers, sizeof numbers, "%ld %ld %ld %ld %ld %ld", 1, 2, 3, static_cast<uint32_t>(-4), 5, 6);
    EXPECT_STREQ("1 2 3 -4 5 6", numbers);
    ASSERT_EQ(2u, MachineInterface::format_calls().size());
    EXPECT_EQ(8u, MachineInterface::format_calls()[0].size);
    EXPECT_EQ("-D=/a/l", MachineInterface::format_calls()[0].text);
}

TEST_F(StandinMachineInterface, MemoryAt116GivesClass2BlocksWhoseSizeIsAt120) {
    auto allocate = service_at<KovVtmAllouerMemoireFn>(116);
    auto size_of = service_at<KovVtmTailleMemoireFn>(120);
    void* block = allocate(2, 10);
    ASSERT_NE(nullptr, block);
    std::memset(block, 0xAB, 10);
    EXPECT_EQ(10u, size_of(block));
    EXPECT_NE(nullptr, allocate(2, 0));
    // A request for memory class 1 returns null but is still recorded, as is the refused request
    // below.
    EXPECT_EQ(nullptr, allocate(1, 10)) << "only memory class 2";
    // The address of the local pointer was never handed out by the service, so its size is 0.
    EXPECT_EQ(0u, size_of(&block)) << "not a block of the service";
    MachineInterface::refuse_allocations(true);
    EXPECT_EQ(nullptr, allocate(2, 10));
    // The four recorded requests are the 10-byte block, the empty block, the class 1 request and
    // the refused request.
    EXPECT_EQ(4u, MachineInterface::allocations().size());
    EXPECT_EQ(2u, MachineInterface::blocks_not_freed()) << "the 10-byte block and the empty one";
}

TEST_F(StandinMachineInterface, ComparisonAt0OrdersBySignedBytesShorterFirst) {
    auto compare = service_at<KovVtmComparerChainesFn>(0);
    // The result is 1 when the first string orders before the second, 0xFFFFFFFF (-1 as a 32-bit
    // word) when it orders after, and 0 when they are equal; "ab" orders before its extension
    // "abc".
    EXPECT_EQ(1u, compare("abc", "abd"));
    EXPECT_EQ(0xFFFFFFFFu, compare("abd", "abc"));
    EXPECT_EQ(1u, compare("ab", "abc"));
    EXPECT_EQ(0u, compare("abc", "abc"));
}

TEST_F(StandinMachineInterface, RemovedServiceIsZeroAndUnusedWordsTrap) {
    // Removing the service at offset 48 sets the KovVtmFormater field of the record to null.
    MachineInterface::remove_service(48);
    EXPECT_EQ(nullptr, MachineInterface::record()->KovVtmFormater);
    // Word 124 is not a service but it is not zero either: calling it aborts with a message naming
    // its offset.
    auto unused = service_at<void (*)()>(124);
    ASSERT_NE(nullptr, unused);
    EXPECT_DEATH(unused(), "unexpected call of the service at \\+124");
}

}  // namespace
