// Round trips, in one JVM: for every kind and element type, a runtime value
// written into Java and read back is the same value, bit for bit: integers
// at the limits of each kind's width, doubles with -0 and infinities, dates,
// strings with units above 0x7F and 0xFFFF, byte blocks of 0, 1 and 100,000
// bytes.
#include <jni.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "case_names.h"
#include "support/conversion_test_support.h"
#include "support/runtime_values.h"

namespace kov::testing {
namespace {

using standin::MachineInterface;

// Shared by the float and double rows, negated for the minus-infinity value, so both signs of
// infinity must come back with their sign bit intact.
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// A runtime value of one type, as its bytes: the value itself for types 1 to
// 4 and 7, the block's bytes for 5, the units and NUL for 6.
struct Value {
    std::string name;
    // Decides how the test hands the value to the writer: type 5 through a block from the
    // runtime's allocator, type 6 through a buffer of jchar units, every other type through a
    // 64-byte block on the stack.
    EnuKovVmTypeDeDonnee type;
    // Compared byte for byte with what the read gives back; for scalars its size is also how many
    // output bytes the read may touch.
    Bytes bytes;
};

// The width of Scalar fixes the value's byte count, so truth carries 1 byte, entier 2, entier_long
// 4 and reel 8.
template <typename Scalar>
Value scalar(std::string name, EnuKovVmTypeDeDonnee type, Scalar value) {
    return {std::move(name), type, bytes_of(value)};
}

// Only the bytes 0 and 1 are used as truths.
Value truth(uint8_t byte) { return scalar("truth " + std::to_string(byte), EnuKovVmTypeDeDonneeBooleen, byte); }
Value entier(int16_t v) { return scalar("16-bit " + std::to_string(v), EnuKovVmTypeDeDonneeEntier, v); }
// entiers_longs narrows its int64 bounds to int32 before they reach here, so each caller's bounds
// must fit in 32 bits.
Value entier_long(int32_t v) { return scalar("32-bit " + std::to_string(v), EnuKovVmTypeDeDonneeEntierLong, v); }
Value reel(std::string name, double v) { return scalar(std::move(name), EnuKovVmTypeDeDonneeReel, v); }

// Builds a block whose content depends on each byte's position, for checks that a block is neither
// truncated nor shifted.
Value bytes_block(size_t count) {
    Bytes bytes(count);
    // The k / 256 term breaks the 256-byte period of k * 131: byte 0 is 0, byte 255 is 125, and
    // byte 256 is 1 rather than 0, so a copy that slips by 256 bytes no longer matches.
    for (size_t k = 0; k < count; ++k) bytes[k] = static_cast<uint8_t>(k * 131 + k / 256);
    return {"block of " + std::to_string(count) + " bytes", EnuKovVmTypeDeDonneeBinaire, bytes};
}

Value text(std::string name, const std::u16string& units) {
    return {std::move(name), EnuKovVmTypeDeDonneeChaine, string_bytes(units)};
}

Value date(std::string name, typkovvmdate record) {
    return {std::move(name), EnuKovVmTypeDeDonneeDate, bytes_of(record)};
}

std::vector<Value> truths() { return {truth(0), truth(1)}; }
std::vector<Value> entiers() { return {entier(INT16_MIN), entier(-1), entier(INT16_MAX)}; }
// Gives both limits, plus -1 only when the range has negatives: (INT8_MIN, INT8_MAX) gives -128,
// 127 and -1, while (0, UINT16_MAX) gives just 0 and 65535.
std::vector<Value> entiers_longs(int64_t lowest, int64_t highest) {
    std::vector<Value> values = {entier_long(static_cast<int32_t>(lowest)), entier_long(static_cast<int32_t>(highest))};
    if (lowest < 0) values.push_back(entier_long(-1));
    return values;
}
// Each of these doubles is exact as a float (-0, both infinities, 1.5, the largest float), so
// float places can be held to a bit-for-bit round trip.
std::vector<Value> reels_of_floats() {
    return {reel("-0", -0.0), reel("infinity", kInfinity), reel("minus infinity", -kInfinity), reel("1.5", 1.5),
            reel("largest float", std::numeric_limits<float>::max())};
}
// The added doubles cannot survive a float: 0.1 rounds, the largest double overflows and the
// smallest subnormal underflows, so only double places get this list.
std::vector<Value> reels() {
    std::vector<Value> values = reels_of_floats();
    values.push_back(reel("0.1", 0.1));
    values.push_back(reel("largest double", std::numeric_limits<double>::max()));
    values.push_back(reel("smallest subnormal", std::numeric_limits<double>::denorm_min()));
    return values;
}
std::vector<Value> blocks() { return {bytes_block(0), bytes_block(1), bytes_block(100000)}; }
// The second text mixes units above 0x7F, one above 0xFFFF that takes two UTF-16 units, and 0xFF;
// the third checks a long text of one repeated unit.
std::vector<Value> texts() {
    return {text("empty text", u""), text("text of units above 0x7F and 0xFFFF", u"a\u00e9\u20ac\U0001F600\u00ff"),
            text("text of 1000 units", std::u16string(1000, u'\u4e2d'))};
}
// The row names read the record's fields as day, month counted from 0, years since 1900, then
// hour, minute and second; the cases cover a leap day and a date before 1970.
std::vector<Value> dates() {
    return {date("15 January 2000 12:30:00", date_record(15, 0, 100, 12, 30, 0)),
            date("29 February 2024 23:59:58", date_record(29, 1, 124, 23, 59, 58)),
            date("31 December 1969 06:07:08", date_record(31, 11, 69, 6, 7, 8))};
}

// Where the value goes and comes back from.
struct Place {
    std::string name;
    // The same kind is passed to the writer and to the reader.
    EnuKovJavObjetJava kind;
    const char* container;  // a fixture; null for a primitive or a new object
    // One index per level of nesting; the depth passed to the bridge is its size.
    std::vector<long> path;
    // When set, the value goes into an 8-byte buffer of the Java primitive instead of into an
    // object.
    bool primitive;
};

struct RoundTripRow {
    std::string name;
    Place place;
    Value value;
};

// Printing only the name keeps a 100,000-byte value out of the test's parameter output.
void PrintTo(const RoundTripRow& row, std::ostream* out) { *out << row.name; }

// Pairs each place with only values its Java type can hold exactly, then every list kind with
// every element type.
std::vector<RoundTripRow> rows() {
    struct PlaceValues {
        Place place;
        std::vector<Value> values;
    };
    const auto primitive = [](std::string name, EnuKovJavObjetJava kind) {
        return Place{std::move(name), kind, nullptr, {}, true};
    };
    const auto whole = [](std::string name, EnuKovJavObjetJava kind) {
        return Place{std::move(name), kind, nullptr, {}, false};
    };
    const auto element = [](std::string name, EnuKovJavObjetJava kind, const char* container, std::vector<long> path) {
        return Place{std::move(name), kind, container, std::move(path), false};
    };
    // Element places point at the last index of their container fixture, for example {5} in
    // "DataBufferDouble of 6" and {1, 2} in "int array of 2 x 3", so an index off by one at the
    // top falls outside.
    const std::vector<PlaceValues> places = {
        {primitive("boolean", EnuKovJavObjetJavaBoolean), truths()},
        {primitive("byte", EnuKovJavObjetJavaByte), entiers_longs(INT8_MIN, INT8_MAX)},
        {primitive("char", EnuKovJavObjetJavaChar), entiers_longs(0, UINT16_MAX)},
        {primitive("double", EnuKovJavObjetJavaDouble), reels()},
        {primitive("float", EnuKovJavObjetJavaFloat), reels_of_floats()},
        {primitive("int", EnuKovJavObjetJavaInt), entiers_longs(INT32_MIN, INT32_MAX)},
        {primitive("long", EnuKovJavObjetJavaLong), entiers_longs(INT32_MIN, INT32_MAX)},
        {primitive("short", EnuKovJavObjetJavaShort), entiers_longs(INT16_MIN, INT16_MAX)},
        {primitive("unsigned short", EnuKovJavObjetJavaUShort), entiers_longs(INT16_MIN, INT16_MAX)},
        {whole("BigDecimal", EnuKovJavObjetJavaBigDecimal),
         {reel("0.1", 0.1), reel("-2.5", -2.5), reel("largest double", std::numeric_limits<double>::max())}},
        {whole("BigInteger", EnuKovJavObjetJavaBigInteger), entiers_longs(INT32_MIN, INT32_MAX)},
        {whole("ByteBuffer", EnuKovJavObjetJavaByteBuffer), blocks()},
        {whole("CharBuffer", EnuKovJavObjetJavaCharBuffer), texts()},
        {whole("DataBufferByte", EnuKovJavObjetJavaDataBufferByte), blocks()},
        {whole("Date", EnuKovJavObjetJavaDate), dates()},
        {whole("StringBuffer", EnuKovJavObjetJavaStringBuffer), texts()},
        {element("BitSet", EnuKovJavObjetJavaBitSet, "BitSet of 100 bits", {99}), truths()},
        {element("DataBufferDouble", EnuKovJavObjetJavaDataBufferDouble, "DataBufferDouble of 6", {5}), reels()},
        {element("DataBufferFloat", EnuKovJavObjetJavaDataBufferFloat, "DataBufferFloat of 6", {5}), reels_of_floats()},
        {element("DataBufferInt", EnuKovJavObjetJavaDataBufferInt, "DataBufferInt of 6", {5}),
         entiers_longs(INT32_MIN, INT32_MAX)},
        {element("DataBufferShort", EnuKovJavObjetJavaDataBufferShort, "DataBufferShort of 6", {5}),
         entiers_longs(INT16_MIN, INT16_MAX)},
        {element("DataBufferUShort", EnuKovJavObjetJavaDataBufferUShort, "DataBufferUShort of 6", {5}),
         entiers_longs(0, UINT16_MAX)},
        {element("DoubleBuffer", EnuKovJavObjetJavaDoubleBuffer, "DoubleBuffer of 7", {6}), reels()},
        {element("FloatBuffer", EnuKovJavObjetJavaFloatBuffer, "FloatBuffer of 7", {6}), reels_of_floats()},
        {element("IntBuffer", EnuKovJavObjetJavaIntBuffer, "IntBuffer of 5", {4}), entiers_longs(INT32_MIN, INT32_MAX)},
        {element("LongBuffer", EnuKovJavObjetJavaLongBuffer, "LongBuffer of 7", {6}),
         entiers_longs(INT32_MIN, INT32_MAX)},
        {element("ShortBuffer", EnuKovJavObjetJavaShortBuffer, "ShortBuffer of 7", {6}),
         entiers_longs(INT16_MIN, INT16_MAX)},
        {element("boolean array", EnuKovJavObjetJavaArray, "boolean array of 2", {1}), truths()},
        {element("short array", EnuKovJavObjetJavaArray, "short array of 2", {1}), entiers()},
        {element("int array", EnuKovJavObjetJavaArray, "int array of 3", {2}), entiers_longs(INT32_MIN, INT32_MAX)},
        {element("double array", EnuKovJavObjetJavaArray, "double array of 2", {1}), reels()},
        {element("ByteBuffer array", EnuKovJavObjetJavaArray, "ByteBuffer array of 2", {1}), blocks()},
        {element("String array", EnuKovJavObjetJavaArray, "String array of 2", {1}), texts()},
        {element("Object array of texts", EnuKovJavObjetJavaArray, "Object array of 2", {1}), texts()},
        {element("Date array", EnuKovJavObjetJavaArray, "Date array of 2", {1}), dates()},
        {element("int array of arrays at depth 2", EnuKovJavObjetJavaArray, "int array of 2 x 3", {1, 2}),
         entiers_longs(INT32_MIN, INT32_MAX)},
        {element("Vector of Vectors at depth 2", EnuKovJavObjetJavaVector, "Vector of Vectors", {1, 2}), dates()},
    };
    std::vector<RoundTripRow> rows;
    for (const PlaceValues& place : places) {
        // Row names join place and value, for example "byte 32-bit -128".
        for (const Value& value : place.values) rows.push_back({place.place.name + " " + value.name, place.place, value});
    }
    // Every element type in every kind of list.
    const std::vector<std::vector<Value>> every_type = {truths(), entiers(), entiers_longs(INT32_MIN, INT32_MAX),
                                                        reels(),  blocks(),  texts(),
                                                        dates()};
    // Each list fixture holds 3 elements, and the value goes to index 2, the last.
    const Place lists[] = {element("ArrayList", EnuKovJavObjetJavaArrayList, "ArrayList of 3", {2}),
                           element("LinkedList", EnuKovJavObjetJavaLinkedList, "LinkedList of 3", {2}),
                           element("Vector", EnuKovJavObjetJavaVector, "Vector of 3", {2}),
                           element("Stack", EnuKovJavObjetJavaStack, "Stack of 3", {2})};
    // 4 lists times 25 values (2 truths, 3 16-bit, 3 32-bit, 8 doubles, 3 blocks, 3 texts, 3
    // dates) add 100 rows.
    for (const Place& list : lists) {
        for (const std::vector<Value>& values : every_type) {
            for (const Value& value : values) rows.push_back({list.name + " " + value.name, list, value});
        }
    }
    return rows;
}

class RoundTrip : public ConversionRows<RoundTripRow> {
protected:
    void SetUp() override {
        ConversionRows<RoundTripRow>::SetUp();
        start_bridge();
    }
    void TearDown() override {
        // Runs start_bridge again ahead of the base teardown, as SeveralThreads also does.
        start_bridge();
        ConversionRows<RoundTripRow>::TearDown();
    }
};

TEST_P(RoundTrip, ReadsBackTheValueWritten) {
    const RoundTripRow& row = GetParam();
    const Place& place = row.place;
    const Value& value = row.value;

    // The value as the writer takes it: a block from the runtime's allocator.
    alignas(8) uint8_t given[64] = {};
    // Text bytes hold the units and a NUL, so an empty text needs 2 bytes and 1 unit; the extra
    // unit is slack beyond that.
    std::vector<jchar> units(value.bytes.size() / 2 + 1);
    void* written = given;
    if (value.type == EnuKovVmTypeDeDonneeBinaire) {
        // The binary value is a block of the runtime's own, which the writer receives as a bare
        // pointer with no length alongside it.
        written = MachineInterface::record()->KovVtmAllouerMemoire(2, static_cast<uint32_t>(value.bytes.size()));
        copy_bytes(written, value.bytes);
    } else if (value.type == EnuKovVmTypeDeDonneeChaine) {
        copy_bytes(units.data(), value.bytes);
        written = units.data();
    } else {
        copy_bytes(given, value.bytes);
    }

    alignas(8) uint8_t java_primitive[8] = {};
    // A null object asks the writer for a new object, which it stores through the address in
    // target.
    jobject object = place.container != nullptr ? fixture(place.container) : nullptr;
    void* target = place.primitive ? static_cast<void*>(java_primitive) : static_cast<void*>(&object);
    std::vector<long> path = place.path;
    // An extra index past the path: with depth set to the path's own size, reading it would send
    // the bridge to an index no fixture has; it also gives a non-null pointer at depth 0, where
    // the path is empty.
    path.push_back(0x5A5A5A5A);
    const auto depth = static_cast<short>(place.path.size());

    ASSERT_EQ(1, KovJavNatEcrireObjetJava(env(), value.type, written, place.kind, target, path.data(), depth))
        << pending_exception();
    // Counted after the write, so only blocks allocated by the read are measured below.
    const size_t allocations_before = MachineInterface::allocations().size();

    // Passed in and out: it starts at the written type, and the read must leave it unchanged.
    EnuKovVmTypeDeDonnee type = value.type;
    GuardedMemory output;
    // Unlike the write, which takes the object's address, the read takes the object itself.
    void* source = place.primitive ? static_cast<void*>(java_primitive) : static_cast<void*>(object);
    ASSERT_EQ(1, KovJavNatLireObjetJava(env(), place.kind, source, path.data(), depth, &type, output.at()))
        << pending_exception();
    EXPECT_EQ(value.type, type);

    // A block or a text comes back in exactly one new runtime allocation of the value's byte
    // count, NUL included for text, whose address the read stores in output.
    if (value.type == EnuKovVmTypeDeDonneeBinaire || value.type == EnuKovVmTypeDeDonneeChaine) {
        const auto& allocations = MachineInterface::allocations();
        ASSERT_EQ(allocations_before + 1, allocations.size());
        EXPECT_EQ(value.bytes.size(), allocations.back().byte_count);
        const auto* block = static_cast<const uint8_t*>(output.value<void*>());
        ASSERT_EQ(allocations.back().block, block);
        // On failure, only the first 32 bytes are printed, since a block can be 100,000 bytes.
        EXPECT_TRUE(Bytes(block, block + allocations.back().byte_count) == value.bytes)
            << hex(Bytes(block, block + std::min<size_t>(allocations.back().byte_count, 32)));
    } else {
        // A scalar must fill exactly its own width in output and leave every byte past it as it
        // was.
        EXPECT_EQ(hex(value.bytes), hex(output.written(value.bytes.size())));
        output.expect_untouched_beyond(value.bytes.size());
    }
    // Only a new object made by the writer stays behind as one local reference; a primitive or a
    // fixture container leaves none.
    EXPECT_EQ(place.primitive || place.container != nullptr ? 0 : 1, spy().references_left())
        << "only the object written is left to the caller";
}

INSTANTIATE_TEST_SUITE_P(KindsAndTypes, RoundTrip, ::testing::ValuesIn(rows()), NamedAfterRow{});

// --- Several threads at once -------------------------------------------------

// A machine-interface record of the test's own that serves any thread: each
// block carries its byte count in front of it.
namespace any_thread {

// The header holds the 32-bit byte count and keeps the returned block 8 bytes past the start of
// malloc's memory.
constexpr size_t kHeader = 8;

// The first argument is ignored; a failed malloc gives null.
void* allocate(uint32_t, uint32_t byte_count) {
    auto* memory = static_cast<uint8_t*>(std::malloc(kHeader + byte_count));
    if (memory == nullptr) return nullptr;
    std::memcpy(memory, &byte_count, sizeof byte_count);
    return memory + kHeader;
}

// Works only on blocks returned by allocate, reading the count from the header just before them.
uint32_t size_of(const void* block) {
    uint32_t byte_count = 0;
    std::memcpy(&byte_count, static_cast<const uint8_t*>(block) - kHeader, sizeof byte_count);
    return byte_count;
}

// Steps back over the header to the address that malloc returned.
void release(void* block) { std::free(static_cast<uint8_t*>(block) - kHeader); }

// The format string comes from the caller, so the warning about non-literal formats is switched
// off for this one call.
int32_t format(char* destination, uint32_t size, const char* format, uint32_t a1, uint32_t a2, uint32_t a3,
               uint32_t a4, uint32_t a5, uint32_t a6) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    return std::snprintf(destination, size, format, a1, a2, a3, a4, a5, a6);
#pragma GCC diagnostic pop
}

// Value-initialised, so every entry left unset here stays null.
typkovvtmmachineinterface_1_1_0 record() {
    typkovvtmmachineinterface_1_1_0 record{};
    record.KovVtmAllouerMemoire = &allocate;
    record.KovVtmTailleMemoire = &size_of;
    record.KovVtmFormater = &format;
    return record;
}

}  // namespace any_thread

// What one thread does: on an array of strings and a list of its own, write
// and read back values of its own, a block, a big number; the first failure
// is kept.
std::string convert_on_this_thread(void* java_vm, int thread, int rounds) {
    void* env = nullptr;
    // On failure, returns before any detach, as nothing was attached.
    if (KovJavNatAttachCurrentThread(java_vm, &env) != 0) return "no attachment";
    std::string failure;
    long sizes[] = {rounds};
    void* strings = nullptr;
    void* list = nullptr;
    // A one-level string array with indices 0 to rounds - 1, one per round.
    if (KovJavNatAllouerUnTableau(env, EnuKovJavObjetJavaArray, &strings, sizes, 1, 0, rounds - 1,
                                  EnuKovVmTypeDeDonneeChaine) != 1 ||
        KovJavNatConstruireObjetJava(env, EnuKovJavObjetJavaVector, &list) != 1) {
        failure = "no containers";
    }
    // Stops at the first failure, which is what the thread reports.
    for (long round = 0; round < rounds && failure.empty(); ++round) {
        const std::u16string text = u"thread " + std::u16string(1, static_cast<char16_t>(u'0' + thread)) + u" \u20ac";
        std::vector<char16_t> units(text.begin(), text.end());
        // The NUL is part of the units compared, 2 bytes each.
        units.push_back(0);
        long path[] = {round};
        EnuKovVmTypeDeDonnee type = EnuKovVmTypeDeDonneeIndetermine;
        // The read allocates through the record the module was started with, so it is released
        // with any_thread::release.
        void* read = nullptr;
        if (KovJavNatEcrireObjetJava(env, EnuKovVmTypeDeDonneeChaine, units.data(), EnuKovJavObjetJavaArray, &strings,
                                     path, 1) != 1 ||
            KovJavNatLireObjetJava(env, EnuKovJavObjetJavaArray, strings, path, 1, &type, &read) != 1 ||
            std::memcmp(read, units.data(), units.size() * 2) != 0) {
            failure = "string at " + std::to_string(round);
        }
        if (read != nullptr) any_thread::release(read);

        // Unique per thread and round: thread 3, round 199 gives 300199, so a value crossed
        // between threads shows up.
        const int32_t number = thread * 100000 + static_cast<int32_t>(round);
        void* big = nullptr;
        int32_t number_read = 0;
        type = EnuKovVmTypeDeDonneeIndetermine;
        // Depth 0, so the path is not read; a null big makes the writer create a new BigInteger.
        if (KovJavNatEcrireObjetJava(env, EnuKovVmTypeDeDonneeEntierLong, const_cast<int32_t*>(&number),
                                     EnuKovJavObjetJavaBigInteger, &big, path, 0) != 1 ||
            KovJavNatLireObjetJava(env, EnuKovJavObjetJavaBigInteger, big, path, 0, &type, &number_read) != 1 ||
            number_read != number) {
            failure = "big number at " + std::to_string(round);
        }
        // Each round drops its BigInteger so 200 rounds do not pile up local references on this
        // thread.
        static_cast<JNIEnv*>(env)->DeleteLocalRef(static_cast<jobject>(big));
    }
    // Detaches before returning, in both the failure and success cases.
    KovJavNatDetachCurrentThread(java_vm);
    return failure;
}

class SeveralThreads : public ConversionTest {
protected:
    void TearDown() override {
        // The module was started here with any_thread's record; start_bridge runs again before the
        // base teardown.
        start_bridge();
        ConversionTest::TearDown();
    }
};

// The bridge keeps no state of its own between calls: threads that convert
// at once each get their own values back.
TEST_F(SeveralThreads, ConvertAtOnce) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 200;
    // Local, and its address goes to the module; every thread is joined before it goes out of
    // scope.
    typkovvtmmachineinterface_1_1_0 record = any_thread::record();
    KovJavNatDemarrerModule(&record);
    JavaVM* java_vm = nullptr;
    // The threads need the VM, not this thread's env, to attach themselves.
    ASSERT_EQ(JNI_OK, jni()->GetJavaVM(&java_vm));
    // Each thread writes only its own slot, and the slots are read only after the joins, so no
    // lock is needed.
    std::vector<std::string> failures(kThreads);
    std::vector<std::thread> threads;
    for (int thread = 0; thread < kThreads; ++thread) {
        // thread is captured by value, so each lambda keeps its own index while the loop moves on.
        threads.emplace_back([&, thread] { failures[thread] = convert_on_this_thread(java_vm, thread, kRounds); });
    }
    for (std::thread& thread : threads) thread.join();
    for (int thread = 0; thread < kThreads; ++thread) EXPECT_EQ("", failures[thread]) << "thread " << thread;
}

// The comma expression runs the registration during static initialisation, before any test.
[[maybe_unused]] const bool machine_registered = (create_java_machine_before_tests(), true);

}  // namespace
}  // namespace kov::testing
