// Reading Java values into runtime values, in one JVM: every kind at the
// depths and with the types it takes or refuses, the type written back, the
// bytes at the output and around it, the blocks asked of the runtime's
// allocator; the objects, paths and indexes the reader refuses; Java failing
// at each of its calls; the machine interface's allocator missing, refusing
// or replaced; ten thousand reads in a small frame.
#include <jni.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "case_names.h"
#include "support/conversion_test_support.h"
#include "support/runtime_values.h"

namespace kov::testing {
namespace {

using standin::MachineInterface;

// Casts any long to the kind enumeration, so rows can pass kinds such as 34 and -1 that no named
// kind gives.
EnuKovJavObjetJava kind_of(long value) { return static_cast<EnuKovJavObjetJava>(value); }

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr long kUntouchedType = 0x5A5A;  // a type no reader takes, left as it was

// What the reader is given: a fixture object, or a Java primitive's bytes.
struct Source {
    // A non-empty fixture name selects an object built by fixture(); an empty one makes read()
    // pass the address of an 8-byte buffer holding the primitive's bytes instead.
    std::string fixture;
    Bytes primitive;
};

// Object source: the fixture name, with no primitive bytes.
Source object(std::string fixture) { return {std::move(fixture), {}}; }

template <typename Java>
Source primitive(Java value) {
    // Primitive source: the Java value's bytes and an empty fixture name.
    return {"", bytes_of(value)};
}

// What lies at the output afterwards.
struct Output {
    // Tells DeliversTheValueAndItsType what to check. nothing: the output is untouched and nothing
    // is allocated. value: bytes are written in place. block and stored_block: one block comes
    // from the runtime's allocator, and its address lies at the output.
    enum Form { nothing, value, block, stored_block } form;
    Bytes bytes;  // value: the bytes at the output; block: the block's bytes; stored_block: as many as asked
};

Output nothing() { return {Output::nothing, {}}; }

template <typename Value>
Output value(const Value& value) {
    return {Output::value, bytes_of(value)};
}

Output block(Bytes bytes) { return {Output::block, std::move(bytes)}; }
// A string block holds the UTF-16 units followed by a NUL unit: "abc" gives 4 units, 8 bytes, as
// the row name "CharBuffer over a b c delivers 8 bytes" says.
Output string(const std::u16string& units) { return {Output::block, string_bytes(units)}; }
// A block asked of the allocator and stored at the output, its bytes not
// compared (null when the allocator refuses).
Output stored_block(size_t bytes_asked) { return {Output::stored_block, Bytes(bytes_asked)}; }

// One parameterised case. It reads kind and source along path at depth. asked is the type placed
// in the type slot before the call, type_after is the value expected there afterwards, and result
// is the expected return, 1 or 0.
struct ReadRow {
    std::string name;
    EnuKovJavObjetJava kind;
    Source source;
    std::vector<long> path;
    short depth;
    long asked;
    unsigned short result;
    long type_after;
    Output output;
    std::string pending;  // the start of the exception Java leaves pending
    // When set, MachineInterface refuses every allocation during the read.
    bool allocator_refuses;
};

// Lets gtest print the row's name when a parameter fails.
void PrintTo(const ReadRow& row, std::ostream* out) { *out << row.name; }

// A successful read: result 1, no exception left pending, allocator working. delivered is the type
// expected in the slot afterwards.
ReadRow reads(std::string name, EnuKovJavObjetJava kind, Source source, std::vector<long> path, short depth,
              long asked, long delivered, Output output) {
    return {std::move(name), kind, std::move(source), std::move(path), depth, asked, 1, delivered, std::move(output),
            "", false};
}

// A refusal: result 0, no allocation and output untouched. type_after is the type the reader
// leaves, which is the asked type when no reader takes it. pending names an exception only when
// Java raised one.
ReadRow refuses(std::string name, EnuKovJavObjetJava kind, Source source, std::vector<long> path, short depth,
                long asked, long type_after, std::string pending = "") {
    return {std::move(name), kind, std::move(source), std::move(path), depth, asked, 0, type_after, nothing(),
            std::move(pending), false};
}

// A read that fails once its block is allocated and stored: the block stays.
ReadRow fails_with_block(std::string name, EnuKovJavObjetJava kind, Source source, std::vector<long> path,
                         short depth, long asked, long type_after, size_t bytes_asked, std::string pending = "") {
    // The expected allocation is the size asked, e.g. 4 for the four-byte direct ByteBuffer whose
    // array() call then fails.
    return {std::move(name), kind, std::move(source), std::move(path), depth, asked, 0, type_after,
            stored_block(bytes_asked), std::move(pending), false};
}

constexpr EnuKovJavObjetJava kBoolean = EnuKovJavObjetJavaBoolean;
constexpr long kBool = EnuKovVmTypeDeDonneeBooleen;
constexpr long kEntier = EnuKovVmTypeDeDonneeEntier;
constexpr long kLong = EnuKovVmTypeDeDonneeEntierLong;
constexpr long kReel = EnuKovVmTypeDeDonneeReel;
constexpr long kBinaire = EnuKovVmTypeDeDonneeBinaire;
constexpr long kChaine = EnuKovVmTypeDeDonneeChaine;
constexpr long kDate = EnuKovVmTypeDeDonneeDate;
// Row names give types by number: rows named "asked 8" pass kAny and rows named "asked 3" pass
// kLong. Rows named "asked 0" and "asked 9" pass those raw numbers.
constexpr long kAny = EnuKovVmTypeDeDonneeIndetermine;

// Five UTF-16 units: one ASCII, one above 0x7F, one above 0x7FF, and a surrogate pair for the code
// point above 0xFFFF. With the NUL unit, its string block is 12 bytes.
const std::u16string kWideText = u"a\u00e9\u20ac\U0001F600";  // as Values.WIDE_TEXT
const typkovvmdate kFifteenthOfJanuary2000 = date_record(15, 0, 100, 12, 30, 0);

// --- Primitives and whole objects ------------------------------------------

std::vector<ReadRow> primitive_rows() {
    // Primitives are read at depth 0 from their bytes. Narrower integers are sign-extended to 32
    // bits (byte -128 gives -128) and char is zero-extended (0xFFFF gives 65535). The
    // unsigned-short kind reads as signed (-1), a long keeps its low 32 bits ((1 << 32) + 5 gives
    // 5), floats widen to doubles, and a boolean is one byte. Asked kAny, the kind's own type is
    // written. Refused: other types, non-zero depths, and kinds 0, 8, 34 and -1.
    return {
        reads("boolean 1 asked 1", kBoolean, primitive<jboolean>(1), {}, 0, kBool, kBool, value<uint8_t>(1)),
        reads("boolean 1 asked 8 delivers 1", kBoolean, primitive<jboolean>(1), {}, 0, kAny, kBool, value<uint8_t>(1)),
        refuses("boolean asked 3 leaves 3", kBoolean, primitive<jboolean>(1), {}, 0, kLong, kLong),
        reads("byte -5 widened with its sign", EnuKovJavObjetJavaByte, primitive<jbyte>(-5), {}, 0, kLong, kLong,
              value<int32_t>(-5)),
        reads("byte 0x80 asked 8", EnuKovJavObjetJavaByte, primitive<jbyte>(-128), {}, 0, kAny, kLong,
              value<int32_t>(-128)),
        reads("char 0xFFFF delivers 65535", EnuKovJavObjetJavaChar, primitive<jchar>(0xFFFF), {}, 0, kLong, kLong,
              value<int32_t>(65535)),
        reads("double -0", EnuKovJavObjetJavaDouble, primitive<jdouble>(-0.0), {}, 0, kReel, kReel, value(-0.0)),
        reads("double infinity asked 8", EnuKovJavObjetJavaDouble, primitive<jdouble>(kInfinity), {}, 0, kAny, kReel,
              value(kInfinity)),
        reads("float 1.5 widened", EnuKovJavObjetJavaFloat, primitive<jfloat>(1.5f), {}, 0, kReel, kReel,
              value(1.5)),
        reads("float minus infinity widened", EnuKovJavObjetJavaFloat, primitive<jfloat>(-std::numeric_limits<float>::infinity()), {}, 0, kAny,
              kReel, value(-kInfinity)),
        reads("int smallest", EnuKovJavObjetJavaInt, primitive<jint>(INT32_MIN), {}, 0, kLong, kLong,
              value<int32_t>(INT32_MIN)),
        reads("long 2 to the 32 plus 5 delivers 5", EnuKovJavObjetJavaLong, primitive<jlong>((1LL << 32) + 5), {}, 0,
              kLong, kLong, value<int32_t>(5)),
        reads("long -1 asked 8", EnuKovJavObjetJavaLong, primitive<jlong>(-1), {}, 0, kAny, kLong, value<int32_t>(-1)),
        reads("short -2", EnuKovJavObjetJavaShort, primitive<jshort>(-2), {}, 0, kLong, kLong, value<int32_t>(-2)),
        reads("unsigned short 0xFFFF delivers -1", EnuKovJavObjetJavaUShort, primitive<jshort>(-1), {}, 0, kAny, kLong,
              value<int32_t>(-1)),
        refuses("int at depth 1", EnuKovJavObjetJavaInt, primitive<jint>(7), {0}, 1, kAny, kAny),
        refuses("int at depth -1", EnuKovJavObjetJavaInt, primitive<jint>(7), {0}, -1, kAny, kAny),
        refuses("int asked 4", EnuKovJavObjetJavaInt, primitive<jint>(7), {}, 0, kReel, kReel),
        refuses("int asked 2", EnuKovJavObjetJavaInt, primitive<jint>(7), {}, 0, kEntier, kEntier),
        refuses("int asked 0", EnuKovJavObjetJavaInt, primitive<jint>(7), {}, 0, 0, 0),
        refuses("int asked 9", EnuKovJavObjetJavaInt, primitive<jint>(7), {}, 0, 9, 9),
        refuses("double asked 3", EnuKovJavObjetJavaDouble, primitive<jdouble>(1.0), {}, 0, kLong, kLong),
        refuses("kind 0", EnuKovJavObjetJavaInconnu, primitive<jint>(7), {}, 0, kAny, kAny),
        refuses("kind 8", EnuKovJavObjetJavaObject, object("Integer"), {}, 0, kAny, kAny),
        refuses("kind 34", kind_of(34), primitive<jint>(7), {}, 0, kAny, kAny),
        refuses("kind -1", kind_of(-1), primitive<jint>(7), {}, 0, kAny, kAny),
    };
}

// An object of another class than the kind's (BigInteger as BigDecimal, String as StringBuffer) is
// refused with the kind's type written and no exception pending. A DataBufferByte reporting size
// -1 is refused before any block is asked for.
std::vector<ReadRow> whole_object_rows() {
    constexpr EnuKovJavObjetJava kByteBuffer = EnuKovJavObjetJavaByteBuffer;
    constexpr EnuKovJavObjetJava kDataBufferByte = EnuKovJavObjetJavaDataBufferByte;
    constexpr EnuKovJavObjetJava kCharBuffer = EnuKovJavObjetJavaCharBuffer;
    constexpr EnuKovJavObjetJava kStringBuffer = EnuKovJavObjetJavaStringBuffer;
    constexpr EnuKovJavObjetJava kDateKind = EnuKovJavObjetJavaDate;
    // Built as a read and then turned into a failure: the 0-byte block is still asked for, the
    // allocator returns null, that null lies at the output, and the read gives 0 with the type
    // already written.
    ReadRow refused_allocation = reads("empty ByteBuffer with the allocator refusing", kByteBuffer,
                                       object("empty ByteBuffer"), {}, 0, kBinaire, kBinaire, stored_block(0));
    refused_allocation.result = 0;
    refused_allocation.allocator_refuses = true;
    // Wide text is 5 units plus a NUL, so 12 bytes are asked; the type goes from kAny to kChaine
    // before the allocation is refused.
    ReadRow refused_string = reads("StringBuffer with the allocator refusing", kStringBuffer,
                                   object("StringBuffer of wide text"), {}, 0, kAny, kChaine, stored_block(12));
    refused_string.result = 0;
    refused_string.allocator_refuses = true;

    // Whole objects are read at depth 0 into one value or one block. BigInteger keeps its low 32
    // bits ((1 << 32) + 1 gives 1). Byte buffers copy from their array offset up to their limit
    // ("of 8 sliced from 2" gives 6 bytes). Char buffers stop at their limit or first NUL. A
    // direct or read-only ByteBuffer gets its 4-byte block before array() fails; a CharBuffer over
    // a String fails with no block asked.
    return {
        reads("BigDecimal 1.5", EnuKovJavObjetJavaBigDecimal, object("BigDecimal 1.5"), {}, 0, kReel, kReel,
              value(1.5)),
        reads("BigDecimal asked 8", EnuKovJavObjetJavaBigDecimal, object("BigDecimal 1.5"), {}, 0, kAny, kReel,
              value(1.5)),
        refuses("BigDecimal asked 3", EnuKovJavObjetJavaBigDecimal, object("BigDecimal 1.5"), {}, 0, kLong, kLong),
        reads("BigInteger 2 to the 32 plus 1 delivers 1", EnuKovJavObjetJavaBigInteger, object("BigInteger 2^32+1"),
              {}, 0, kLong, kLong, value<int32_t>(1)),
        reads("BigInteger -42 asked 8", EnuKovJavObjetJavaBigInteger, object("BigInteger -42"), {}, 0, kAny, kLong,
              value<int32_t>(-42)),
        refuses("BigInteger at depth 1", EnuKovJavObjetJavaBigInteger, object("BigInteger -42"), {0}, 1, kAny, kAny),

        reads("ByteBuffer", kByteBuffer, object("ByteBuffer 1 -2 127 -128"), {}, 0, kBinaire, kBinaire,
              block({0x01, 0xFE, 0x7F, 0x80})),
        reads("ByteBuffer asked 8", kByteBuffer, object("ByteBuffer 1 -2 127 -128"), {}, 0, kAny, kBinaire,
              block({0x01, 0xFE, 0x7F, 0x80})),
        refuses("ByteBuffer asked 6", kByteBuffer, object("ByteBuffer 1 -2 127 -128"), {}, 0, kChaine, kChaine),
        reads("empty ByteBuffer asks for 0 bytes", kByteBuffer, object("empty ByteBuffer"), {}, 0, kBinaire, kBinaire,
              block({})),
        refused_allocation,
        reads("ByteBuffer ends at its limit", kByteBuffer, object("ByteBuffer of 8 limited to 3"), {}, 0, kBinaire,
              kBinaire, block({1, 2, 3})),
        reads("ByteBuffer starts where it lies in its array", kByteBuffer, object("ByteBuffer of 8 sliced from 2"), {},
              0, kBinaire, kBinaire, block({3, 4, 5, 6, 7, 8})),
        fails_with_block("direct ByteBuffer has no array", kByteBuffer, object("direct ByteBuffer"), {}, 0, kAny,
                         kBinaire, 4, "java.lang.UnsupportedOperationException"),
        fails_with_block("read-only ByteBuffer shows no array", kByteBuffer, object("read-only ByteBuffer"), {}, 0,
                         kAny, kBinaire, 4, "java.nio.ReadOnlyBufferException"),
        refuses("ByteBuffer at depth 1", kByteBuffer, object("ByteBuffer 1 -2 127 -128"), {0}, 1, kAny, kAny),

        reads("DataBufferByte", kDataBufferByte, object("DataBufferByte 1 -2 127"), {}, 0, kBinaire, kBinaire,
              block({0x01, 0xFE, 0x7F})),
        reads("DataBufferByte from its offset", kDataBufferByte, object("DataBufferByte of 3 from offset 2"), {}, 0,
              kAny, kBinaire, block({3, 4, 5})),
        fails_with_block("DataBufferByte larger than its array", kDataBufferByte,
                         object("DataBufferByte of 10 over 4 bytes"), {}, 0, kAny, kBinaire, 10),
        fails_with_block("DataBufferByte past the end of its array", kDataBufferByte,
                         object("DataBufferByte of 3 from offset 3 over 5 bytes"), {}, 0, kBinaire, kBinaire, 3),
        // Java reports the size it was made with, even a negative one: no
        // block is asked for, and the output keeps what it held.
        refuses("DataBufferByte of size -1", kDataBufferByte, object("DataBufferByte of size -1 over 4 bytes"), {}, 0,
                kAny, kBinaire),

        reads("CharBuffer over a b c delivers 8 bytes", kCharBuffer, object("CharBuffer over a b c"), {}, 0, kChaine,
              kChaine, string(u"abc")),
        reads("CharBuffer ends at its first NUL", kCharBuffer, object("CharBuffer over a NUL b"), {}, 0, kAny, kChaine,
              string(u"a")),
        reads("CharBuffer ends at its limit", kCharBuffer, object("CharBuffer over abcdef limited to 2"), {}, 0, kAny,
              kChaine, string(u"ab")),
        reads("CharBuffer starts where it lies in its array", kCharBuffer,
              object("CharBuffer over abcdef sliced from 2"), {}, 0, kAny, kChaine, string(u"cdef")),
        reads("CharBuffer of units above 0x7F and 0xFFFF", kCharBuffer, object("CharBuffer over wide text"), {}, 0,
              kChaine, kChaine, string(kWideText)),
        refuses("CharBuffer over a String has no array", kCharBuffer, object("CharBuffer over a String"), {}, 0,
                kChaine, kChaine, "java.lang.UnsupportedOperationException"),
        refuses("CharBuffer asked 5", kCharBuffer, object("CharBuffer over a b c"), {}, 0, kBinaire, kBinaire),
        refuses("CharBuffer at depth 1", kCharBuffer, object("CharBuffer over a b c"), {0}, 1, kAny, kAny),

        reads("StringBuffer of units above 0x7F and 0xFFFF", kStringBuffer, object("StringBuffer of wide text"), {},
              0, kAny, kChaine, string(kWideText)),
        reads("empty StringBuffer is a NUL unit", kStringBuffer, object("empty StringBuffer"), {}, 0, kChaine, kChaine,
              string(u"")),
        refused_string,

        reads("Date with the day of the month", kDateKind, object("Date 15 January 2000 12:30:00"), {}, 0, kDate, kDate,
              value(kFifteenthOfJanuary2000)),
        reads("Date asked 8", kDateKind, object("Date 15 January 2000 12:30:00"), {}, 0, kAny, kDate,
              value(kFifteenthOfJanuary2000)),
        refuses("Date asked 6", kDateKind, object("Date 15 January 2000 12:30:00"), {}, 0, kChaine, kChaine),

        // An object of another class: refused after the type rule, with no
        // Java exception.
        refuses("BigInteger taken as a BigDecimal", EnuKovJavObjetJavaBigDecimal, object("BigInteger -42"), {}, 0, kAny,
                kReel),
        refuses("StringBuffer taken as a Date", kDateKind, object("StringBuffer of wide text"), {}, 0, kAny, kDate),
        refuses("String taken as a StringBuffer", kStringBuffer, object("String"), {}, 0, kAny, kChaine),
        refuses("DataBufferByte taken as a ByteBuffer", kByteBuffer, object("DataBufferByte 1 -2 127"), {}, 0, kAny,
                kBinaire),
        refuses("IntBuffer taken as a CharBuffer", kCharBuffer, object("IntBuffer 1 2 3 4"), {}, 0, kAny, kChaine),
    };
}

// --- One-level containers at depth 1 ---------------------------------------

std::vector<ReadRow> one_level_rows() {
    // At depth 1 the single index must lie from 0 up to the size or limit: a BitSet's 64 bits, or
    // an IntBuffer's limit 4 even with capacity 10. So -1, the size, LONG_MAX and LONG_MIN are
    // refused, yet the element type is still written, e.g. kBool for a BitSet bit.
    // DataBufferUShort 65535 stays 65535, and LongBuffer keeps its low 32 bits. Depths 0 and 2 are
    // refused.
    constexpr EnuKovJavObjetJava kBitSet = EnuKovJavObjetJavaBitSet;
    constexpr EnuKovJavObjetJava kIntBuffer = EnuKovJavObjetJavaIntBuffer;
    return {
        reads("BitSet bit 5", kBitSet, object("BitSet with bit 5"), {5}, 1, kBool, kBool, value<uint8_t>(1)),
        reads("BitSet bit 4 asked 8", kBitSet, object("BitSet with bit 5"), {4}, 1, kAny, kBool, value<uint8_t>(0)),
        refuses("BitSet bit at its size", kBitSet, object("BitSet with bit 5"), {64}, 1, kAny, kBool),
        refuses("BitSet bit -1 writes its type", kBitSet, object("BitSet with bit 5"), {-1}, 1, kAny, kBool),
        refuses("BitSet asked 3", kBitSet, object("BitSet with bit 5"), {5}, 1, kLong, kLong),
        reads("DataBufferDouble -0", EnuKovJavObjetJavaDataBufferDouble, object("DataBufferDouble 0.5 -0.0 -Infinity"),
              {1}, 1, kReel, kReel, value(-0.0)),
        reads("DataBufferDouble minus infinity", EnuKovJavObjetJavaDataBufferDouble,
              object("DataBufferDouble 0.5 -0.0 -Infinity"), {2}, 1, kAny, kReel, value(-kInfinity)),
        refuses("DataBufferDouble asked 3", EnuKovJavObjetJavaDataBufferDouble,
                object("DataBufferDouble 0.5 -0.0 -Infinity"), {0}, 1, kLong, kLong),
        reads("DataBufferFloat 1.5 widened", EnuKovJavObjetJavaDataBufferFloat, object("DataBufferFloat 1.5 -Infinity"),
              {0}, 1, kReel, kReel, value(1.5)),
        reads("DataBufferFloat minus infinity", EnuKovJavObjetJavaDataBufferFloat,
              object("DataBufferFloat 1.5 -Infinity"), {1}, 1, kAny, kReel, value(-kInfinity)),
        reads("DataBufferInt -1", EnuKovJavObjetJavaDataBufferInt, object("DataBufferInt 7 -1"), {1}, 1, kLong, kLong,
              value<int32_t>(-1)),
        refuses("DataBufferInt at its size", EnuKovJavObjetJavaDataBufferInt, object("DataBufferInt 7 -1"), {2}, 1,
                kLong, kLong),
        reads("DataBufferShort -2", EnuKovJavObjetJavaDataBufferShort, object("DataBufferShort -2 32767"), {0}, 1, kAny,
              kLong, value<int32_t>(-2)),
        reads("DataBufferUShort 65535", EnuKovJavObjetJavaDataBufferUShort, object("DataBufferUShort 65535 1"), {0}, 1,
              kAny, kLong, value<int32_t>(65535)),
        reads("DoubleBuffer -0", EnuKovJavObjetJavaDoubleBuffer, object("DoubleBuffer 2.5 -0.0"), {1}, 1, kReel, kReel,
              value(-0.0)),
        reads("FloatBuffer 0.25 widened", EnuKovJavObjetJavaFloatBuffer, object("FloatBuffer 0.25"), {0}, 1, kAny,
              kReel, value(0.25)),
        reads("IntBuffer last element", kIntBuffer, object("IntBuffer 1 2 3 4"), {3}, 1, kLong, kLong,
              value<int32_t>(4)),
        refuses("IntBuffer of capacity 4 at 4", kIntBuffer, object("IntBuffer 1 2 3 4"), {4}, 1, kLong, kLong),
        refuses("IntBuffer at its limit below its capacity", kIntBuffer, object("IntBuffer of 10 limited to 4"), {4},
                1, kAny, kLong),
        refuses("IntBuffer largest index", kIntBuffer, object("IntBuffer 1 2 3 4"), {LONG_MAX}, 1, kAny, kLong),
        refuses("IntBuffer smallest index writes its type", kIntBuffer, object("IntBuffer 1 2 3 4"), {LONG_MIN}, 1,
                kAny, kLong),
        refuses("DataBufferDouble index -1 writes its type", EnuKovJavObjetJavaDataBufferDouble,
                object("DataBufferDouble 0.5 -0.0 -Infinity"), {-1}, 1, kAny, kReel),
        reads("LongBuffer 2 to the 32 plus 5 delivers 5", EnuKovJavObjetJavaLongBuffer,
              object("LongBuffer 2^32+5 -1"), {0}, 1, kLong, kLong, value<int32_t>(5)),
        reads("LongBuffer -1", EnuKovJavObjetJavaLongBuffer, object("LongBuffer 2^32+5 -1"), {1}, 1, kAny, kLong,
              value<int32_t>(-1)),
        reads("ShortBuffer -2", EnuKovJavObjetJavaShortBuffer, object("ShortBuffer -2 3"), {0}, 1, kAny, kLong,
              value<int32_t>(-2)),
        refuses("IntBuffer at depth 0", kIntBuffer, object("IntBuffer 1 2 3 4"), {}, 0, kAny, kAny),
        refuses("IntBuffer at depth 2", kIntBuffer, object("IntBuffer 1 2 3 4"), {0, 0}, 2, kAny, kAny),
        refuses("DoubleBuffer taken as an IntBuffer", kIntBuffer, object("DoubleBuffer 2.5 -0.0"), {0}, 1, kAny,
                kLong),
    };
}

// --- Arrays and lists ------------------------------------------------------

// The elements of the fixture lists "... of every element", by index, read
// with type 8.
struct Element {
    // Rows read each container's "of every element" fixture at these indexes and expect the same
    // results, so each fixture holds these sixteen elements in this order.
    long index;
    const char* what;
    long delivered;  // 8: none is read
    Output output;
};

// Asked kAny, a Short comes back as kEntier in 2 bytes, Integer and Long as kLong in 4 bytes (the
// Long's low 32 bits), and Float widened to a double. Elements 12 to 15 (null, plain Object,
// BigInteger and Character) match no element reader and keep kAny.
std::vector<Element> every_element() {
    return {
        {0, "Boolean", kBool, value<uint8_t>(1)},
        {1, "Short", kEntier, value<int16_t>(-2)},
        {2, "Integer", kLong, value<int32_t>(7)},
        {3, "Long", kLong, value<int32_t>(5)},
        {4, "Float", kReel, value(1.5)},
        {5, "Double", kReel, value(2.5)},
        {6, "ByteBuffer", kBinaire, block({1, 2})},
        {7, "DataBufferByte", kBinaire, block({3})},
        {8, "CharBuffer", kChaine, string(u"ab")},
        {9, "String", kChaine, string(u"text")},
        {10, "StringBuffer", kChaine, string(u"sb")},
        {11, "Date", kDate, value(kFifteenthOfJanuary2000)},
        {12, "null", kAny, nothing()},
        {13, "Object", kAny, nothing()},
        {14, "BigInteger", kAny, nothing()},
        {15, "Character", kAny, nothing()},
    };
}

struct PathKind {
    EnuKovJavObjetJava kind;
    const char* name;
};

// The five kinds that take a path; is_path_kind tests the same five as the range from Array to
// Stack in the kind enumeration.
const PathKind kPathKinds[] = {
    {EnuKovJavObjetJavaArray, "Object array"}, {EnuKovJavObjetJavaArrayList, "ArrayList"},
    {EnuKovJavObjetJavaLinkedList, "LinkedList"}, {EnuKovJavObjetJavaVector, "Vector"},
    {EnuKovJavObjetJavaStack, "Stack"},
};

// Each kind gets sixteen element rows plus five refusals, 21 rows, so 105 for the five kinds; the
// typed rows follow.
std::vector<ReadRow> container_rows() {
    std::vector<ReadRow> rows;
    for (const PathKind& container : kPathKinds) {
        const std::string name = container.name;
        const Source every = object(name + " of every element");
        for (const Element& element : every_element()) {
            const std::string row = name + " " + element.what + " asked 8";
            // Elements that no reader takes are refused with the type left at kAny.
            if (element.delivered == kAny) {
                rows.push_back(refuses(row + " is read by none", container.kind, every, {element.index}, 1, kAny, kAny));
            } else {
                rows.push_back(
                    reads(row, container.kind, every, {element.index}, 1, kAny, element.delivered, element.output));
            }
        }
        // Index -1 and depth 0 are refused without Java raising anything, and so are types 0 and
        // 9, even for the Integer at index 2.
        rows.push_back(refuses(name + " index -1", container.kind, every, {-1}, 1, kAny, kAny));
        rows.push_back(refuses(name + " at depth 0", container.kind, every, {}, 0, kAny, kAny));
        rows.push_back(refuses(name + " asked 0", container.kind, every, {2}, 1, 0, 0));
        rows.push_back(refuses(name + " asked 9", container.kind, every, {2}, 1, 9, 9));
        // An Array's element is taken to be an array: java.lang.reflect.Array
        // refuses the Integer with its own exception.
        const std::string not_an_array =
            container.kind == EnuKovJavObjetJavaArray ? "java.lang.IllegalArgumentException" : "";
        // Depth 2 through the Integer at index 2: a list kind refuses quietly, while Array calls
        // java.lang.reflect.Array on the Integer, which raises.
        rows.push_back(refuses(name + " Integer beyond the nesting", container.kind, every, {2, 0}, 2, kAny, kAny,
                               not_an_array));
    }

    // List elements asked a type: Boolean gives kEntier as int16 1 but refuses kLong, Integer
    // refuses kEntier and kBool, Short widens to kLong, Double refuses kLong, String refuses
    // kBinaire and kDate, and null refuses any type. Index 16, the size, raises IndexOutOfBounds
    // for ArrayList and ArrayIndexOutOfBounds for Vector, so at depth 1 get is called with no size
    // check first.
    constexpr EnuKovJavObjetJava kList = EnuKovJavObjetJavaArrayList;
    const Source list = object("ArrayList of every element");
    // Arrays go through java.lang.reflect.Array, so the element's class decides. An int array
    // asked kBool and an Integer array asked kLong raise IllegalArgumentException, a short array
    // widens to kLong, and a char array matches no reader. A Vector's outer index at its size
    // refuses quietly while the inner one raises, and a null intermediate element refuses.
    const std::vector<ReadRow> typed = {
        refuses("ArrayList Integer 7 asked 1 leaves 1", kList, list, {2}, 1, kBool, kBool),
        reads("ArrayList Integer 7 asked 3", kList, list, {2}, 1, kLong, kLong, value<int32_t>(7)),
        refuses("ArrayList Integer asked 2", kList, list, {2}, 1, kEntier, kEntier),
        reads("ArrayList Boolean asked 2", kList, list, {0}, 1, kEntier, kEntier, value<int16_t>(1)),
        refuses("ArrayList Boolean asked 3", kList, list, {0}, 1, kLong, kLong),
        reads("ArrayList Short asked 3", kList, list, {1}, 1, kLong, kLong, value<int32_t>(-2)),
        reads("ArrayList Long asked 3", kList, list, {3}, 1, kLong, kLong, value<int32_t>(5)),
        reads("ArrayList Float asked 4", kList, list, {4}, 1, kReel, kReel, value(1.5)),
        refuses("ArrayList Double asked 3", kList, list, {5}, 1, kLong, kLong),
        reads("ArrayList ByteBuffer asked 5", kList, list, {6}, 1, kBinaire, kBinaire, block({1, 2})),
        refuses("ArrayList String asked 5", kList, list, {9}, 1, kBinaire, kBinaire),
        reads("ArrayList String asked 6", kList, list, {9}, 1, kChaine, kChaine, string(u"text")),
        reads("ArrayList Date asked 7", kList, list, {11}, 1, kDate, kDate, value(kFifteenthOfJanuary2000)),
        refuses("ArrayList String asked 7", kList, list, {9}, 1, kDate, kDate),
        refuses("ArrayList null asked 3", kList, list, {12}, 1, kLong, kLong),
        refuses("ArrayList index at its size", kList, list, {16}, 1, kAny, kAny, "java.lang.IndexOutOfBoundsException"),
        refuses("ArrayList taken as a Vector", EnuKovJavObjetJavaVector, list, {2}, 1, kAny, kAny),
        refuses("ArrayList taken as an Array", EnuKovJavObjetJavaArray, list, {2}, 1, kLong, kLong,
                "java.lang.IllegalArgumentException"),
        refuses("ArrayList taken as an Array asked 8", EnuKovJavObjetJavaArray, list, {2}, 1, kAny, kAny,
                "java.lang.IllegalArgumentException"),
        refuses("Vector of Vectors taken as an Array", EnuKovJavObjetJavaArray, object("Vector of Vectors"), {1, 0}, 2,
                kAny, kAny, "java.lang.IllegalArgumentException"),
        fails_with_block("guess stops at an oversized DataBufferByte", kList,
                         object("ArrayList holding a DataBufferByte of 10 over 4 bytes"), {0}, 1, kAny, kBinaire, 10),
        refuses("Vector index at its size", EnuKovJavObjetJavaVector, object("Vector of every element"), {16}, 1, kAny,
                kAny, "java.lang.ArrayIndexOutOfBoundsException"),

        reads("int array asked 3", EnuKovJavObjetJavaArray, object("int array 5 6 7"), {1}, 1, kLong, kLong,
              value<int32_t>(6)),
        reads("int array asked 8", EnuKovJavObjetJavaArray, object("int array 5 6 7"), {2}, 1, kAny, kLong,
              value<int32_t>(7)),
        reads("boolean array asked 1", EnuKovJavObjetJavaArray, object("boolean array true false"), {0}, 1, kBool,
              kBool, value<uint8_t>(1)),
        reads("boolean array asked 8", EnuKovJavObjetJavaArray, object("boolean array true false"), {1}, 1, kAny,
              kBool, value<uint8_t>(0)),
        reads("short array asked 2", EnuKovJavObjetJavaArray, object("short array -2 3"), {0}, 1, kEntier, kEntier,
              value<int16_t>(-2)),
        reads("short array asked 8", EnuKovJavObjetJavaArray, object("short array -2 3"), {1}, 1, kAny, kEntier,
              value<int16_t>(3)),
        reads("short array asked 3", EnuKovJavObjetJavaArray, object("short array -2 3"), {0}, 1, kLong, kLong,
              value<int32_t>(-2)),
        reads("double array asked 4", EnuKovJavObjetJavaArray, object("double array 2.5 -0.0"), {1}, 1, kReel, kReel,
              value(-0.0)),
        reads("String array asked 6", EnuKovJavObjetJavaArray, object("String array of wide text"), {1}, 1, kChaine,
              kChaine, string(kWideText)),
        reads("String array asked 8", EnuKovJavObjetJavaArray, object("String array of wide text"), {0}, 1, kAny,
              kChaine, string(u"a")),
        reads("ByteBuffer array asked 5", EnuKovJavObjetJavaArray, object("ByteBuffer array"), {0}, 1, kBinaire,
              kBinaire, block({9, 8})),
        reads("Date array asked 7", EnuKovJavObjetJavaArray, object("Date array"), {0}, 1, kDate, kDate,
              value(kFifteenthOfJanuary2000)),
        refuses("String array null asked 6", EnuKovJavObjetJavaArray, object("String array of 4"), {0}, 1, kChaine,
                kChaine),
        refuses("char array asked 8 is read by none", EnuKovJavObjetJavaArray, object("char array x"), {0}, 1, kAny,
                kAny),
        refuses("int array asked 1", EnuKovJavObjetJavaArray, object("int array 5 6 7"), {0}, 1, kBool, kBool,
                "java.lang.IllegalArgumentException"),
        refuses("Integer array asked 3", EnuKovJavObjetJavaArray, object("Integer array 7"), {0}, 1, kLong, kLong,
                "java.lang.IllegalArgumentException"),
        refuses("int array index at its length", EnuKovJavObjetJavaArray, object("int array 5 6 7"), {3}, 1, kLong,
                kLong, "java.lang.ArrayIndexOutOfBoundsException"),

        reads("Vector of Vectors at depth 2", EnuKovJavObjetJavaVector, object("Vector of Vectors"), {1, 0}, 2, kAny,
              kLong, value<int32_t>(20)),
        reads("Vector of Vectors at depth 2 asked 3", EnuKovJavObjetJavaVector, object("Vector of Vectors"), {0, 1}, 2,
              kLong, kLong, value<int32_t>(11)),
        refuses("Vector of Vectors outer index at its size", EnuKovJavObjetJavaVector, object("Vector of Vectors"),
                {2, 0}, 2, kAny, kAny),
        refuses("Vector of Vectors inner index at its size", EnuKovJavObjetJavaVector, object("Vector of Vectors"),
                {0, 2}, 2, kAny, kAny, "java.lang.ArrayIndexOutOfBoundsException"),
        refuses("Vector of Vectors inner index -1", EnuKovJavObjetJavaVector, object("Vector of Vectors"), {0, -1}, 2,
                kAny, kAny),
        refuses("Vector of Vectors beyond the nesting", EnuKovJavObjetJavaVector, object("Vector of Vectors"),
                {1, 0, 0}, 3, kAny, kAny),
        refuses("Vector of Vectors taken as ArrayLists", kList, object("Vector of Vectors"), {1, 0}, 2, kAny, kAny),
        reads("int array of arrays at depth 2", EnuKovJavObjetJavaArray, object("int array 1 2 3 over 4 5 6"), {1, 2},
              2, kLong, kLong, value<int32_t>(6)),
        reads("int array of arrays at depth 2 asked 8", EnuKovJavObjetJavaArray,
              object("int array 1 2 3 over 4 5 6"), {0, 0}, 2, kAny, kLong, value<int32_t>(1)),
        refuses("Vector null element at level 1 of 2", EnuKovJavObjetJavaVector, object("Vector of Vectors with nulls"),
                {0, 0}, 2, kAny, kAny),
        refuses("Vector null element at level 2 of 3", EnuKovJavObjetJavaVector, object("Vector of Vectors with nulls"),
                {1, 0, 0}, 3, kLong, kLong),
        reads("Vector beside the nulls at depth 3", EnuKovJavObjetJavaVector, object("Vector of Vectors with nulls"),
              {1, 1, 0}, 3, kAny, kLong, value<int32_t>(30)),
        refuses("Object array null element at level 1 of 2", EnuKovJavObjetJavaArray,
                object("Object array of arrays with nulls"), {0, 0}, 2, kAny, kAny),
        refuses("Object array null element at level 2 of 3", EnuKovJavObjetJavaArray,
                object("Object array of arrays with nulls"), {1, 0, 0}, 3, kLong, kLong),
        reads("Object array beside the nulls at depth 3", EnuKovJavObjetJavaArray,
              object("Object array of arrays with nulls"), {1, 1, 0}, 3, kLong, kLong, value<int32_t>(30)),
        refuses("lists of other kinds below are refused", kList,
                object("ArrayList of LinkedLists of Vectors of Stacks"), {0, 0, 1}, 3, kAny, kAny),
    };
    // The typed rows follow the 105 per-kind rows.
    rows.insert(rows.end(), typed.begin(), typed.end());
    return rows;
}

// Concatenates the four groups in order; these rows become the parameters of Reading, and
// rows_calling_java filters them again.
std::vector<ReadRow> all_rows() {
    std::vector<ReadRow> rows;
    for (auto part : {primitive_rows, whole_object_rows, one_level_rows, container_rows}) {
        const std::vector<ReadRow> more = part();
        rows.insert(rows.end(), more.begin(), more.end());
    }
    return rows;
}

// --- The reads ---------------------------------------------------------------

class Reading : public ConversionRows<ReadRow> {
protected:
    void SetUp() override {
        ConversionRows<ReadRow>::SetUp();
        start_bridge();
    }
    void TearDown() override {
        start_bridge();  // frees the blocks handed out
        ConversionRows<ReadRow>::TearDown();
    }

    // Reads the row's object (made by the caller) into `output`; the path
    // always carries one more index that no row reaches.
    unsigned short read(void* env, jobject made, long* type, GuardedMemory& output) {
        const ReadRow& row = GetParam();
        // Eight zeroed, 8-aligned bytes take any primitive's bytes; the rest stay zero.
        alignas(8) uint8_t primitive[8] = {};
        copy_bytes(primitive, row.source.primitive);
        // Rows without a fixture pass the buffer's address as the source; rows with one pass the
        // object.
        void* source = row.source.fixture.empty() ? static_cast<void*>(primitive) : static_cast<void*>(made);
        std::vector<long> path = row.path;
        // The extra index lies past every row's depth, and it keeps path.data() pointing at an
        // element even for rows with an empty path at depth 0.
        path.push_back(0x5A5A5A5A);
        return KovJavNatLireObjetJava(env, row.kind, source, path.data(), row.depth,
                                      reinterpret_cast<EnuKovVmTypeDeDonnee*>(type), output.at());
    }

    // Builds the fixture object for the call; primitive rows get nullptr.
    jobject made() { return GetParam().source.fixture.empty() ? nullptr : fixture(GetParam().source.fixture); }
};

TEST_P(Reading, DeliversTheValueAndItsType) {
    const ReadRow& row = GetParam();
    const jobject object = made();
    // The allocator's refusal is set before the read, so a row expecting a refused block sees its
    // one allocation come back null.
    MachineInterface::refuse_allocations(row.allocator_refuses);
    // The type slot starts at the asked type; the reader may overwrite it even when it refuses.
    long type = row.asked;
    GuardedMemory output;

    EXPECT_EQ(row.result, read(env(), object, &type, output));

    EXPECT_EQ(row.type_after, type);
    // The pending exception is taken and cleared before more JNI use, so later calls in this test
    // do not run with an exception pending; its text is checked against the row's expected start.
    const std::string pending = pending_exception();
    jni()->ExceptionClear();
    EXPECT_EQ(row.pending, as_expected(pending, row.pending));
    const auto& allocations = MachineInterface::allocations();
    // The output bytes and the allocation log are checked together: a value is written in place
    // with no allocation, and a block leaves one allocation of memory class 2 whose address is all
    // that is written at the output.
    switch (row.output.form) {
        case Output::nothing:
            output.expect_untouched_beyond(0);
            EXPECT_TRUE(allocations.empty());
            break;
        case Output::value:
            EXPECT_EQ(hex(row.output.bytes), hex(output.written(row.output.bytes.size())));
            output.expect_untouched_beyond(row.output.bytes.size());
            EXPECT_TRUE(allocations.empty());
            break;
        case Output::block:
        case Output::stored_block: {
            ASSERT_EQ(1u, allocations.size()) << "one block asked of the runtime";
            EXPECT_EQ(2u, allocations[0].memory_class);
            EXPECT_EQ(row.output.bytes.size(), allocations[0].byte_count);
            EXPECT_EQ(allocations[0].block, output.value<void*>()) << "the block's address at the output";
            output.expect_untouched_beyond(sizeof(void*));
            // Contents are compared only for the block form with a non-null block; stored_block
            // rows check the size and the stored address alone.
            if (row.output.form == Output::block && allocations[0].block != nullptr) {
                const auto* block = static_cast<const uint8_t*>(allocations[0].block);
                EXPECT_EQ(hex(row.output.bytes), hex(Bytes(block, block + allocations[0].byte_count)));
            }
            break;
        }
    }
    EXPECT_EQ(0, spy().references_left()) << "a read leaves no reference behind";
}

INSTANTIATE_TEST_SUITE_P(KindsDepthsAndTypes, Reading, ::testing::ValuesIn(all_rows()), NamedAfterRow{});

// Only rows that succeed on a fixture object make Java calls that can be failed one by one;
// primitives call no Java, and refusals give 0 anyway.
std::vector<ReadRow> rows_calling_java() {
    std::vector<ReadRow> rows;
    for (const ReadRow& row : all_rows()) {
        if (row.result == 1 && !row.source.fixture.empty()) rows.push_back(row);
    }
    return rows;
}

class ReadingFailure : public Reading {};

// Relies on Array, ArrayList, LinkedList, Vector and Stack lying between Array and Stack in the
// enumeration.
bool is_path_kind(EnuKovJavObjetJava kind) { return kind >= EnuKovJavObjetJavaArray && kind <= EnuKovJavObjetJavaStack; }

// After Java fails, the type holds what the reader wrote before any Java
// call: the type it delivers. An element of an Array or a list asked 8 keeps
// 8 until the guess meets a reader of the element's class: a whole-object
// reader (types 5 to 7) writes its type first; the scalar readers' type is
// decided only once they have read.
TEST_P(ReadingFailure, StopsAtEveryJavaFailureWithTheTypeWritten) {
    const ReadRow& row = GetParam();
    const jobject object = made();
    // Shared by both lambdas: the first resets it to the asked type before each failing read, and
    // the second checks what that read left.
    long type = row.asked;
    expect_every_java_failure_stops_the_conversion(
        [&](void* env) {
            type = row.asked;
            GuardedMemory output;
            return read(env, object, &type, output);
        },
        [&] {
            // Outside path kinds, or when a type was asked, the type must be the one the row
            // delivers, since it is written before any Java call.
            if (!is_path_kind(row.kind) || row.asked != kAny) {
                EXPECT_EQ(row.type_after, type);
            } else if (row.type_after >= kBinaire && row.type_after <= kDate) {
                EXPECT_TRUE(type == kAny || type == row.type_after) << type;
            } else {
                // Scalar elements asked kAny keep kAny whichever call fails: an ArrayList Integer
                // element stays kAny rather than kLong.
                EXPECT_EQ(kAny, type);
            }
        });
}

// The same rows, filtered, each run with every Java call failed in turn.
INSTANTIATE_TEST_SUITE_P(KindsDepthsAndTypes, ReadingFailure, ::testing::ValuesIn(rows_calling_java()),
                         NamedAfterRow{});

// --- Bad input and the machine interface -------------------------------------

class ReadingInput : public ConversionTest {
protected:
    void SetUp() override {
        ConversionTest::SetUp();
        start_bridge();
    }
    void TearDown() override {
        start_bridge();
        ConversionTest::TearDown();
    }
};

// A null source, type slot or output, and a null path at depths 0 to 2 for a list kind, all give 0
// without calling Java.
TEST_F(ReadingInput, NullArgumentsGiveZeroWithoutJava) {
    const jobject list = fixture("ArrayList of every element");
    const jobject buffer = fixture("IntBuffer 1 2 3 4");
    long path[] = {2};
    EnuKovVmTypeDeDonnee type = EnuKovVmTypeDeDonneeIndetermine;
    GuardedMemory output;
    const EnuKovJavObjetJava kind = EnuKovJavObjetJavaArrayList;
    EXPECT_EQ(0, KovJavNatLireObjetJava(env(), kind, nullptr, path, 1, &type, output.at()));
    EXPECT_EQ(0, KovJavNatLireObjetJava(env(), kind, list, path, 1, nullptr, output.at()));
    EXPECT_EQ(0, KovJavNatLireObjetJava(env(), kind, list, path, 1, &type, nullptr));
    for (const short depth : {0, 1, 2}) {
        EXPECT_EQ(0, KovJavNatLireObjetJava(env(), kind, list, nullptr, depth, &type, output.at())) << depth;
    }
    // None of the list reads wrote the type, because a list element's type is decided only once it
    // has been read.
    EXPECT_EQ(EnuKovVmTypeDeDonneeIndetermine, type);
    // A reader that takes the type writes it before it refuses the null.
    EXPECT_EQ(0, KovJavNatLireObjetJava(env(), EnuKovJavObjetJavaIntBuffer, buffer, nullptr, 1, &type, output.at()));
    EXPECT_EQ(EnuKovVmTypeDeDonneeEntierLong, type);
    type = EnuKovVmTypeDeDonneeIndetermine;
    // A Date and an int with a null source likewise write their type before refusing.
    EXPECT_EQ(0, KovJavNatLireObjetJava(env(), EnuKovJavObjetJavaDate, nullptr, path, 0, &type, output.at()));
    EXPECT_EQ(EnuKovVmTypeDeDonneeDate, type);
    type = EnuKovVmTypeDeDonneeIndetermine;
    EXPECT_EQ(0, KovJavNatLireObjetJava(env(), EnuKovJavObjetJavaInt, nullptr, path, 0, &type, output.at()));
    EXPECT_EQ(EnuKovVmTypeDeDonneeEntierLong, type);
    output.expect_untouched_beyond(0);
    // No JNI call of any kind is recorded across these reads.
    EXPECT_TRUE(spy().calls().empty());
}

// At depth 0 the path is never read: a null one reads as any other.
TEST_F(ReadingInput, NullPathAtDepthZeroReads) {
    const jobject date = fixture("Date 15 January 2000 12:30:00");
    EnuKovVmTypeDeDonnee type = EnuKovVmTypeDeDonneeIndetermine;
    GuardedMemory output;
    const jint primitive = -7;
    // An int read from its bytes with no path gives kLong and -7 at the output.
    EXPECT_EQ(1, KovJavNatLireObjetJava(env(), EnuKovJavObjetJavaInt, const_cast<jint*>(&primitive), nullptr, 0, &type,
                                        output.at()));
    EXPECT_EQ(EnuKovVmTypeDeDonneeEntierLong, type);
    EXPECT_EQ(-7, output.value<int32_t>());
    type = EnuKovVmTypeDeDonneeIndetermine;
    GuardedMemory record;
    // A whole Date at depth 0 fills the date record and writes nothing past it.
    EXPECT_EQ(1, KovJavNatLireObjetJava(env(), EnuKovJavObjetJavaDate, date, nullptr, 0, &type, record.at()));
    EXPECT_EQ(EnuKovVmTypeDeDonneeDate, type);
    EXPECT_EQ(hex(bytes_of(kFifteenthOfJanuary2000)), hex(record.written(sizeof(typkovvmdate))));
    record.expect_untouched_beyond(sizeof(typkovvmdate));
}

// A Java exception already pending stops every read that calls Java, which
// writes only its type; a primitive needs no Java and is read, the exception
// left pending.
TEST_F(ReadingInput, PendingExceptionOnEntryStopsJavaReadsAndStaysPending) {
    const jobject list = fixture("ArrayList of every element");
    const jobject date = fixture("Date 15 January 2000 12:30:00");
    const jobject buffer = fixture("IntBuffer 1 2 3 4");
    // An exception thrown through plain JNI before any read.
    jni()->ThrowNew(jni()->FindClass("java/lang/IllegalStateException"), "pending on entry");
    long path[] = {2};
    EnuKovVmTypeDeDonnee type = EnuKovVmTypeDeDonneeIndetermine;
    GuardedMemory output;
    // The list read gives 0 and leaves kAny; the Date and IntBuffer reads give 0 with their type
    // written; none writes the output.
    EXPECT_EQ(0, KovJavNatLireObjetJava(env(), EnuKovJavObjetJavaArrayList, list, path, 1, &type, output.at()));
    EXPECT_EQ(EnuKovVmTypeDeDonneeIndetermine, type);
    EXPECT_EQ(0, KovJavNatLireObjetJava(env(), EnuKovJavObjetJavaDate, date, path, 0, &type, output.at()));
    EXPECT_EQ(EnuKovVmTypeDeDonneeDate, type);
    type = EnuKovVmTypeDeDonneeIndetermine;
    EXPECT_EQ(0, KovJavNatLireObjetJava(env(), EnuKovJavObjetJavaIntBuffer, buffer, path, 1, &type, output.at()));
    EXPECT_EQ(EnuKovVmTypeDeDonneeEntierLong, type);
    output.expect_untouched_beyond(0);
    type = EnuKovVmTypeDeDonneeIndetermine;
    const jint primitive = 7;
    // The primitive int needs no Java, so it reads 7 even with the exception pending.
    EXPECT_EQ(1, KovJavNatLireObjetJava(env(), EnuKovJavObjetJavaInt, const_cast<jint*>(&primitive), path, 0, &type,
                                        output.at()));
    EXPECT_EQ(EnuKovVmTypeDeDonneeEntierLong, type);
    EXPECT_EQ(7, output.value<int32_t>());
    output.expect_untouched_beyond(sizeof(int32_t));
    // The exception raised on entry is still the one pending: no read cleared or replaced it.
    EXPECT_EQ("java.lang.IllegalStateException: pending on entry", pending_exception());
    jni()->ExceptionClear();
    // ExceptionCheck is the only JNI call the reads make: each read that calls Java checks for a
    // pending exception and stops there.
    for (const std::string& call : spy().calls()) EXPECT_EQ("ExceptionCheck", call);
}

// Each reader that hands the runtime a block or a string, read by kind and as
// an element of a list.
struct BlockReader {
    const char* name;
    EnuKovJavObjetJava kind;
    const char* fixture;
    std::vector<long> path;
    // Whole-object readers use depth 0, so their one-index path is never read; the list entries
    // use depth 1 with the element's index, 9 for the String and 6 for the ByteBuffer.
    short depth;
    // The type each reader writes before it asks for memory.
    EnuKovVmTypeDeDonnee delivered;
};

const BlockReader kBlockReaders[] = {
    {"ByteBuffer", EnuKovJavObjetJavaByteBuffer, "ByteBuffer 1 -2 127 -128", {0}, 0, EnuKovVmTypeDeDonneeBinaire},
    {"DataBufferByte", EnuKovJavObjetJavaDataBufferByte, "DataBufferByte 1 -2 127", {0}, 0,
     EnuKovVmTypeDeDonneeBinaire},
    {"CharBuffer", EnuKovJavObjetJavaCharBuffer, "CharBuffer over a b c", {0}, 0, EnuKovVmTypeDeDonneeChaine},
    {"StringBuffer", EnuKovJavObjetJavaStringBuffer, "StringBuffer of wide text", {0}, 0, EnuKovVmTypeDeDonneeChaine},
    {"String in a list", EnuKovJavObjetJavaArrayList, "ArrayList of every element", {9}, 1,
     EnuKovVmTypeDeDonneeChaine},
    {"ByteBuffer in a list", EnuKovJavObjetJavaArrayList, "ArrayList of every element", {6}, 1,
     EnuKovVmTypeDeDonneeBinaire},
};

TEST_F(ReadingInput, WithoutAnAllocatorBlocksAndStringsGiveZero) {
    // With the allocate service removed, each reader still writes its type, then gives 0 with a
    // null address at the output and no Java exception.
    MachineInterface::remove_service(standin::offsets::kAllouerMemoire);
    for (const BlockReader& reader : kBlockReaders) {
        SCOPED_TRACE(reader.name);
        const jobject object = fixture(reader.fixture);
        std::vector<long> path = reader.path;
        EnuKovVmTypeDeDonnee type = EnuKovVmTypeDeDonneeIndetermine;
        GuardedMemory output;
        EXPECT_EQ(0, KovJavNatLireObjetJava(env(), reader.kind, object, path.data(), reader.depth, &type, output.at()));
        EXPECT_EQ(reader.delivered, type);
        EXPECT_EQ(nullptr, output.value<void*>());
        EXPECT_EQ("", pending_exception());
    }
    // A start with no machine interface at all: the same reads give 0 and leave a null address at
    // the output.
    KovJavNatDemarrerModule(nullptr);
    for (const BlockReader& reader : kBlockReaders) {
        SCOPED_TRACE(std::string(reader.name) + " without a machine interface");
        std::vector<long> path = reader.path;
        EnuKovVmTypeDeDonnee type = EnuKovVmTypeDeDonneeIndetermine;
        GuardedMemory output;
        EXPECT_EQ(0, KovJavNatLireObjetJava(env(), reader.kind, fixture(reader.fixture), path.data(), reader.depth,
                                            &type, output.at()));
        EXPECT_EQ(nullptr, output.value<void*>());
    }
}

// A record of the test's own, as a later start of the module would hand over.
struct SecondRecord {
    // Memory class and byte count of each request, in pairs.
    static inline std::vector<uint32_t> asked;
    // The only block handed out; a request above 64 bytes gets null.
    static inline uint8_t memory[64];

    static void* allocate(uint32_t memory_class, uint32_t byte_count) {
        asked.push_back(memory_class);
        asked.push_back(byte_count);
        return byte_count <= sizeof memory ? memory : nullptr;
    }

    // Zeroed except the allocate entry, which the constructor sets; asked is cleared so each test
    // starts with an empty log.
    typkovvtmmachineinterface_1_1_0 record{};
    SecondRecord() {
        asked.clear();
        record.KovVtmAllouerMemoire = &allocate;
    }
};

TEST_F(ReadingInput, ASecondStartOfTheModuleServesFromItsRecord) {
    SecondRecord second;
    // Restarting the module with this record switches allocation to it.
    KovJavNatDemarrerModule(&second.record);
    long path[] = {0};
    EnuKovVmTypeDeDonnee type = EnuKovVmTypeDeDonneeIndetermine;
    GuardedMemory output;
    EXPECT_EQ(1, KovJavNatLireObjetJava(env(), EnuKovJavObjetJavaCharBuffer, fixture("CharBuffer over a b c"), path, 0,
                                        &type, output.at()));
    // "abc" with its NUL unit is 4 units, so memory class 2 and 8 bytes are asked, and the static
    // memory's address is stored at the output.
    EXPECT_EQ((std::vector<uint32_t>{2, 8}), SecondRecord::asked);
    EXPECT_EQ(static_cast<void*>(SecondRecord::memory), output.value<void*>());
    EXPECT_EQ(hex(string_bytes(u"abc")), hex(Bytes(SecondRecord::memory, SecondRecord::memory + 8)));
    EXPECT_TRUE(MachineInterface::allocations().empty()) << "the first record is no longer used";
}

TEST_F(ReadingInput, TheTableEntryReads) {
    // start_bridge returns the bridge's table; reading through its function pointer gives the
    // Integer at index 2 as kLong 7.
    typkovjavnatdescripteur* table = start_bridge();
    long path[] = {2};
    EnuKovVmTypeDeDonnee type = EnuKovVmTypeDeDonneeIndetermine;
    GuardedMemory output;
    EXPECT_EQ(1, table->KovJavNatLireObjetJava(env(), EnuKovJavObjetJavaArrayList, fixture("ArrayList of every element"),
                                               path, 1, &type, output.at()));
    EXPECT_EQ(EnuKovVmTypeDeDonneeEntierLong, type);
    EXPECT_EQ(7, output.value<int32_t>());
}

// --- The Java calls ----------------------------------------------------------

// The classes, methods and descriptors a read uses, in order, and the call
// functions, as the reader's tables give them.
struct CallsRow {
    const char* name;
    EnuKovJavObjetJava kind;
    Source source;
    std::vector<long> path;
    short depth;
    long asked;
    // Expected JNI calls as java_calls renders them, each FindClass and GetMethodID with its names
    // and descriptor.
    std::vector<std::string> calls;
};

TEST_F(ReadingInput, EachReaderCallsTheJavaMethodsOfItsTable) {
    // Order matters here. A ByteBuffer looks up its class again before each of limit, array and
    // arrayOffset, while an IntBuffer finds its class once and reads limit before get. A list
    // element asked kLong tries Short before Integer, and an Array element goes through the static
    // Array.getInt. At depth 2 only the outer Vector has its size read.
    const std::vector<CallsRow> rows = {
        {"primitive int", EnuKovJavObjetJavaInt, primitive<jint>(7), {0}, 0, kAny, {}},
        {"whole BigInteger", EnuKovJavObjetJavaBigInteger, object("BigInteger -42"), {0}, 0, kAny,
         {"FindClass java/math/BigInteger", "GetMethodID longValue ()J", "CallLongMethodA"}},
        {"whole ByteBuffer", EnuKovJavObjetJavaByteBuffer, object("ByteBuffer 1 -2 127 -128"), {0}, 0, kAny,
         {"FindClass java/nio/ByteBuffer", "GetMethodID limit ()I", "CallIntMethodA",
          "FindClass java/nio/ByteBuffer", "GetMethodID array ()[B", "CallObjectMethodA",
          "FindClass java/nio/ByteBuffer", "GetMethodID arrayOffset ()I", "CallIntMethodA"}},
        {"one-level IntBuffer element", EnuKovJavObjetJavaIntBuffer, object("IntBuffer 1 2 3 4"), {3}, 1, kAny,
         {"FindClass java/nio/IntBuffer", "GetMethodID limit ()I", "CallIntMethodA", "GetMethodID get (I)I",
          "CallIntMethodA"}},
        {"list element asked 3", EnuKovJavObjetJavaArrayList, object("ArrayList of every element"), {2}, 1, kLong,
         {"FindClass java/util/ArrayList", "GetMethodID get (I)Ljava/lang/Object;", "CallObjectMethodA",
          "FindClass java/lang/Short", "FindClass java/lang/Integer", "GetMethodID intValue ()I",
          "CallIntMethodA"}},
        {"Array element asked 3", EnuKovJavObjetJavaArray, object("int array 5 6 7"), {1}, 1, kLong,
         {"FindClass java/lang/reflect/Array", "GetStaticMethodID getInt (Ljava/lang/Object;I)I",
          "CallStaticIntMethodA"}},
        {"list element at depth 2", EnuKovJavObjetJavaVector, object("Vector of Vectors"), {1, 0}, 2, kLong,
         {"FindClass java/util/Vector", "GetMethodID size ()I", "CallIntMethodA",
          "GetMethodID get (I)Ljava/lang/Object;", "CallObjectMethodA", "FindClass java/util/Vector",
          "GetMethodID get (I)Ljava/lang/Object;", "CallObjectMethodA", "FindClass java/lang/Short",
          "FindClass java/lang/Integer", "GetMethodID intValue ()I", "CallIntMethodA"}},
    };
    for (const CallsRow& row : rows) {
        SCOPED_TRACE(row.name);
        // As in read(), rows without a fixture pass the address of their primitive bytes.
        const jobject made = row.source.fixture.empty() ? nullptr : fixture(row.source.fixture);
        alignas(8) uint8_t primitive_value[8] = {};
        copy_bytes(primitive_value, row.source.primitive);
        void* source = made != nullptr ? static_cast<void*>(made) : static_cast<void*>(primitive_value);
        std::vector<long> path = row.path;
        EnuKovVmTypeDeDonnee type = static_cast<EnuKovVmTypeDeDonnee>(row.asked);
        GuardedMemory output;
        // Calls made while building the fixture are dropped, so only the read's calls are
        // compared.
        spy().forget_calls();
        EXPECT_EQ(1, KovJavNatLireObjetJava(env(), row.kind, source, path.data(), row.depth, &type, output.at()));
        EXPECT_EQ(row.calls, java_calls(spy().calls()));
        // The primitive row must make no JNI call of any kind, not just none that java_calls
        // keeps.
        if (row.calls.empty()) {
            EXPECT_TRUE(spy().calls().empty());
        }
        start_bridge();  // frees the blocks handed out
    }
}

// The runtime's memory promises no alignment: a block's address is stored at
// an odd output as at any other.
TEST_F(ReadingInput, BlockAddressesAreStoredAtAnOddOutput) {
    alignas(8) uint8_t memory[16];
    // The output memory is filled with 0xA5, and the block address goes at byte 1.
    std::memset(memory, 0xA5, sizeof memory);
    void* const odd = memory + 1;
    EnuKovVmTypeDeDonnee type = EnuKovVmTypeDeDonneeIndetermine;
    long path[] = {9};
    ASSERT_EQ(1, KovJavNatLireObjetJava(env(), EnuKovJavObjetJavaArrayList, fixture("ArrayList of every element"), path,
                                        1, &type, odd));
    ASSERT_EQ(1u, MachineInterface::allocations().size());
    void* stored = nullptr;
    // memcpy reads the address without assuming alignment at the odd location.
    std::memcpy(&stored, odd, sizeof stored);
    EXPECT_EQ(MachineInterface::allocations()[0].block, stored);
    // Byte 0, before the address, and every byte after its sizeof(void*) bytes keep 0xA5.
    EXPECT_EQ(0xA5, memory[0]);
    for (size_t k = 1 + sizeof stored; k < sizeof memory; ++k) EXPECT_EQ(0xA5, memory[k]) << k;
}

// Along a path of two levels, read inside the conversion: the path, the type
// and the value read all lie at odd addresses, one after another.
TEST_F(ReadingInput, PathTypeAndValueAtOddAddresses) {
    const jobject vectors = fixture("Vector of Vectors");
    GuardedMemory memory(1);
    // The path's two indexes, the type slot and the output lie back to back at offsets 0, 4, 8 and
    // 12.
    memory.put(0, 1L);  // the path {1, 0}
    memory.put(4, 0L);
    memory.put(8, EnuKovVmTypeDeDonneeIndetermine);
    EXPECT_EQ(1, KovJavNatLireObjetJava(env(), EnuKovJavObjetJavaVector, vectors, static_cast<long*>(memory.at(0)), 2,
                                        static_cast<EnuKovVmTypeDeDonnee*>(memory.at(8)), memory.at(12)));
    EXPECT_EQ(EnuKovVmTypeDeDonneeEntierLong, memory.value<EnuKovVmTypeDeDonnee>(8));
    // Element 0 of the second Vector is 20; afterwards both path indexes are read back unchanged.
    EXPECT_EQ(20, memory.value<int32_t>(12));
    EXPECT_EQ(1, memory.value<long>(0));
    EXPECT_EQ(0, memory.value<long>(4));
    memory.expect_untouched_beyond(16);
}

// --- Local references --------------------------------------------------------

class ReadingLocalReferences : public ReadingInput {
protected:
    // Reads per test; if each read kept a local reference, they would pile up across this many
    // reads.
    static constexpr long kElements = 10000;
};

TEST_F(ReadingLocalReferences, ReadingEveryElementOfTenThousandLeavesNothing) {
    const jobject list = fixture("ArrayList of 10000");
    // Calls are not logged, so the spy's log does not grow over the 10000 reads; references are
    // still counted.
    spy().keep_calls(false);
    for (long index = 0; index < kElements; ++index) {
        EnuKovVmTypeDeDonnee type = EnuKovVmTypeDeDonneeIndetermine;
        int32_t value = 0;
        ASSERT_EQ(1, KovJavNatLireObjetJava(env(), EnuKovJavObjetJavaArrayList, list, &index, 1, &type, &value))
            << index;
        // Element i of the fixture is expected to hold i.
        ASSERT_EQ(index, value);
    }
    EXPECT_EQ(0, spy().references_left());
}

// The guess tries the element's classes one by one; a class whose instance
// test failed is of no further use and must go at once. A Date comes last,
// after thirteen classes tried in vain. At its fullest the read holds the
// list's class, the element and the one class under test (which, for the
// Date, is then the class its fields are read through): 3.
TEST_F(ReadingLocalReferences, TheGuessHoldsOneClassUnderTestAtATime) {
    constexpr long kHeldAtMost = 3;
    const jobject list = fixture("ArrayList of every element");
    long index = 11;  // the Date
    EnuKovVmTypeDeDonnee type = EnuKovVmTypeDeDonneeIndetermine;
    GuardedMemory output;
    // The peak is reset just before the read, so most_held measures this read alone.
    spy().reset_peak();
    ASSERT_EQ(1, KovJavNatLireObjetJava(env(), EnuKovJavObjetJavaArrayList, list, &index, 1, &type, output.at()));
    EXPECT_EQ(EnuKovVmTypeDeDonneeDate, type);
    EXPECT_LE(spy().most_held(), kHeldAtMost);
    EXPECT_EQ(0, spy().references_left());
}

TEST_F(ReadingLocalReferences, ReadingStringsAndFailuresInTheMiddleLeaveNothing) {
    const jobject list = fixture("ArrayList of every element");
    spy().keep_calls(false);
    // There are 1000 rounds, cycling through the sixteen elements with index = round % 16.
    for (long round = 0; round < kElements / 10; ++round) {
        long index = round % 16;
        EnuKovVmTypeDeDonnee type = EnuKovVmTypeDeDonneeIndetermine;
        GuardedMemory output;
        // Rounds 25, 75 and on to 975, twenty in all, have the spy raise a Java exception on
        // CallObjectMethodA. The read must give 0, and the exception is cleared before the next
        // round.
        if (round % 50 == 25) {
            spy().raise_after("CallObjectMethodA", 1);
            ASSERT_EQ(0, KovJavNatLireObjetJava(env(), EnuKovJavObjetJavaArrayList, list, &index, 1, &type,
                                                output.at()));
            jni()->ExceptionClear();
            continue;
        }
        // Ordinary rounds may succeed or refuse, as indexes 12 to 15 do, but none may leave an
        // exception pending.
        KovJavNatLireObjetJava(env(), EnuKovJavObjetJavaArrayList, list, &index, 1, &type, output.at());
        ASSERT_EQ("", pending_exception()) << index;
        if (round % 100 == 0) start_bridge();  // frees the blocks handed out so far
    }
    EXPECT_EQ(0, spy().references_left());
}

// A namespace-scope initializer: the comma expression runs create_java_machine_before_tests during
// static initialisation, before gtest runs any test, and stores true.
[[maybe_unused]] const bool machine_registered = (create_java_machine_before_tests(), true);

}  // namespace
}  // namespace kov::testing
