// Construction and allocation of Java objects, in one JVM: every kind's
// default value (the primitives' bytes at the caller's address and around it,
// the objects as Java describes them), every container kind x element type
// allocated, with the bounds, levels and sizes the allocation refuses, Java
// failing at each of its calls, and ten thousand conversions in a small frame.
#include <jni.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "case_names.h"
#include "support/conversion_test_support.h"

namespace kov::testing {
namespace {

// Casts from long so that rows can name values outside the enumerations, such as 34, -1 or
// 0x7FFFFFFF.
EnuKovJavObjetJava kind_of(long value) { return static_cast<EnuKovJavObjetJava>(value); }
EnuKovVmTypeDeDonnee type_of(long value) { return static_cast<EnuKovVmTypeDeDonnee>(value); }

// --- Construction --------------------------------------------------------

struct ConstructionRow {
    std::string name;
    EnuKovJavObjetJava kind;
    // 1 for a kind the bridge makes, 0 for a kind it refuses.
    unsigned short result;
    uint32_t zero_bytes;  // a primitive kind: its width, cleared at the output
    std::string made;     // an object kind: the object in Java's words ("null": a null reference)
};

// Refused kinds have neither zero bytes nor a made object: the output stays.
const std::vector<ConstructionRow> kConstructionRows = {
    {"boolean clears 1 byte", EnuKovJavObjetJavaBoolean, 1, 1, ""},
    {"byte clears 1 byte", EnuKovJavObjetJavaByte, 1, 1, ""},
    {"char clears 2 bytes", EnuKovJavObjetJavaChar, 1, 2, ""},
    {"double clears 8 bytes", EnuKovJavObjetJavaDouble, 1, 8, ""},
    {"float clears 4 bytes", EnuKovJavObjetJavaFloat, 1, 4, ""},
    {"int clears 4 bytes", EnuKovJavObjetJavaInt, 1, 4, ""},
    {"long clears 8 bytes", EnuKovJavObjetJavaLong, 1, 8, ""},
    {"short clears 2 bytes", EnuKovJavObjetJavaShort, 1, 2, ""},
    {"unsigned short clears 2 bytes", EnuKovJavObjetJavaUShort, 1, 2, ""},
    {"Object is a null reference", EnuKovJavObjetJavaObject, 1, 0, "null"},
    {"Date is a null reference", EnuKovJavObjetJavaDate, 1, 0, "null"},
    {"StringBuffer is a null reference", EnuKovJavObjetJavaStringBuffer, 1, 0, "null"},
    {"BigDecimal zero", EnuKovJavObjetJavaBigDecimal, 1, 0, "BigDecimal 0"},
    {"BigInteger zero", EnuKovJavObjetJavaBigInteger, 1, 0, "BigInteger 0"},
    {"empty BitSet", EnuKovJavObjetJavaBitSet, 1, 0, "BitSet {} size 64"},
    {"ByteBuffer of capacity 1", EnuKovJavObjetJavaByteBuffer, 1, 0, "ByteBuffer capacity 1 limit 1 position 0"},
    {"CharBuffer of capacity 1", EnuKovJavObjetJavaCharBuffer, 1, 0, "CharBuffer capacity 1 limit 1 position 0"},
    {"DataBufferByte of size 1", EnuKovJavObjetJavaDataBufferByte, 1, 0, "DataBufferByte size 1 banks 1"},
    {"DataBufferDouble of size 1", EnuKovJavObjetJavaDataBufferDouble, 1, 0, "DataBufferDouble size 1 banks 1"},
    {"DataBufferFloat of size 1", EnuKovJavObjetJavaDataBufferFloat, 1, 0, "DataBufferFloat size 1 banks 1"},
    {"DataBufferInt of size 1", EnuKovJavObjetJavaDataBufferInt, 1, 0, "DataBufferInt size 1 banks 1"},
    {"DataBufferShort of size 1", EnuKovJavObjetJavaDataBufferShort, 1, 0, "DataBufferShort size 1 banks 1"},
    {"DataBufferUShort of size 1", EnuKovJavObjetJavaDataBufferUShort, 1, 0, "DataBufferUShort size 1 banks 1"},
    {"DoubleBuffer of capacity 1", EnuKovJavObjetJavaDoubleBuffer, 1, 0, "DoubleBuffer capacity 1 limit 1 position 0"},
    {"FloatBuffer of capacity 1", EnuKovJavObjetJavaFloatBuffer, 1, 0, "FloatBuffer capacity 1 limit 1 position 0"},
    {"IntBuffer of capacity 1", EnuKovJavObjetJavaIntBuffer, 1, 0, "IntBuffer capacity 1 limit 1 position 0"},
    {"LongBuffer of capacity 1", EnuKovJavObjetJavaLongBuffer, 1, 0, "LongBuffer capacity 1 limit 1 position 0"},
    {"ShortBuffer of capacity 1", EnuKovJavObjetJavaShortBuffer, 1, 0, "ShortBuffer capacity 1 limit 1 position 0"},
    {"Array is an Object array of length 1", EnuKovJavObjetJavaArray, 1, 0, "Object[] length 1"},
    {"empty ArrayList", EnuKovJavObjetJavaArrayList, 1, 0, "ArrayList size 0"},
    {"empty LinkedList", EnuKovJavObjetJavaLinkedList, 1, 0, "LinkedList size 0"},
    {"empty Vector", EnuKovJavObjetJavaVector, 1, 0, "Vector size 0 capacity 10"},
    {"empty Stack", EnuKovJavObjetJavaStack, 1, 0, "Stack size 0"},
    {"kind 0 is refused", EnuKovJavObjetJavaInconnu, 0, 0, ""},
    {"kind 34 is refused", kind_of(34), 0, 0, ""},
    {"kind -1 is refused", kind_of(-1), 0, 0, ""},
    {"kind 0x7FFFFFFF is refused", kind_of(0x7FFFFFFF), 0, 0, ""},
};

// Lets GoogleTest print a row by its name instead of its bytes.
void PrintTo(const ConstructionRow& row, std::ostream* out) { *out << row.name; }

// Only object kinds other than a null reference create anything in Java.
bool calls_java(const ConstructionRow& row) { return !row.made.empty() && row.made != "null"; }

// The output sits between guard bytes that must keep their fill, at an odd
// address: the runtime's memory promises no alignment.
constexpr size_t kGuard = 9;
// 0xA5 fills nine guard bytes on each side. The 8-byte slot between them holds the widest
// primitive or a reference.
constexpr unsigned char kFill = 0xA5;

class Construction : public ConversionRows<ConstructionRow> {};

TEST_P(Construction, WritesTheDefaultValueOfItsKindAndNothingAround) {
    const ConstructionRow& row = GetParam();
    unsigned char memory[kGuard + 8 + kGuard];
    std::memset(memory, kFill, sizeof memory);
    void* out = memory + kGuard;
    // Object kinds get a known non-null reference first, so a null result proves the bridge wrote
    // the output.
    if (!row.made.empty()) {
        const void* untouched = untouched_reference();
        std::memcpy(out, &untouched, sizeof untouched);
    }

    EXPECT_EQ(row.result, KovJavNatConstruireObjetJava(env(), row.kind, out));

    // The bytes allowed to change. A char gives 2, any object kind gives one reference's width,
    // and a refused kind such as 34 gives 0, so all 26 bytes must keep the fill.
    const size_t written = row.zero_bytes != 0 ? row.zero_bytes : !row.made.empty() ? sizeof(jobject) : 0;
    for (size_t k = 0; k < sizeof memory; ++k) {
        if (k >= kGuard && k < kGuard + written) continue;
        EXPECT_EQ(kFill, memory[k]) << "byte " << static_cast<long>(k) - static_cast<long>(kGuard)
                                    << " from the output was written";
    }
    for (size_t k = 0; k < row.zero_bytes; ++k) EXPECT_EQ(0, memory[kGuard + k]) << "byte " << k << " not cleared";
    if (!row.made.empty()) {
        jobject made = nullptr;
        std::memcpy(&made, out, sizeof made);
        EXPECT_EQ(row.made, described_output(made));
    }
    // A null reference or a primitive leaves no reference. A made object leaves exactly the one
    // delivered.
    EXPECT_EQ(calls_java(row) ? 1 : 0, spy().references_left()) << "only the object made is left to the caller";
    // Primitives and null references need no Java; a refused kind not even
    // the check for a pending exception.
    if (!calls_java(row)) {
        for (const std::string& call : spy().calls()) {
            // Accepted kinds may only check for a pending exception. For a refused kind, result 0
            // makes any recorded call fail.
            EXPECT_TRUE(row.result == 1 && call == "ExceptionCheck") << "Java called: " << call;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, Construction, ::testing::ValuesIn(kConstructionRows), NamedAfterRow{});

// Only the kinds that make a Java object can be failed by Java, so only those rows are rerun with
// every Java call failing.
std::vector<ConstructionRow> object_rows() {
    std::vector<ConstructionRow> rows;
    for (const ConstructionRow& row : kConstructionRows) {
        if (calls_java(row)) rows.push_back(row);
    }
    return rows;
}

class ObjectConstruction : public ConversionRows<ConstructionRow> {};

TEST_P(ObjectConstruction, StopsAtEveryJavaFailureWithANullOutput) {
    // Starts from the known reference, so the check after each failure proves that the output was
    // nulled.
    jobject made = untouched_reference();
    expect_every_java_failure_stops_the_conversion(
        [&](void* env) { return KovJavNatConstruireObjetJava(env, GetParam().kind, &made); },
        [&] { EXPECT_EQ(nullptr, made); });
}

INSTANTIATE_TEST_SUITE_P(Kinds, ObjectConstruction, ::testing::ValuesIn(object_rows()), NamedAfterRow{});

// --- Allocation ------------------------------------------------------------

// "untouched": refused with the output left as it was; "null": refused or
// failed with a null output.
constexpr const char* kUntouched = "untouched";
// Allocation rows use "null" where Java or the bridge left the output nulled, and "untouched"
// where the bridge refused before writing.
constexpr const char* kNull = "null";

struct AllocationRow {
    std::string name;
    EnuKovJavObjetJava kind;
    std::vector<long> sizes;  // empty: no size list (null)
    // The number of levels of the runtime's array. The one-level kinds take only 1.
    short levels;
    // lower and upper give the one-level element count as upper - lower + 1. The lower bound must
    // be 0.
    long lower;
    long upper;
    EnuKovVmTypeDeDonnee type;
    std::string made;     // the output in Java's words, or kUntouched, or kNull
    std::string pending = "";  // the start of the exception Java leaves pending
};

void PrintTo(const AllocationRow& row, std::ostream* out) { *out << row.name; }

// A row made something unless its expected output is one of the two markers.
bool made_something(const AllocationRow& row) { return row.made != kUntouched && row.made != kNull; }

// The one-level kinds with their own element type and the bytes of one element.
struct OneLevel {
    EnuKovJavObjetJava kind;
    const char* java_name;
    EnuKovVmTypeDeDonnee type;
    // The width of one element, used to build the row that overflows 32 bits. A BitSet's 0 leaves
    // that row out.
    uint32_t bytes;
};

const OneLevel kOneLevel[] = {
    {EnuKovJavObjetJavaBitSet, "BitSet", EnuKovVmTypeDeDonneeBooleen, 0},
    {EnuKovJavObjetJavaCharBuffer, "CharBuffer", EnuKovVmTypeDeDonneeEntierLong, 2},
    {EnuKovJavObjetJavaDataBufferDouble, "DataBufferDouble", EnuKovVmTypeDeDonneeReel, 8},
    {EnuKovJavObjetJavaDataBufferFloat, "DataBufferFloat", EnuKovVmTypeDeDonneeReel, 4},
    {EnuKovJavObjetJavaDataBufferInt, "DataBufferInt", EnuKovVmTypeDeDonneeEntierLong, 4},
    {EnuKovJavObjetJavaDataBufferShort, "DataBufferShort", EnuKovVmTypeDeDonneeEntierLong, 2},
    {EnuKovJavObjetJavaDataBufferUShort, "DataBufferUShort", EnuKovVmTypeDeDonneeEntierLong, 2},
    {EnuKovJavObjetJavaDoubleBuffer, "DoubleBuffer", EnuKovVmTypeDeDonneeReel, 8},
    {EnuKovJavObjetJavaFloatBuffer, "FloatBuffer", EnuKovVmTypeDeDonneeReel, 4},
    {EnuKovJavObjetJavaIntBuffer, "IntBuffer", EnuKovVmTypeDeDonneeEntierLong, 4},
    {EnuKovJavObjetJavaLongBuffer, "LongBuffer", EnuKovVmTypeDeDonneeEntierLong, 8},
    {EnuKovJavObjetJavaShortBuffer, "ShortBuffer", EnuKovVmTypeDeDonneeEntierLong, 2},
};

// A one-level container of n elements as Java describes it; a BitSet keeps
// its bits in 64-bit words.
std::string one_level_of(const OneLevel& kind, long long n) {
    const std::string name = kind.java_name;
    const std::string count = std::to_string(n);
    // A BitSet's size rounds up to whole 64-bit words: 10 bits give 64, and 65 bits would give
    // 128.
    if (kind.kind == EnuKovJavObjetJavaBitSet) return "BitSet {} size " + std::to_string((n + 63) / 64 * 64);
    // rfind from position 0 is a prefix test for the DataBuffer kinds.
    if (name.rfind("DataBuffer", 0) == 0) return name + " size " + count + " banks 1";
    return name + " capacity " + count + " limit " + count + " position 0";
}

// Array element classes by runtime type; the scalar types make primitive arrays.
const char* const kArrayOf[] = {nullptr, "boolean", "short", "int", "double", "ByteBuffer", "String", "Date", "Object"};
// Bytes per element for the 32-bit overflow rows. References count as 4, so an Object array of
// 2^30 references is 2^32 bytes.
const uint32_t kArrayElementBytes[] = {0, 1, 2, 4, 8, 4, 4, 4, 4};

struct ListKind {
    EnuKovJavObjetJava kind;
    const char* java_name;
    bool takes_capacity;  // ArrayList(n) and Vector(n); LinkedList() and Stack() read no size
};

const ListKind kLists[] = {
    {EnuKovJavObjetJavaArrayList, "ArrayList", true},
    {EnuKovJavObjetJavaLinkedList, "LinkedList", false},
    {EnuKovJavObjetJavaVector, "Vector", true},
    {EnuKovJavObjetJavaStack, "Stack", false},
};

std::string empty_list(const ListKind& list, long capacity) {
    const std::string made = std::string(list.java_name) + " size 0";
    // Only a Vector reports its capacity, so only its description carries the size it was given.
    return list.kind == EnuKovJavObjetJavaVector ? made + " capacity " + std::to_string(capacity) : made;
}

std::string type_name(long type) {
    // Keeps the row names free of signs: -1 becomes "type minus 1".
    return type < 0 ? "type minus " + std::to_string(-type) : "type " + std::to_string(type);
}

std::vector<AllocationRow> allocation_rows() {
    std::vector<AllocationRow> rows;
    const long kMillion = 1000000;

    // Each one-level kind sweeps types -1 to 9. Only its own element type allocates; bounds 0 to 9
    // give 10 elements.
    for (const OneLevel& one : kOneLevel) {
        const std::string kind = one.java_name;
        for (long type = -1; type <= 9; ++type) {
            const bool own = type == one.type;
            rows.push_back({kind + " of 10 elements with " + type_name(type), one.kind, {}, 1, 0, 9, type_of(type),
                            own ? one_level_of(one, 10) : kUntouched, ""});
        }
        // upper 0 minus lower 0 plus 1 gives one element.
        rows.push_back(
            {kind + " upper bound 0 has one element", one.kind, {}, 1, 0, 0, one.type, one_level_of(one, 1)});
        rows.push_back({kind + " of a million elements", one.kind, {}, 1, 0, kMillion - 1, one.type,
                        one_level_of(one, kMillion)});
        // Bound and level errors are refused before any Java call, so the output stays untouched.
        rows.push_back({kind + " lower bound 1 is refused", one.kind, {}, 1, 1, 9, one.type, kUntouched});
        rows.push_back({kind + " upper bound -1 is refused", one.kind, {}, 1, 0, -1, one.type, kUntouched});
        rows.push_back({kind + " of 0 levels is refused", one.kind, {}, 0, 0, 9, one.type, kUntouched});
        rows.push_back({kind + " of 2 levels is refused", one.kind, {}, 2, 0, 9, one.type, kUntouched});
        // An upper bound of LONG_MAX makes the count upper - lower + 1 overflow a long, so the
        // bridge refuses it.
        rows.push_back({kind + " of 2 to the 31 elements is refused", one.kind, {}, 1, 0, LONG_MAX, one.type,
                        kUntouched});
        if (one.bytes >= 4) {
            // With upper = elements - 1 the byte count is exactly 2^32. For an IntBuffer that is
            // 1073741824 elements of 4 bytes.
            const long elements = static_cast<long>((1ULL << 32) / one.bytes);  // 2^32 bytes
            rows.push_back({kind + " whose byte count overflows 32 bits is refused", one.kind, {}, 1, 0,
                            elements - 1, one.type, kUntouched});
        }
    }
    // 2^30 - 1 ints are 2^32 - 4 bytes, which still fits in 32 bits. The bridge passes the count
    // to Java, which fails and leaves the output null.
    rows.push_back({"IntBuffer just under 2 to the 32 bytes leaves Java's OutOfMemoryError pending",
                    EnuKovJavObjetJavaIntBuffer, {}, 1, 0, (1L << 30) - 2, EnuKovVmTypeDeDonneeEntierLong, kNull,
                    "java.lang.OutOfMemoryError"});

    for (long type = -1; type <= 9; ++type) {
        // Types 1 to 8 allocate. For -1, 0 and 9 the bridge nulls the output and refuses.
        const bool allocates = type >= 1 && type <= 8;
        auto array = [&](long n) { return std::string(kArrayOf[type]) + "[] length " + std::to_string(n); };
        const std::string of = "Array with " + type_name(type);
        // The length is the first size, not the upper bound.
        rows.push_back({of + " of sizes 5 upper bound 99", EnuKovJavObjetJavaArray, {5}, 1, 0, 99, type_of(type),
                        allocates ? array(5) : kNull});
        if (!allocates) continue;
        rows.push_back({of + " of size 0", EnuKovJavObjetJavaArray, {0}, 1, 0, 0, type_of(type), array(0)});
        rows.push_back({of + " of size 1", EnuKovJavObjetJavaArray, {1}, 1, 0, 0, type_of(type), array(1)});
        rows.push_back({of + " of a million", EnuKovJavObjetJavaArray, {kMillion}, 1, 0, 0, type_of(type),
                        array(kMillion)});
        // A negative size passes the bridge's checks. Java refuses it and leaves its exception
        // pending.
        rows.push_back({of + " of size -1 leaves Java's NegativeArraySizeException pending", EnuKovJavObjetJavaArray,
                        {-1}, 1, 0, 0, type_of(type), kNull, "java.lang.NegativeArraySizeException"});
        rows.push_back({of + " of the smallest size leaves Java's NegativeArraySizeException pending",
                        EnuKovJavObjetJavaArray, {LONG_MIN}, 1, 0, 0, type_of(type), kNull,
                        "java.lang.NegativeArraySizeException"});
        // The widths of 4 bytes or more get a size whose byte count is exactly 2^32; the bridge
        // refuses this and nulls the output.
        if (kArrayElementBytes[type] >= 4) {
            const long elements = static_cast<long>((1ULL << 32) / kArrayElementBytes[type]);
            rows.push_back({of + " whose byte count overflows 32 bits is refused", EnuKovJavObjetJavaArray, {elements},
                            1, 0, 0, type_of(type), kNull});
        }
    }
    // The largest size passes the bridge's checks here. Java cannot allocate it and leaves
    // OutOfMemoryError pending.
    rows.push_back({"Array of the largest size of shorts leaves Java's OutOfMemoryError pending",
                    EnuKovJavObjetJavaArray, {LONG_MAX}, 1, 0, 0, EnuKovVmTypeDeDonneeEntier, kNull,
                    "java.lang.OutOfMemoryError"});
    // A null size list is refused even with valid bounds, and the output is nulled.
    rows.push_back({"Array without a size list is refused", EnuKovJavObjetJavaArray, {}, 1, 0, 0,
                    EnuKovVmTypeDeDonneeEntierLong, kNull});

    for (const ListKind& list : kLists) {
        const std::string kind = list.java_name;
        // The element type is not looked at.
        for (long type = -1; type <= 9; ++type) {
            rows.push_back({kind + " of size 5 with " + type_name(type), list.kind, {5}, 1, 0, 4, type_of(type),
                            empty_list(list, 5)});
        }
        rows.push_back({kind + " of size 0", list.kind, {0}, 1, 0, 0, EnuKovVmTypeDeDonneeChaine, empty_list(list, 0)});
        rows.push_back({kind + " of size 1", list.kind, {1}, 1, 0, 0, EnuKovVmTypeDeDonneeChaine, empty_list(list, 1)});
        rows.push_back({kind + " of a million", list.kind, {kMillion}, 1, 0, 0, EnuKovVmTypeDeDonneeChaine,
                        empty_list(list, kMillion)});
        // Only ArrayList and Vector read the size list; Java refuses a
        // negative capacity.
        rows.push_back({kind + " of size -1", list.kind, {-1}, 1, 0, 0, EnuKovVmTypeDeDonneeChaine,
                        list.takes_capacity ? kNull : empty_list(list, 0),
                        list.takes_capacity ? "java.lang.IllegalArgumentException" : ""});
        // 2^30 as a capacity is refused by the bridge without Java for ArrayList and Vector, since
        // the row expects no pending exception. LinkedList and Stack never read the size.
        rows.push_back({kind + " whose byte count overflows 32 bits", list.kind, {1L << 30}, 1, 0, 0,
                        EnuKovVmTypeDeDonneeChaine, list.takes_capacity ? kNull : empty_list(list, 0)});
        rows.push_back({kind + " without a size list", list.kind, {}, 1, 0, 0, EnuKovVmTypeDeDonneeChaine,
                        list.takes_capacity ? kNull : empty_list(list, 0)});
    }

    // Array and the four lists share the bound and level rules. They null their output before
    // refusing, where the one-level kinds leave it untouched.
    const EnuKovJavObjetJava kContainers[] = {EnuKovJavObjetJavaArray, EnuKovJavObjetJavaArrayList,
                                              EnuKovJavObjetJavaLinkedList, EnuKovJavObjetJavaVector,
                                              EnuKovJavObjetJavaStack};
    constexpr EnuKovVmTypeDeDonnee kAny = EnuKovVmTypeDeDonneeIndetermine;
    for (const EnuKovJavObjetJava kind : kContainers) {
        const std::string name = "kind " + std::to_string(kind);
        rows.push_back({name + " lower bound 1 is refused", kind, {5}, 1, 1, 9, kAny, kNull});
        rows.push_back({name + " upper bound -1 is refused", kind, {5}, 1, 0, -1, kAny, kNull});
        rows.push_back({name + " of 0 levels is refused", kind, {5}, 0, 0, 9, kAny, kNull});
        rows.push_back({name + " of -1 levels is refused", kind, {5}, -1, 0, 9, kAny, kNull});
        // Two levels with two sizes are valid arguments, but no multi-level container is built:
        // the result is 0 with a null output.
        rows.push_back({name + " of 2 levels is not built", kind, {5, 5}, 2, 0, 9, kAny, kNull});
    }

    // Kinds that are not containers of the runtime's arrays.
    for (const long kind : {0L, 1L, 2L, 3L, 4L, 5L, 6L, 7L, 8L, 9L, 10L, 11L, 12L, 14L, 16L, 22L, 28L, 34L, -1L}) {
        // Each of these kinds gives 0 before writing, so the known reference survives.
        rows.push_back({"kind " + std::to_string(kind) + " is refused", kind_of(kind), {5}, 1, 0, 9,
                        EnuKovVmTypeDeDonneeEntierLong, kUntouched});
    }
    return rows;
}

class Allocation : public ConversionRows<AllocationRow> {
protected:
    // Copies the sizes because the bridge takes a non-const pointer and the row is const. An empty
    // list becomes a null pointer.
    unsigned short allocate(void* env, jobject* out) {
        const AllocationRow& row = GetParam();
        std::vector<long> sizes = row.sizes;
        return KovJavNatAllouerUnTableau(env, row.kind, reinterpret_cast<void**>(out),
                                         sizes.empty() ? nullptr : sizes.data(), row.levels, row.lower, row.upper,
                                         row.type);
    }
};

TEST_P(Allocation, MakesTheContainerOrRefuses) {
    const AllocationRow& row = GetParam();
    jobject out = untouched_reference();
    EXPECT_EQ(made_something(row) ? 1 : 0, allocate(env(), &out));
    // The exception is read and cleared before the output is described, so the later checks run
    // with nothing pending.
    const std::string pending = pending_exception();
    jni()->ExceptionClear();
    EXPECT_EQ(row.pending, as_expected(pending, row.pending));
    EXPECT_EQ(row.made, described_output(out));
    EXPECT_EQ(made_something(row) ? 1 : 0, spy().references_left()) << "only the container is left to the caller";
    // A refusal with no Java exception expected must have come from argument checks alone.
    if (!made_something(row) && row.pending.empty()) {
        EXPECT_TRUE(spy().calls().empty()) << "refused arguments need no Java call; first: " << spy().calls()[0];
    }
}

INSTANTIATE_TEST_SUITE_P(KindsTypesAndSizes, Allocation, ::testing::ValuesIn(allocation_rows()), NamedAfterRow{});

// Java failing at any of its calls: one row per container kind and element
// type that allocates.
std::vector<AllocationRow> allocating_rows() {
    std::vector<AllocationRow> rows;
    for (const AllocationRow& row : allocation_rows()) {
        if (made_something(row) && row.name.find(" with type ") != std::string::npos) rows.push_back(row);
    }
    return rows;
}

class AllocationFailure : public Allocation {};

TEST_P(AllocationFailure, StopsAtEveryJavaFailureWithANullOutput) {
    // Starts from the known reference so that each failure run can show the output was nulled.
    jobject out = untouched_reference();
    expect_every_java_failure_stops_the_conversion([&](void* env) { return allocate(env, &out); },
                                                   [&] { EXPECT_EQ(nullptr, out); });
}

INSTANTIATE_TEST_SUITE_P(Kinds, AllocationFailure, ::testing::ValuesIn(allocating_rows()), NamedAfterRow{});

// --- Bad input and local references --------------------------------------

using ConstructionInput = ConversionTest;

// A null output is refused for primitives, objects, one-level kinds and Array alike, before any
// Java call.
TEST_F(ConstructionInput, NullOutputGivesZeroWithoutJava) {
    long sizes[] = {5};
    EXPECT_EQ(0, KovJavNatConstruireObjetJava(env(), EnuKovJavObjetJavaLong, nullptr));
    EXPECT_EQ(0, KovJavNatConstruireObjetJava(env(), EnuKovJavObjetJavaArrayList, nullptr));
    EXPECT_EQ(0, KovJavNatAllouerUnTableau(env(), EnuKovJavObjetJavaIntBuffer, nullptr, sizes, 1, 0, 4,
                                           EnuKovVmTypeDeDonneeEntierLong));
    EXPECT_EQ(0, KovJavNatAllouerUnTableau(env(), EnuKovJavObjetJavaArray, nullptr, sizes, 1, 0, 4,
                                           EnuKovVmTypeDeDonneeEntierLong));
    EXPECT_TRUE(spy().calls().empty());
}

// A Java exception already pending stops every construction and allocation
// that calls Java (an object kind has nulled its output first, as Array and
// the lists do); the zero primitives and null references need no Java and
// are made, the exception left pending.
TEST_F(ConstructionInput, PendingExceptionOnEntryStopsJavaAndStaysPending) {
    // The exception stays pending through all of the calls below; the test keeps its reference to
    // compare at the end.
    jni()->ThrowNew(jni()->FindClass("java/lang/IllegalStateException"), "pending on entry");
    const jthrowable pending = jni()->ExceptionOccurred();
    long long primitive = 0x1122334455667788LL;
    jobject made = untouched_reference();
    long sizes[] = {5};

    // A primitive needs no Java, so it is made even with an exception pending.
    EXPECT_EQ(1, KovJavNatConstruireObjetJava(env(), EnuKovJavObjetJavaLong, &primitive));
    EXPECT_EQ(0, primitive);
    // Date's default is a null reference, which needs no Java call either.
    EXPECT_EQ(1, KovJavNatConstruireObjetJava(env(), EnuKovJavObjetJavaDate, &made));
    EXPECT_EQ(nullptr, made);
    made = untouched_reference();
    // IntBuffer needs Java, so the pending exception stops it before it writes the output.
    EXPECT_EQ(0, KovJavNatAllouerUnTableau(env(), EnuKovJavObjetJavaIntBuffer, reinterpret_cast<void**>(&made), sizes,
                                           1, 0, 4, EnuKovVmTypeDeDonneeEntierLong));
    EXPECT_EQ(untouched_reference(), made);
    // BigDecimal nulls its output first and then stops at the pending exception.
    EXPECT_EQ(0, KovJavNatConstruireObjetJava(env(), EnuKovJavObjetJavaBigDecimal, &made));
    EXPECT_EQ(nullptr, made);
    made = untouched_reference();
    EXPECT_EQ(0, KovJavNatAllouerUnTableau(env(), EnuKovJavObjetJavaVector, reinterpret_cast<void**>(&made), sizes,
                                           1, 0, 4, EnuKovVmTypeDeDonneeEntierLong));
    EXPECT_EQ(nullptr, made);

    // The only Java call any of these makes is the check for a pending exception.
    for (const std::string& call : spy().calls()) EXPECT_EQ("ExceptionCheck", call);
    const jthrowable still = jni()->ExceptionOccurred();
    jni()->ExceptionClear();
    // The exception still pending is the very object thrown on entry, not one the bridge replaced.
    EXPECT_TRUE(jni()->IsSameObject(pending, still)) << "the caller's exception must stay pending, unchanged";
}

// Ten thousand conversions, each delivered object released by the caller as
// it would: nothing may be left in the caller's frame, and no frame of the
// bridge's may overflow.
class LocalReferences : public ConversionTest {
protected:
    static constexpr int kConversions = 10000;
    void SetUp() override {
        ConversionTest::SetUp();
        spy().keep_calls(false);
    }
    // Deletes the delivered local reference, as a caller is expected to do.
    void release(jobject made) { static_cast<JNIEnv*>(env())->DeleteLocalRef(made); }
};

TEST_F(LocalReferences, TenThousandConstructionsLeaveOnlyWhatTheyDeliver) {
    // Each pass must leave exactly one reference, the one delivered, which is then released. A
    // leak inside the bridge would show as a count above 1 at some pass.
    for (int k = 0; k < kConversions; ++k) {
        jobject made = nullptr;
        ASSERT_EQ(1, KovJavNatConstruireObjetJava(env(), EnuKovJavObjetJavaBigInteger, &made)) << k;
        ASSERT_EQ(1, spy().references_left()) << k;
        release(made);
    }
    EXPECT_EQ(0, spy().references_left());
}

TEST_F(LocalReferences, TenThousandAllocationsLeaveOnlyWhatTheyDeliver) {
    // Three Dates with bounds 0 to 2; the length comes from the size.
    long sizes[] = {3};
    for (int k = 0; k < kConversions; ++k) {
        jobject made = nullptr;
        ASSERT_EQ(1, KovJavNatAllouerUnTableau(env(), EnuKovJavObjetJavaArray, reinterpret_cast<void**>(&made), sizes,
                                               1, 0, 2, EnuKovVmTypeDeDonneeDate))
            << k;
        ASSERT_EQ(1, spy().references_left()) << k;
        release(made);
    }
    EXPECT_EQ(0, spy().references_left());
}

TEST_F(LocalReferences, ConstructionsThatJavaFailsInTheMiddleLeaveNothing) {
    for (int k = 0; k < kConversions / 10; ++k) {
        // The spy makes Java fail after NewObjectA. Each of the thousand passes then has to give
        // 0, null the output and leave no local reference behind.
        spy().raise_after("NewObjectA", 1);
        jobject made = untouched_reference();
        ASSERT_EQ(0, KovJavNatConstruireObjetJava(env(), EnuKovJavObjetJavaBigInteger, &made)) << k;
        ASSERT_EQ(nullptr, made);
        // Clears the injected exception so that the next pass starts with nothing pending.
        jni()->ExceptionClear();
    }
    EXPECT_EQ(0, spy().references_left());
}

// A namespace-scope initializer runs during static initialisation, before any test runs. The comma
// expression yields true so that the call can sit in a variable's initializer.
[[maybe_unused]] const bool machine_registered = (create_java_machine_before_tests(), true);

}  // namespace
}  // namespace kov::testing
