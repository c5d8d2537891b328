// Writing runtime values into Java values, in one JVM: every kind at the
// depths and with the types it takes or refuses, the primitive's bytes at
// the caller's address and around it, the new object or the container
// afterwards in Java's own words; the targets, paths and indexes the writer
// refuses; Java failing at each of its calls; the machine interface's
// block-size service and formatter missing or replaced; ten thousand writes
// in a small frame.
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

// Casts any long to the kind type, including values such as 34 and -1 that name no kind, so rows
// can pass kinds the writer must refuse.
EnuKovJavObjetJava kind_of(long value) { return static_cast<EnuKovJavObjetJava>(value); }

// Used to check that a double keeps an infinity, and that a BigDecimal made from infinity is
// refused with Java's NumberFormatException left pending.
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The runtime types are held as long so that a row can also carry 0, which names no constant here;
// write() casts them back to EnuKovVmTypeDeDonnee for the call.
constexpr long kBool = EnuKovVmTypeDeDonneeBooleen;
constexpr long kEntier = EnuKovVmTypeDeDonneeEntier;
constexpr long kLong = EnuKovVmTypeDeDonneeEntierLong;
constexpr long kReel = EnuKovVmTypeDeDonneeReel;
constexpr long kBinaire = EnuKovVmTypeDeDonneeBinaire;
constexpr long kChaine = EnuKovVmTypeDeDonneeChaine;
constexpr long kDate = EnuKovVmTypeDeDonneeDate;
constexpr long kAny = EnuKovVmTypeDeDonneeIndetermine;

// What the writer is given: the address of a value, a block or a string of
// the runtime's (null allowed), or a null address.
struct Input {
    // address and string copy the bytes into GivenValue's own storage, block takes memory from the
    // runtime's allocator, and null gives the writer a null pointer.
    enum Form { address, block, string, null } form;
    Bytes bytes;  // the value's, the block's, or the string's units and NUL
};

// The writer receives a pointer to a copy of `value`'s bytes, not to `value` itself.
template <typename Value>
Input at(const Value& value) {
    return {Input::address, bytes_of(value)};
}

// A block is allocated when the row runs, so the runtime's block-size service can report its
// length.
Input block(Bytes bytes) { return {Input::block, std::move(bytes)}; }
// The string's bytes end with a NUL unit added by string_bytes, so u"ab" gives six bytes.
Input string(const std::u16string& units) { return {Input::string, string_bytes(units)}; }
// No bytes and a null pointer; the rows use it for a null block or a null string.
Input null() { return {Input::null, {}}; }

// The value as the writer receives it, kept alive for one call: blocks come
// from the runtime's allocator, so that its size service knows them.
class GivenValue {
public:
    // Built once per call to the writer and kept until the call returns, so the pointer stays
    // valid for the whole conversion.
    explicit GivenValue(const Input& input) {
        switch (input.form) {
            case Input::address:
            case Input::string:
                // Address and string inputs must fit the 64 bytes of storage_; copy_bytes copies
                // nothing for an empty input.
                copy_bytes(storage_, input.bytes);
                pointer_ = storage_;
                break;
            case Input::block:
                // Allocated through the record's allocator so the size service knows the block; an
                // empty block is still allocated, with size 0, and nothing is copied into it.
                pointer_ = MachineInterface::record()->KovVtmAllouerMemoire(2, static_cast<uint32_t>(input.bytes.size()));
                copy_bytes(pointer_, input.bytes);
                break;
            // pointer_ keeps its initial nullptr.
            case Input::null:
                break;
        }
    }
    void* pointer() const { return pointer_; }

private:
    // Eight-byte aligned and zero-filled, so a value read at the pointer is aligned, and any bytes
    // past the input read as 0.
    alignas(8) uint8_t storage_[64] = {};
    void* pointer_ = nullptr;
};

// One unit above 0x7F, one above 0xFF, and one code point above 0xFFFF that takes two UTF-16
// units: five units in all, twelve bytes with the NUL.
const std::u16string kWideText = u"a\u00e9\u20ac\U0001F600";
const std::string kWideTextShown = "\"a\\u00e9\\u20ac\\ud83d\\ude00\"";
// With the rows' expected "Date 2000-01-15 12:30:00", the record counts months from 0 and years
// from 1900: 0 is January and 100 is 2000; likewise {29, 1, 124} shows as 2024-02-29.
const typkovvmdate kFifteenthOfJanuary2000 = date_record(15, 0, 100, 12, 30, 0);

// --- Rows --------------------------------------------------------------------

// Where the writer writes: a Java primitive in the caller's memory, a new
// reference, or a container the caller holds (a fixture).
struct Target {
    // primitive writes bytes at the caller's address, reference stores a new object's reference
    // there, and container writes into an element of a container the caller already holds.
    enum Form { primitive, reference, container } form;
    // Names the fixture() container for a container target; empty for the other forms.
    std::string fixture;
};

const Target kPrimitive = {Target::primitive, ""};
const Target kNewReference = {Target::reference, ""};
Target in(std::string fixture) { return {Target::container, std::move(fixture)}; }

// One parameter of the Writing and WritingFailure suites: what is written, how, and what must be
// seen afterwards.
struct WriteRow {
    // Also the test's name, through NamedAfterRow, and what PrintTo prints for the row.
    std::string name;
    long type;
    Input value;
    EnuKovJavObjetJava kind;
    Target target;
    // The indexes down through the container, outermost first; write() appends one more before the
    // call.
    std::vector<long> path;
    // Kept apart from the path so that a row can give a depth the path does not match:
    // refuses_primitive passes a path {0} with depths 1 and -1.
    short depth;
    // What KovJavNatEcrireObjetJava must return: 1 for a write, 0 for a refusal.
    unsigned short result;
    Bytes primitive;      // a primitive target: the bytes written (none when refused)
    std::string shown;    // a reference: the new object, "null" or "untouched"; a container: itself afterwards
    std::string pending;  // the start of the exception Java leaves pending
};

// Lets gtest name a failing parameter by the row's name rather than dumping its bytes.
void PrintTo(const WriteRow& row, std::ostream* out) { *out << row.name; }

// A primitive written, or refused with nothing written.
template <typename Java>
WriteRow writes_primitive(std::string name, long type, Input value, EnuKovJavObjetJava kind, Java written) {
    // Empty path, depth 0, result 1; the expected bytes are those of the Java type given, so
    // jbyte{44} expects one byte and jlong{-1} expects eight.
    return {std::move(name), type, std::move(value), kind, kPrimitive, {}, 0, 1, bytes_of(written), "", ""};
}

// The path {0} gives a depth of 1 an index to read; the empty expected bytes make the test check
// that every byte around the output keeps its fill.
WriteRow refuses_primitive(std::string name, long type, Input value, EnuKovJavObjetJava kind, short depth = 0) {
    return {std::move(name), type, std::move(value), kind, kPrimitive, {0}, depth, 0, {}, "", ""};
}

// A new object, shown by Java; "null" for a null reference.
WriteRow makes(std::string name, long type, Input value, EnuKovJavObjetJava kind, std::string shown) {
    // The expected text is the new object as show() gives it, or "null" for a null block or string
    // that still succeeds.
    return {std::move(name), type, std::move(value), kind, kNewReference, {}, 0, 1, {}, std::move(shown), ""};
}

WriteRow refuses_object(std::string name, long type, Input value, EnuKovJavObjetJava kind, short depth = 0,
                        std::string pending = "") {
    // A refusal expects "null" rather than "untouched", since a whole-object writer nulls its
    // target before it checks anything.
    return {std::move(name), type,  std::move(value), kind, kNewReference, {0}, depth, 0, {}, "null",
            std::move(pending)};
}

// An element of a container written, and the container as Java shows it
// afterwards (unchanged when refused).
WriteRow stores(std::string name, long type, Input value, EnuKovJavObjetJava kind, std::string container,
                std::vector<long> path, std::string shown) {
    // The depth always equals the path's length, so a stores row reaches exactly the element its
    // path names.
    const auto depth = static_cast<short>(path.size());
    return {std::move(name),  type, std::move(value), kind, in(std::move(container)), std::move(path), depth, 1, {},
            std::move(shown), ""};
}

// Built like stores but expecting 0; `shown` is then the container as it must still be, unchanged
// by the refused write.
WriteRow leaves(std::string name, long type, Input value, EnuKovJavObjetJava kind, std::string container,
                std::vector<long> path, std::string shown, std::string pending = "") {
    WriteRow row = stores(std::move(name), type, std::move(value), kind, std::move(container), std::move(path),
                          std::move(shown));
    row.result = 0;
    row.pending = std::move(pending);
    return row;
}

// Narrowing keeps the low bits: 300 written as a byte is 300 - 256 = 44, 0x12345 as a char is
// 0x2345, 70000 as a short is 70000 - 65536 = 4464, and 65535 as an unsigned short lands as the
// jshort -1; 1e300 is too large for a float and becomes infinity.
std::vector<WriteRow> primitive_rows() {
    return {
        writes_primitive("boolean 1", kBool, at<uint8_t>(1), EnuKovJavObjetJavaBoolean, jboolean{1}),
        writes_primitive("boolean 0", kBool, at<uint8_t>(0), EnuKovJavObjetJavaBoolean, jboolean{0}),
        refuses_primitive("boolean given type 3", kLong, at<int32_t>(1), EnuKovJavObjetJavaBoolean),
        writes_primitive("byte from 300 is 44", kLong, at<int32_t>(300), EnuKovJavObjetJavaByte, jbyte{44}),
        writes_primitive("byte from -1", kLong, at<int32_t>(-1), EnuKovJavObjetJavaByte, jbyte{-1}),
        writes_primitive("char from 0x12345", kLong, at<int32_t>(0x12345), EnuKovJavObjetJavaChar, jchar{0x2345}),
        writes_primitive("short from seventy thousand is 4464", kLong, at<int32_t>(70000), EnuKovJavObjetJavaShort,
                         jshort{4464}),
        writes_primitive("unsigned short from 65535", kLong, at<int32_t>(65535), EnuKovJavObjetJavaUShort,
                         jshort{-1}),
        writes_primitive("double -0", kReel, at(-0.0), EnuKovJavObjetJavaDouble, jdouble{-0.0}),
        writes_primitive("double infinity", kReel, at(kInfinity), EnuKovJavObjetJavaDouble, jdouble{kInfinity}),
        writes_primitive("float from 1.5", kReel, at(1.5), EnuKovJavObjetJavaFloat, jfloat{1.5f}),
        writes_primitive("float from 0.1 rounded", kReel, at(0.1), EnuKovJavObjetJavaFloat, jfloat{0.1f}),
        writes_primitive("float from 1e300 is infinity", kReel, at(1e300), EnuKovJavObjetJavaFloat,
                         std::numeric_limits<jfloat>::infinity()),
        writes_primitive("int smallest", kLong, at<int32_t>(INT32_MIN), EnuKovJavObjetJavaInt, jint{INT32_MIN}),
        writes_primitive("long from -1 is 64 bits of ones", kLong, at<int32_t>(-1), EnuKovJavObjetJavaLong, jlong{-1}),
        writes_primitive("long from the largest int", kLong, at<int32_t>(INT32_MAX), EnuKovJavObjetJavaLong,
                         jlong{INT32_MAX}),
        refuses_primitive("int given type 8", kAny, at<int32_t>(1), EnuKovJavObjetJavaInt),
        refuses_primitive("int given type 0", 0, at<int32_t>(1), EnuKovJavObjetJavaInt),
        refuses_primitive("int given type 2", kEntier, at<int32_t>(1), EnuKovJavObjetJavaInt),
        refuses_primitive("int given type 4", kReel, at(1.0), EnuKovJavObjetJavaInt),
        refuses_primitive("double given type 3", kLong, at<int32_t>(1), EnuKovJavObjetJavaDouble),
        refuses_primitive("int at depth 1", kLong, at<int32_t>(1), EnuKovJavObjetJavaInt, 1),
        refuses_primitive("int at depth -1", kLong, at<int32_t>(1), EnuKovJavObjetJavaInt, -1),
        refuses_primitive("kind 0", kLong, at<int32_t>(1), EnuKovJavObjetJavaInconnu),
        refuses_primitive("kind 34", kLong, at<int32_t>(1), kind_of(34)),
        refuses_primitive("kind -1", kLong, at<int32_t>(1), kind_of(-1)),
    };
}

// Whole objects at depth 0: a null block or null string makes a null reference and still returns
// 1, while BigDecimal of infinity fails in Java and leaves NumberFormatException pending.
std::vector<WriteRow> whole_object_rows() {
    // Short local names for the kinds, to keep the rows on few lines.
    constexpr EnuKovJavObjetJava kBigDecimal = EnuKovJavObjetJavaBigDecimal;
    constexpr EnuKovJavObjetJava kBigInteger = EnuKovJavObjetJavaBigInteger;
    constexpr EnuKovJavObjetJava kByteBuffer = EnuKovJavObjetJavaByteBuffer;
    constexpr EnuKovJavObjetJava kCharBuffer = EnuKovJavObjetJavaCharBuffer;
    constexpr EnuKovJavObjetJava kDataBufferByte = EnuKovJavObjetJavaDataBufferByte;
    constexpr EnuKovJavObjetJava kDateKind = EnuKovJavObjetJavaDate;
    constexpr EnuKovJavObjetJava kStringBuffer = EnuKovJavObjetJavaStringBuffer;
    return {
        makes("BigDecimal 2.5", kReel, at(2.5), kBigDecimal, "BigDecimal 2.5"),
        refuses_object("BigDecimal at depth 1", kReel, at(2.5), kBigDecimal, 1),
        refuses_object("BigDecimal given type 3", kLong, at<int32_t>(2), kBigDecimal),
        refuses_object("BigDecimal of infinity", kReel, at(kInfinity), kBigDecimal, 0,
                       "java.lang.NumberFormatException"),
        makes("BigInteger -42", kLong, at<int32_t>(-42), kBigInteger, "BigInteger -42"),
        makes("BigInteger smallest int", kLong, at<int32_t>(INT32_MIN), kBigInteger, "BigInteger -2147483648"),
        refuses_object("BigInteger given type 4", kReel, at(2.0), kBigInteger),
        makes("ByteBuffer", kBinaire, block({1, 0xFE}), kByteBuffer, "ByteBuffer [1, -2]"),
        makes("ByteBuffer of 0 bytes", kBinaire, block({}), kByteBuffer, "ByteBuffer []"),
        makes("ByteBuffer of a null block", kBinaire, null(), kByteBuffer, "null"),
        refuses_object("ByteBuffer given type 6", kChaine, string(u"ab"), kByteBuffer),
        refuses_object("ByteBuffer at depth 1", kBinaire, block({1}), kByteBuffer, 1),
        makes("CharBuffer", kChaine, string(u"abc"), kCharBuffer, "CharBuffer \"abc\""),
        makes("CharBuffer of units above 0x7F and 0xFFFF", kChaine, string(kWideText), kCharBuffer,
              "CharBuffer " + kWideTextShown),
        makes("CharBuffer of an empty string", kChaine, string(u""), kCharBuffer, "CharBuffer \"\""),
        makes("CharBuffer of a null string", kChaine, null(), kCharBuffer, "null"),
        makes("DataBufferByte", kBinaire, block({1, 2, 3}), kDataBufferByte, "DataBufferByte [1, 2, 3]"),
        makes("DataBufferByte of a null block", kBinaire, null(), kDataBufferByte, "null"),
        refuses_object("DataBufferByte given type 3", kLong, at<int32_t>(1), kDataBufferByte),
        makes("Date 15 January 2000 12:30:00", kDate, at(kFifteenthOfJanuary2000), kDateKind,
              "Date 2000-01-15 12:30:00"),
        makes("Date ignores its reserved field", kDate, at(typkovvmdate{29, 1, 124, 23, 59, 58, 12345}), kDateKind,
              "Date 2024-02-29 23:59:58"),
        refuses_object("Date given type 6", kChaine, string(u"2000"), kDateKind),
        makes("StringBuffer of a null string", kChaine, null(), kStringBuffer, "null"),
        makes("StringBuffer of an empty string", kChaine, string(u""), kStringBuffer, "StringBuffer \"\""),
        makes("StringBuffer of units above 0x7F and 0xFFFF", kChaine, string(kWideText), kStringBuffer,
              "StringBuffer " + kWideTextShown),
        refuses_object("StringBuffer at depth 1", kChaine, string(u"a"), kStringBuffer, 1),
        refuses_object("StringBuffer given type 8", kAny, string(u"a"), kStringBuffer),
    };
}

// One index into a buffer or BitSet: a BitSet takes any nonzero truth byte and grows to take bit
// 200, an index at the size is refused by Java with an exception pending, and a wrong type or a
// negative bit is refused with none pending.
std::vector<WriteRow> one_level_rows() {
    return {
        stores("BitSet bit 5", kBool, at<uint8_t>(1), EnuKovJavObjetJavaBitSet, "BitSet of 100 bits", {5},
               "BitSet {5}"),
        stores("BitSet bit set by a truth byte of 2", kBool, at<uint8_t>(2), EnuKovJavObjetJavaBitSet,
               "BitSet of 100 bits", {3}, "BitSet {3}"),
        stores("BitSet grows to take bit 200", kBool, at<uint8_t>(1), EnuKovJavObjetJavaBitSet, "BitSet of 100 bits",
               {200}, "BitSet {200}"),
        leaves("BitSet given type 3", kLong, at<int32_t>(1), EnuKovJavObjetJavaBitSet, "BitSet of 100 bits", {5},
               "BitSet {}"),
        leaves("BitSet bit -1", kBool, at<uint8_t>(1), EnuKovJavObjetJavaBitSet, "BitSet of 100 bits", {-1},
               "BitSet {}"),
        stores("DataBufferDouble -0", kReel, at(-0.0), EnuKovJavObjetJavaDataBufferDouble, "DataBufferDouble of 6", {1},
               "DataBufferDouble [0.0, -0.0, 0.0, 0.0, 0.0, 0.0]"),
        stores("DataBufferFloat from 1.5", kReel, at(1.5), EnuKovJavObjetJavaDataBufferFloat, "DataBufferFloat of 6",
               {0}, "DataBufferFloat [1.5, 0.0, 0.0, 0.0, 0.0, 0.0]"),
        stores("DataBufferInt -7", kLong, at<int32_t>(-7), EnuKovJavObjetJavaDataBufferInt, "DataBufferInt of 6", {5},
               "DataBufferInt [0, 0, 0, 0, 0, -7]"),
        leaves("DataBufferInt at its size", kLong, at<int32_t>(-7), EnuKovJavObjetJavaDataBufferInt,
               "DataBufferInt of 6", {6}, "DataBufferInt [0, 0, 0, 0, 0, 0]",
               "java.lang.ArrayIndexOutOfBoundsException"),
        stores("DataBufferShort from seventy thousand", kLong, at<int32_t>(70000), EnuKovJavObjetJavaDataBufferShort,
               "DataBufferShort of 6", {0}, "DataBufferShort [4464, 0, 0, 0, 0, 0]"),
        stores("DataBufferShort from 0x18000", kLong, at<int32_t>(0x18000), EnuKovJavObjetJavaDataBufferShort,
               "DataBufferShort of 6", {1}, "DataBufferShort [0, -32768, 0, 0, 0, 0]"),
        stores("DataBufferUShort from 65535", kLong, at<int32_t>(65535), EnuKovJavObjetJavaDataBufferUShort,
               "DataBufferUShort of 6", {0}, "DataBufferUShort [65535, 0, 0, 0, 0, 0]"),
        stores("DoubleBuffer 2.5", kReel, at(2.5), EnuKovJavObjetJavaDoubleBuffer, "DoubleBuffer of 7", {6},
               "DoubleBuffer [0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 2.5]"),
        stores("FloatBuffer from 0.5", kReel, at(0.5), EnuKovJavObjetJavaFloatBuffer, "FloatBuffer of 7", {0},
               "FloatBuffer [0.5, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0]"),
        stores("IntBuffer -7", kLong, at<int32_t>(-7), EnuKovJavObjetJavaIntBuffer, "IntBuffer of 5", {4},
               "IntBuffer [0, 0, 0, 0, -7]"),
        leaves("IntBuffer at its capacity", kLong, at<int32_t>(-7), EnuKovJavObjetJavaIntBuffer, "IntBuffer of 5", {5},
               "IntBuffer [0, 0, 0, 0, 0]", "java.lang.IndexOutOfBoundsException"),
        leaves("read-only IntBuffer", kLong, at<int32_t>(-7), EnuKovJavObjetJavaIntBuffer, "read-only IntBuffer of 5",
               {0}, "IntBuffer [0, 0, 0, 0, 0]", "java.nio.ReadOnlyBufferException"),
        leaves("IntBuffer given type 4", kReel, at(1.0), EnuKovJavObjetJavaIntBuffer, "IntBuffer of 5", {0},
               "IntBuffer [0, 0, 0, 0, 0]"),
        leaves("DoubleBuffer taken as an IntBuffer", kLong, at<int32_t>(1), EnuKovJavObjetJavaIntBuffer,
               "DoubleBuffer of 7", {0}, "DoubleBuffer [0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0]"),
        stores("LongBuffer from -1 widened", kLong, at<int32_t>(-1), EnuKovJavObjetJavaLongBuffer, "LongBuffer of 7",
               {0}, "LongBuffer [-1, 0, 0, 0, 0, 0, 0]"),
        stores("ShortBuffer from seventy thousand", kLong, at<int32_t>(70000), EnuKovJavObjetJavaShortBuffer,
               "ShortBuffer of 7", {1}, "ShortBuffer [0, 4464, 0, 0, 0, 0, 0]"),
        leaves("IntBuffer at depth 2", kLong, at<int32_t>(1), EnuKovJavObjetJavaIntBuffer, "IntBuffer of 5", {0, 0},
               "IntBuffer [0, 0, 0, 0, 0]"),
    };
}

// The fixture "Vector of Vectors with nulls" as show() gives it: null elements at levels 1 and 2
// let a row check that the writer stops at a null container and changes nothing.
const std::string kVectorWithNulls = "Vector [null, Vector [null, Vector [Integer 30]]]";
// The same shape as Java arrays, for the Array kind.
const std::string kArrayWithNulls = "Object[] [null, Object[] [null, int[] [30]]]";

// Lists and arrays at depths 1 to 3: a list index equal to its size or below 0 is refused with no
// exception pending, while a Java array given the wrong element type is refused by Java with
// IllegalArgumentException pending.
std::vector<WriteRow> container_rows() {
    constexpr EnuKovJavObjetJava kArray = EnuKovJavObjetJavaArray;
    constexpr EnuKovJavObjetJava kList = EnuKovJavObjetJavaArrayList;
    // An unchanged "ArrayList of 3", expected after each refusal below.
    const std::string three = "ArrayList [Integer 0, Integer 1, Integer 2]";
    return {
        stores("ArrayList Integer 7 at 1", kLong, at<int32_t>(7), kList, "ArrayList of 3", {1},
               "ArrayList [Integer 0, Integer 7, Integer 2]"),
        leaves("ArrayList index equal to its size", kLong, at<int32_t>(7), kList, "ArrayList of 3", {3}, three),
        leaves("ArrayList index -1", kLong, at<int32_t>(7), kList, "ArrayList of 3", {-1}, three),
        stores("ArrayList Boolean", kBool, at<uint8_t>(1), kList, "ArrayList of 3", {0},
               "ArrayList [Boolean true, Integer 1, Integer 2]"),
        stores("ArrayList Short", kEntier, at<int16_t>(-2), kList, "ArrayList of 3", {0},
               "ArrayList [Short -2, Integer 1, Integer 2]"),
        stores("ArrayList Double -0", kReel, at(-0.0), kList, "ArrayList of 3", {2},
               "ArrayList [Integer 0, Integer 1, Double -0.0]"),
        stores("ArrayList ByteBuffer", kBinaire, block({1, 0xFE}), kList, "ArrayList of 3", {2},
               "ArrayList [Integer 0, Integer 1, ByteBuffer [1, -2]]"),
        stores("ArrayList null block", kBinaire, null(), kList, "ArrayList of 3", {2},
               "ArrayList [Integer 0, Integer 1, null]"),
        stores("ArrayList CharBuffer", kChaine, string(u"ab"), kList, "ArrayList of 3", {1},
               "ArrayList [Integer 0, CharBuffer \"ab\", Integer 2]"),
        stores("ArrayList null string", kChaine, null(), kList, "ArrayList of 3", {1},
               "ArrayList [Integer 0, null, Integer 2]"),
        stores("ArrayList Date", kDate, at(kFifteenthOfJanuary2000), kList, "ArrayList of 3", {1},
               "ArrayList [Integer 0, Date 2000-01-15 12:30:00, Integer 2]"),
        leaves("ArrayList given type 8", kAny, at<int32_t>(7), kList, "ArrayList of 3", {1}, three),
        leaves("ArrayList given type 0", 0, at<int32_t>(7), kList, "ArrayList of 3", {1}, three),
        leaves("ArrayList at depth 0", kLong, at<int32_t>(7), kList, "ArrayList of 3", {}, three),
        stores("LinkedList Integer", kLong, at<int32_t>(7), EnuKovJavObjetJavaLinkedList, "LinkedList of 3", {0},
               "LinkedList [Integer 7, Integer 1, Integer 2]"),
        stores("Vector Integer", kLong, at<int32_t>(7), EnuKovJavObjetJavaVector, "Vector of 3", {2},
               "Vector [Integer 0, Integer 1, Integer 7]"),
        stores("Stack Integer", kLong, at<int32_t>(7), EnuKovJavObjetJavaStack, "Stack of 3", {1},
               "Stack [Integer 0, Integer 7, Integer 2]"),
        leaves("Vector taken as a Stack", kLong, at<int32_t>(7), EnuKovJavObjetJavaStack, "Vector of 3", {1},
               "Vector [Integer 0, Integer 1, Integer 2]"),
        leaves("ArrayList taken as an Array", kLong, at<int32_t>(7), kArray, "ArrayList of 3", {1}, three,
               "java.lang.IllegalArgumentException"),
        leaves("Vector of Vectors taken as an Array", kLong, at<int32_t>(7), kArray, "Vector of Vectors", {0, 1},
               "Vector [Vector [Integer 10, Integer 11], Vector [Integer 20, Integer 21, Integer 22]]",
               "java.lang.IllegalArgumentException"),
        leaves("Vector null element at level 1 of 2", kLong, at<int32_t>(7), EnuKovJavObjetJavaVector,
               "Vector of Vectors with nulls", {0, 0}, kVectorWithNulls),
        leaves("Vector null element at level 2 of 3", kLong, at<int32_t>(7), EnuKovJavObjetJavaVector,
               "Vector of Vectors with nulls", {1, 0, 0}, kVectorWithNulls),
        stores("Vector beside the nulls at depth 3", kLong, at<int32_t>(7), EnuKovJavObjetJavaVector,
               "Vector of Vectors with nulls", {1, 1, 0}, "Vector [null, Vector [null, Vector [Integer 7]]]"),
        leaves("Object array null element at level 1 of 2", kLong, at<int32_t>(7), kArray,
               "Object array of arrays with nulls", {0, 0}, kArrayWithNulls),
        leaves("Object array null element at level 2 of 3", kLong, at<int32_t>(7), kArray,
               "Object array of arrays with nulls", {1, 0, 0}, kArrayWithNulls),
        stores("Object array beside the nulls at depth 3", kLong, at<int32_t>(7), kArray,
               "Object array of arrays with nulls", {1, 1, 0}, "Object[] [null, Object[] [null, int[] [7]]]"),

        stores("Vector of Vectors at depth 2", kLong, at<int32_t>(99), EnuKovJavObjetJavaVector, "Vector of Vectors",
               {0, 1}, "Vector [Vector [Integer 10, Integer 99], Vector [Integer 20, Integer 21, Integer 22]]"),
        stores("ArrayList of ArrayLists at depth 2", kChaine, string(u"x"), kList, "ArrayList of 3 ArrayLists of 4",
               {2, 3},
               "ArrayList [ArrayList [Integer 0, Integer 1, Integer 2, Integer 3], ArrayList [Integer 0, Integer 1, "
               "Integer 2, Integer 3], ArrayList [Integer 0, Integer 1, Integer 2, CharBuffer \"x\"]]"),
        leaves("Vector of Vectors inner index equal to its size", kLong, at<int32_t>(99), EnuKovJavObjetJavaVector,
               "Vector of Vectors", {0, 2},
               "Vector [Vector [Integer 10, Integer 11], Vector [Integer 20, Integer 21, Integer 22]]"),
        leaves("Vector of Vectors outer index equal to its size", kLong, at<int32_t>(99), EnuKovJavObjetJavaVector,
               "Vector of Vectors", {2, 0},
               "Vector [Vector [Integer 10, Integer 11], Vector [Integer 20, Integer 21, Integer 22]]"),
        leaves("Vector of Vectors beyond the nesting", kLong, at<int32_t>(99), EnuKovJavObjetJavaVector,
               "Vector of Vectors", {0, 0, 0},
               "Vector [Vector [Integer 10, Integer 11], Vector [Integer 20, Integer 21, Integer 22]]"),

        stores("boolean array", kBool, at<uint8_t>(1), kArray, "boolean array of 2", {1}, "boolean[] [false, true]"),
        stores("short array", kEntier, at<int16_t>(-2), kArray, "short array of 2", {0}, "short[] [-2, 0]"),
        stores("int array", kLong, at<int32_t>(7), kArray, "int array of 3", {2}, "int[] [0, 0, 7]"),
        stores("double array", kReel, at(-0.0), kArray, "double array of 2", {1}, "double[] [0.0, -0.0]"),
        stores("ByteBuffer array", kBinaire, block({5}), kArray, "ByteBuffer array of 2", {0},
               "ByteBuffer[] [ByteBuffer [5], null]"),
        stores("String array takes a String", kChaine, string(kWideText), kArray, "String array of 2", {1},
               "String[] [null, String " + kWideTextShown + "]"),
        stores("Object array takes a CharBuffer", kChaine, string(u"ab"), kArray, "Object array of 2", {0},
               "Object[] [CharBuffer \"ab\", null]"),
        stores("Date array", kDate, at(kFifteenthOfJanuary2000), kArray, "Date array of 2", {1},
               "Date[] [null, Date 2000-01-15 12:30:00]"),
        stores("int array of arrays at depth 2", kLong, at<int32_t>(9), kArray, "int array of 2 x 3", {1, 2},
               "int[][] [int[] [0, 0, 0], int[] [0, 0, 9]]"),
        leaves("int array index equal to its length", kLong, at<int32_t>(7), kArray, "int array of 3", {3},
               "int[] [0, 0, 0]"),
        leaves("int array given a double", kReel, at(1.5), kArray, "int array of 3", {0}, "int[] [0, 0, 0]",
               "java.lang.IllegalArgumentException"),
        leaves("Integer array given an int", kLong, at<int32_t>(1), kArray, "Integer array 7", {0},
               "Integer[] [Integer 7]", "java.lang.IllegalArgumentException"),
    };
}

// All rows of the four groups, in the order the groups are listed, for the Writing suite and for
// rows_calling_java.
std::vector<WriteRow> all_rows() {
    std::vector<WriteRow> rows;
    // Each group function is called once here, so its rows are built afresh for every caller of
    // all_rows.
    for (auto part : {primitive_rows, whole_object_rows, one_level_rows, container_rows}) {
        const std::vector<WriteRow> more = part();
        rows.insert(rows.end(), more.begin(), more.end());
    }
    return rows;
}

// --- The writes --------------------------------------------------------------

class Writing : public ConversionRows<WriteRow> {
protected:
    // The base setup runs first, then start_bridge.
    void SetUp() override {
        ConversionRows<WriteRow>::SetUp();
        start_bridge();
    }
    // start_bridge runs again before the base teardown, so it runs both before and after every
    // test of the suite.
    void TearDown() override {
        start_bridge();
        ConversionRows<WriteRow>::TearDown();
    }

    // Writes the row's value at `target`; the path always carries one more
    // index that no row reaches.
    unsigned short write(void* env, void* target) {
        // The row in use for this instance of the parameterised test.
        const WriteRow& row = GetParam();
        // Lives until the end of write(), so a block or copied value stays valid through the whole
        // conversion.
        const GivenValue value(row.value);
        // Copied so the appended index does not change the row.
        std::vector<long> path = row.path;
        path.push_back(0x5A5A5A5A);
        // The depth comes from the row, not from the path's length, so the appended index is only
        // read if the writer reads past the depth it was given.
        return KovJavNatEcrireObjetJava(env, static_cast<EnuKovVmTypeDeDonnee>(row.type), value.pointer(), row.kind,
                                        target, path.data(), row.depth);
    }

    // Clears whatever is pending before comparing, so show() and later Java calls run with no
    // exception pending even when the check fails.
    void expect_pending(const std::string& expected) {
        const std::string pending = pending_exception();
        jni()->ExceptionClear();
        EXPECT_EQ(expected, as_expected(pending, expected));
    }
};

// Each row is checked by the form of its target: bytes in guarded memory, a new reference, or a
// container seen through show() afterwards.
TEST_P(Writing, WritesTheValueAsTheKind) {
    const WriteRow& row = GetParam();
    switch (row.target.form) {
        case Target::primitive: {
            // The output starts on an 8-byte boundary, with guard bytes before and after it.
            GuardedMemory target;
            EXPECT_EQ(row.result, write(env(), target.at()));
            // Compared as hex text so that a failure shows every byte.
            EXPECT_EQ(hex(row.primitive), hex(target.written(row.primitive.size())));
            target.expect_untouched_beyond(row.primitive.size());
            // The message, with its calls()[0], is only built when the check fails, that is, when
            // there are at least two calls, so the index is always in range.
            EXPECT_TRUE(spy().calls().size() <= 1) << "a primitive needs no Java call; first: " << spy().calls()[0];
            break;
        }
        case Target::reference: {
            // Starting from untouched_reference() lets a row tell a target left alone
            // ("untouched") from one nulled ("null") or set to a new object.
            jobject made = untouched_reference();
            EXPECT_EQ(row.result, write(env(), &made));
            expect_pending(row.pending);
            EXPECT_EQ(row.shown, made == untouched_reference() ? "untouched" : show(made));
            // One reference remains only when a new object was made; a refusal that nulls the
            // target leaves none.
            EXPECT_EQ(made != nullptr ? 1 : 0, spy().references_left()) << "only the new object is left to the caller";
            break;
        }
        case Target::container: {
            jobject container = fixture(row.target.fixture);
            // Kept to check that the writer changes the container's contents, never the caller's
            // reference to it.
            const jobject held = container;
            EXPECT_EQ(row.result, write(env(), &container));
            expect_pending(row.pending);
            EXPECT_EQ(held, container) << "the caller's reference to the container is not changed";
            EXPECT_EQ(row.shown, show(container));
            // Every local reference taken while walking or filling the container must be gone once
            // the call returns.
            EXPECT_EQ(0, spy().references_left()) << "an element write leaves no reference behind";
            break;
        }
    }
}

// Every row of all_rows becomes one test, named after the row.
INSTANTIATE_TEST_SUITE_P(KindsDepthsAndTypes, Writing, ::testing::ValuesIn(all_rows()), NamedAfterRow{});

// Only rows that succeed and write a reference or into a container make Java calls; primitive rows
// need none, and refused rows stop before reaching all of theirs.
std::vector<WriteRow> rows_calling_java() {
    std::vector<WriteRow> rows;
    for (const WriteRow& row : all_rows()) {
        if (row.result == 1 && row.target.form != Target::primitive) rows.push_back(row);
    }
    return rows;
}

// The same setup, teardown and write() as Writing, run over a smaller set of rows.
class WritingFailure : public Writing {};

TEST_P(WritingFailure, StopsAtEveryJavaFailure) {
    const WriteRow& row = GetParam();
    if (row.target.form == Target::reference) {
        jobject made = untouched_reference();
        // For a new object, the second lambda expects made to be null, so a failed Java call must
        // never leave a reference in the target.
        expect_every_java_failure_stops_the_conversion([&](void* env) { return write(env, &made); },
                                                       [&] { EXPECT_EQ(nullptr, made); });
    } else {
        jobject container = fixture(row.target.fixture);
        // For a container, a fresh fixture is taken once and its reference handed to every run of
        // the write.
        expect_every_java_failure_stops_the_conversion([&](void* env) { return write(env, &container); });
    }
}

INSTANTIATE_TEST_SUITE_P(KindsDepthsAndTypes, WritingFailure, ::testing::ValuesIn(rows_calling_java()),
                         NamedAfterRow{});

// --- Bad input and the machine interface -------------------------------------

class WritingInput : public ConversionTest {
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

// Each call below must be refused before any Java call, so spy().calls() stays empty and the list
// is unchanged at the end.
TEST_F(WritingInput, NullArgumentsGiveZeroWithoutJava) {
    jobject list = fixture("ArrayList of 3");
    jobject no_list = nullptr;
    long path[] = {1};
    int32_t seven = 7;
    const EnuKovVmTypeDeDonnee kInteger = EnuKovVmTypeDeDonneeEntierLong;
    // A null target pointer.
    EXPECT_EQ(0, KovJavNatEcrireObjetJava(env(), kInteger, &seven, EnuKovJavObjetJavaArrayList, nullptr, path, 1));
    // The target points to a null container reference; the same is checked for a list and for an
    // IntBuffer.
    EXPECT_EQ(0, KovJavNatEcrireObjetJava(env(), kInteger, &seven, EnuKovJavObjetJavaArrayList, &no_list, path, 1));
    EXPECT_EQ(0, KovJavNatEcrireObjetJava(env(), kInteger, &seven, EnuKovJavObjetJavaIntBuffer, &no_list, path, 1));
    // A null value with a valid container and path.
    EXPECT_EQ(0, KovJavNatEcrireObjetJava(env(), kInteger, nullptr, EnuKovJavObjetJavaArrayList, &list, path, 1));
    // A null path where the depth needs indexes, at depths 1 and 2.
    for (const short depth : {1, 2}) {
        EXPECT_EQ(0, KovJavNatEcrireObjetJava(env(), kInteger, &seven, EnuKovJavObjetJavaArrayList, &list, nullptr,
                                              depth));
    }
    jint primitive = 3;
    // A primitive given a null value is refused and its target keeps its 3.
    EXPECT_EQ(0, KovJavNatEcrireObjetJava(env(), kInteger, nullptr, EnuKovJavObjetJavaInt, &primitive, path, 0));
    EXPECT_EQ(3, primitive);
    // A whole-object writer nulls its target first, also for a null value.
    jobject made = untouched_reference();
    // Date and BigInteger, two whole-object kinds given a null value: each returns 0 and leaves
    // its target null, not untouched.
    EXPECT_EQ(0, KovJavNatEcrireObjetJava(env(), EnuKovVmTypeDeDonneeDate, nullptr, EnuKovJavObjetJavaDate, &made, path,
                                          0));
    EXPECT_EQ(nullptr, made);
    made = untouched_reference();
    EXPECT_EQ(0, KovJavNatEcrireObjetJava(env(), kInteger, nullptr, EnuKovJavObjetJavaBigInteger, &made, path, 0));
    EXPECT_EQ(nullptr, made);
    // None of the refusals above called Java.
    EXPECT_TRUE(spy().calls().empty());
    EXPECT_EQ("ArrayList [Integer 0, Integer 1, Integer 2]", show(list));
}

// At depth 0 the path is never read: a null one writes as any other.
TEST_F(WritingInput, NullPathAtDepthZeroWrites) {
    // The writer receives a null path at depth 0 for both a primitive and a whole object.
    int32_t value = -42;
    jint primitive = 3;
    EXPECT_EQ(1, KovJavNatEcrireObjetJava(env(), EnuKovVmTypeDeDonneeEntierLong, &value, EnuKovJavObjetJavaInt,
                                          &primitive, nullptr, 0));
    // The int writer took the int32_t -42 unchanged.
    EXPECT_EQ(-42, primitive);
    jobject made = untouched_reference();
    EXPECT_EQ(1, KovJavNatEcrireObjetJava(env(), EnuKovVmTypeDeDonneeEntierLong, &value, EnuKovJavObjetJavaBigInteger,
                                          &made, nullptr, 0));
    EXPECT_EQ("BigInteger -42", show(made));
}

// A Java exception already pending stops every write that calls Java (a
// whole-object writer has nulled its target); a primitive needs no Java and
// is written, the exception left pending.
TEST_F(WritingInput, PendingExceptionOnEntryStopsJavaWritesAndStaysPending) {
    // An IllegalStateException is left pending before any write, so the three calls below run with
    // it pending.
    jobject list = fixture("ArrayList of 3");
    jni()->ThrowNew(jni()->FindClass("java/lang/IllegalStateException"), "pending on entry");
    long path[] = {1};
    int32_t seven = 7;
    jobject made = untouched_reference();
    jint primitive = 3;
    const EnuKovVmTypeDeDonnee kInteger = EnuKovVmTypeDeDonneeEntierLong;
    // A container write is stopped by the pending exception and returns 0.
    EXPECT_EQ(0, KovJavNatEcrireObjetJava(env(), kInteger, &seven, EnuKovJavObjetJavaArrayList, &list, path, 1));
    // A whole-object write returns 0 as well, with its target already nulled.
    EXPECT_EQ(0, KovJavNatEcrireObjetJava(env(), kInteger, &seven, EnuKovJavObjetJavaBigInteger, &made, path, 0));
    EXPECT_EQ(nullptr, made);
    // The primitive needs no Java, so it is written as if nothing were pending.
    EXPECT_EQ(1, KovJavNatEcrireObjetJava(env(), kInteger, &seven, EnuKovJavObjetJavaInt, &primitive, path, 0));
    EXPECT_EQ(7, primitive);
    // The original exception is still the one pending; no write replaced or cleared it.
    EXPECT_EQ("java.lang.IllegalStateException: pending on entry", pending_exception());
    jni()->ExceptionClear();
    // ExceptionCheck is the only Java call any of the three writes made.
    for (const std::string& call : spy().calls()) EXPECT_EQ("ExceptionCheck", call);
    EXPECT_EQ("ArrayList [Integer 0, Integer 1, Integer 2]", show(list));
}

// The writers of byte blocks, by kind and as elements.
struct BlockWriter {
    // Shown by SCOPED_TRACE, so a failure names the writer.
    const char* name;
    EnuKovJavObjetJava kind;
    const char* container;  // null: a new object
    // The index used as the path for a container writer; a new object is written at depth 0 and
    // its path is not read.
    long index;
};

// Four writers that take a byte block: two make new objects, and two write an element of a
// container.
const BlockWriter kBlockWriters[] = {
    {"ByteBuffer", EnuKovJavObjetJavaByteBuffer, nullptr, 0},
    {"DataBufferByte", EnuKovJavObjetJavaDataBufferByte, nullptr, 0},
    {"element of an ArrayList", EnuKovJavObjetJavaArrayList, "ArrayList of 3", 1},
    {"element of a ByteBuffer array", EnuKovJavObjetJavaArray, "ByteBuffer array of 2", 1},
};

// Each block writer needs the block's length from the size service; without it, each must return 0
// without calling into Java in a way that leaves an exception.
TEST_F(WritingInput, WithoutTheBlockSizeServiceByteBlocksGiveZero) {
    // Allocated while the service is still in place; only the length lookup is taken away.
    const GivenValue given(block({1, 2, 3}));
    // Takes the size service out of the record for the rest of this test.
    MachineInterface::remove_service(standin::offsets::kTailleMemoire);
    for (const BlockWriter& writer : kBlockWriters) {
        SCOPED_TRACE(writer.name);
        jobject target = writer.container != nullptr ? fixture(writer.container) : untouched_reference();
        // A new-object target is expected to end up "null", since a whole-object writer nulls it
        // first; a container must show as it did before.
        const std::string before = writer.container != nullptr ? show(target) : "null";
        long path[] = {writer.index};
        // Depth 1 with the writer's index for a container, depth 0 for a new object.
        EXPECT_EQ(0, KovJavNatEcrireObjetJava(env(), EnuKovVmTypeDeDonneeBinaire, given.pointer(), writer.kind,
                                              &target, path, writer.container != nullptr ? 1 : 0));
        EXPECT_EQ("", pending_exception());
        EXPECT_EQ(before, show(target));
    }
}

// A BigInteger needs the formatter's text; without the formatter the write returns 0, the target
// is null and nothing is pending.
TEST_F(WritingInput, WithoutTheFormatterBigIntegersGiveZero) {
    MachineInterface::remove_service(standin::offsets::kFormater);
    int32_t value = -42;
    long path[] = {0};
    jobject made = untouched_reference();
    EXPECT_EQ(0, KovJavNatEcrireObjetJava(env(), EnuKovVmTypeDeDonneeEntierLong, &value, EnuKovJavObjetJavaBigInteger,
                                          &made, path, 0));
    EXPECT_EQ(nullptr, made);
    EXPECT_EQ("", pending_exception());
}

TEST_F(WritingInput, BigIntegersAreMadeFromTheFormattersDecimalText) {
    int32_t value = -42;
    long path[] = {0};
    jobject made = nullptr;
    ASSERT_EQ(1, KovJavNatEcrireObjetJava(env(), EnuKovVmTypeDeDonneeEntierLong, &value,
                                          EnuKovJavObjetJavaBigInteger, &made, path, 0));
    // Exactly one call to the formatter for one BigInteger.
    ASSERT_EQ(1u, MachineInterface::format_calls().size());
    const standin::FormatCall& call = MachineInterface::format_calls()[0];
    // The writer asks the formatter for a buffer of 256 bytes.
    EXPECT_EQ(256u, call.size);
    EXPECT_EQ("%ld", call.format);
    // The value travels as its 32-bit pattern: -42 becomes 4294967254 as a uint32_t.
    EXPECT_EQ(static_cast<uint32_t>(-42), call.arguments[0]);
    // The other five argument words are all zero.
    for (int k = 1; k < 6; ++k) EXPECT_EQ(0u, call.arguments[k]);
    // The formatter returned "-42", and the BigInteger below is made from that text.
    EXPECT_EQ("-42", call.text);
    // The decimal text reaches Java through a single NewStringUTF call.
    EXPECT_EQ(1u, spy().count("NewStringUTF"));
    EXPECT_EQ("BigInteger -42", show(made));
}

// A record of the test's own, as a later start of the module would hand over.
struct SecondRecord {
    // Reports 2 for any block, so a write that uses this record takes two bytes, however many the
    // block has.
    static uint32_t size_of(const void*) { return 2; }
    // Zeroed except for the size service set by the constructor.
    typkovvtmmachineinterface_1_1_0 record{};
    SecondRecord() { record.KovVtmTailleMemoire = &size_of; }
};

TEST_F(WritingInput, ASecondStartOfTheModuleServesFromItsRecord) {
    SecondRecord second;
    // Hands the module a second record; later services are read from it, not from the one
    // start_bridge gave.
    KovJavNatDemarrerModule(&second.record);
    const uint8_t bytes[] = {7, 8, 9};
    long path[] = {0};
    jobject made = nullptr;
    // These bytes never came from an allocator; only size_of decides how many of them are taken.
    EXPECT_EQ(1, KovJavNatEcrireObjetJava(env(), EnuKovVmTypeDeDonneeBinaire, const_cast<uint8_t*>(bytes),
                                          EnuKovJavObjetJavaByteBuffer, &made, path, 0));
    // Three bytes were given, but size_of says 2, so only 7 and 8 reach the ByteBuffer.
    EXPECT_EQ("ByteBuffer [7, 8]", show(made)) << "the length comes from the second record";
}

// Writes through the table start_bridge returns, not through the exported function, and checks the
// element changed.
TEST_F(WritingInput, TheTableEntryWrites) {
    typkovjavnatdescripteur* table = start_bridge();
    jobject list = fixture("ArrayList of 3");
    long path[] = {0};
    int32_t seven = 7;
    // The call goes through the table's function pointer with the same arguments the exported
    // function takes.
    EXPECT_EQ(1, table->KovJavNatEcrireObjetJava(env(), EnuKovVmTypeDeDonneeEntierLong, &seven,
                                                 EnuKovJavObjetJavaArrayList, &list, path, 1));
    EXPECT_EQ("ArrayList [Integer 7, Integer 1, Integer 2]", show(list));
}

// --- The Java calls ----------------------------------------------------------

// The classes, methods and descriptors a write uses, in order, and the call
// functions, as the writer's tables give them. A write below depth 1 stores
// every container on the way back where it was taken from, innermost first.
struct CallsRow {
    // Shown by SCOPED_TRACE, so a failure names the row.
    const char* name;
    long type;
    Input value;
    EnuKovJavObjetJava kind;
    const char* container;  // null: a new object, or a primitive for kinds 1 to 10
    // The indexes down through the container; the test appends one more and passes this path's own
    // length as the depth.
    std::vector<long> path;
    // The expected Java calls in order, compared with what java_calls keeps of the spy's record.
    std::vector<std::string> calls;
};

// For each writer, the exact Java classes, methods and descriptors it uses, in order, including
// the stores back up the containers after a write below depth 1.
TEST_F(WritingInput, EachWriterCallsTheJavaMethodsOfItsTable) {
    const std::vector<CallsRow> rows = {
        {"primitive int", kLong, at<int32_t>(7), EnuKovJavObjetJavaInt, nullptr, {}, {}},
        {"whole BigDecimal", kReel, at(2.5), EnuKovJavObjetJavaBigDecimal, nullptr, {},
         {"FindClass java/math/BigDecimal", "GetMethodID <init> (D)V", "NewObjectA"}},
        {"whole Date", kDate, at(kFifteenthOfJanuary2000), EnuKovJavObjetJavaDate, nullptr, {},
         {"FindClass java/util/Date", "GetMethodID <init> (IIIIII)V", "NewObjectA"}},
        {"one-level IntBuffer element", kLong, at<int32_t>(-7), EnuKovJavObjetJavaIntBuffer, "IntBuffer of 5", {4},
         {"FindClass java/nio/IntBuffer", "GetMethodID put (II)Ljava/nio/IntBuffer;", "CallObjectMethodA"}},
        {"list element", kLong, at<int32_t>(7), EnuKovJavObjetJavaArrayList, "ArrayList of 3", {1},
         {"FindClass java/util/ArrayList", "GetMethodID size ()I", "CallIntMethodA", "FindClass java/lang/Integer",
          "GetMethodID <init> (I)V", "NewObjectA", "GetMethodID set (ILjava/lang/Object;)Ljava/lang/Object;",
          "CallObjectMethodA"}},
        {"Array element", kLong, at<int32_t>(7), EnuKovJavObjetJavaArray, "int array of 3", {2},
         {"FindClass java/lang/reflect/Array", "GetStaticMethodID getLength (Ljava/lang/Object;)I",
          "CallStaticIntMethodA", "GetStaticMethodID setInt (Ljava/lang/Object;II)V", "CallStaticVoidMethodA"}},
        {"list element at depth 2", kLong, at<int32_t>(99), EnuKovJavObjetJavaVector, "Vector of Vectors", {0, 1},
         {// level 0: the count, then the element
          "FindClass java/util/Vector", "GetMethodID size ()I", "CallIntMethodA",
          "GetMethodID get (I)Ljava/lang/Object;", "CallObjectMethodA",
          // level 1: the count, the new Integer and its store
          "FindClass java/util/Vector", "GetMethodID size ()I", "CallIntMethodA", "FindClass java/lang/Integer",
          "GetMethodID <init> (I)V", "NewObjectA", "GetMethodID set (ILjava/lang/Object;)Ljava/lang/Object;",
          "CallObjectMethodA",
          // level 1 stored back into level 0
          "FindClass java/util/Vector", "GetMethodID set (ILjava/lang/Object;)Ljava/lang/Object;",
          "CallObjectMethodA"}},
        {"Array element at depth 3", kLong, at<int32_t>(9), EnuKovJavObjetJavaArray, "int array of 2 x 3 x 4",
         {1, 2, 3},
         {"FindClass java/lang/reflect/Array", "GetStaticMethodID getLength (Ljava/lang/Object;)I",
          "CallStaticIntMethodA", "GetStaticMethodID get (Ljava/lang/Object;I)Ljava/lang/Object;",
          "CallStaticObjectMethodA",
          "FindClass java/lang/reflect/Array", "GetStaticMethodID getLength (Ljava/lang/Object;)I",
          "CallStaticIntMethodA", "GetStaticMethodID get (Ljava/lang/Object;I)Ljava/lang/Object;",
          "CallStaticObjectMethodA",
          "FindClass java/lang/reflect/Array", "GetStaticMethodID getLength (Ljava/lang/Object;)I",
          "CallStaticIntMethodA", "GetStaticMethodID setInt (Ljava/lang/Object;II)V", "CallStaticVoidMethodA",
          // level 2 stored back into level 1, then level 1 into level 0
          "FindClass java/lang/reflect/Array",
          "GetStaticMethodID set (Ljava/lang/Object;ILjava/lang/Object;)V", "CallStaticVoidMethodA",
          "FindClass java/lang/reflect/Array",
          "GetStaticMethodID set (Ljava/lang/Object;ILjava/lang/Object;)V", "CallStaticVoidMethodA"}},
    };
    // Each row starts from a fresh GivenValue, target, fixture and call record.
    for (const CallsRow& row : rows) {
        SCOPED_TRACE(row.name);
        const GivenValue value(row.value);
        // Eight zeroed bytes are enough for any primitive target used in these rows.
        alignas(8) uint8_t target[8] = {};
        jobject reference = row.container != nullptr ? fixture(row.container) : nullptr;
        // Kinds numbered up to EnuKovJavObjetJavaUShort are written as primitives into `target`;
        // every other kind gets the address of a reference.
        void* at_target = row.kind <= EnuKovJavObjetJavaUShort ? static_cast<void*>(target) : &reference;
        std::vector<long> path = row.path;
        // One more index beyond the row's path, which the given depth never reaches.
        path.push_back(0);
        // Drops the calls fixture() made, so only the write's own calls are compared.
        spy().forget_calls();
        EXPECT_EQ(1, KovJavNatEcrireObjetJava(env(), static_cast<EnuKovVmTypeDeDonnee>(row.type), value.pointer(),
                                              row.kind, at_target, path.data(), static_cast<short>(row.path.size())));
        EXPECT_EQ(row.calls, java_calls(spy().calls()));
        // For a primitive the whole unfiltered record must be empty too, not just the calls
        // java_calls keeps.
        if (row.calls.empty()) {
            EXPECT_TRUE(spy().calls().empty());
        }
    }
}

// The runtime's memory promises no alignment: a new object is stored at an
// odd target, a container's reference, an index path and a value read from
// odd addresses, as at any other.
TEST_F(WritingInput, ReferencesPathsAndValuesAtOddAddresses) {
    // Sixteen aligned bytes of which the test uses the part starting one byte in, so every word
    // placed there is misaligned.
    alignas(8) uint8_t memory[16];
    // One past an 8-byte boundary, so no pointer-sized word at it is aligned.
    void* const odd = memory + 1;
    long path[] = {1};
    int32_t seven = 7;
    // Filled so that a write before the odd address would show in memory[0].
    std::memset(memory, 0xA5, sizeof memory);
    // The new BigInteger's reference is written at the odd address.
    ASSERT_EQ(1, KovJavNatEcrireObjetJava(env(), EnuKovVmTypeDeDonneeEntierLong, &seven,
                                          EnuKovJavObjetJavaBigInteger, odd, path, 0));
    jobject made = nullptr;
    // Read back with memcpy, since the reference cannot be read directly from a misaligned
    // address.
    std::memcpy(&made, odd, sizeof made);
    EXPECT_EQ("BigInteger 7", show(made));
    // The byte before the target kept its fill, so the write started exactly at `odd`.
    EXPECT_EQ(0xA5, memory[0]);

    const jobject list = fixture("ArrayList of 3");
    // The container's reference is now what lies at the odd address, and the writer must read it
    // from there.
    std::memcpy(odd, &list, sizeof list);
    ASSERT_EQ(1, KovJavNatEcrireObjetJava(env(), EnuKovVmTypeDeDonneeEntierLong, &seven, EnuKovJavObjetJavaArrayList,
                                          odd, path, 1));
    EXPECT_EQ("ArrayList [Integer 0, Integer 7, Integer 2]", show(list));

    // Two levels down, written inside the conversion: the path, the
    // container's reference and the value all lie at odd addresses.
    const jobject vectors = fixture("Vector of Vectors");
    // With misalignment 1 the output lies at an odd address, and so does every word laid an even
    // number of bytes past it.
    GuardedMemory words(1);
    // The words are laid at offsets 0, 4, 8 and 12, each right after the last, which holds where a
    // long and a reference each take 4 bytes; the 16 bytes checked at the end cover all four.
    words.put(0, 0L);  // the path {0, 1}
    words.put(4, 1L);
    words.put(8, vectors);
    words.put(12, int32_t{99});
    // Value, container reference and path are all taken from the odd words, at depth 2.
    ASSERT_EQ(1, KovJavNatEcrireObjetJava(env(), EnuKovVmTypeDeDonneeEntierLong, words.at(12),
                                          EnuKovJavObjetJavaVector, words.at(8), static_cast<long*>(words.at(0)), 2));
    EXPECT_EQ("Vector [Vector [Integer 10, Integer 99], Vector [Integer 20, Integer 21, Integer 22]]", show(vectors));
    // Only the 16 bytes the test laid may differ from the fill; the conversion wrote nothing
    // around them.
    words.expect_untouched_beyond(16);
}

// --- Local references --------------------------------------------------------

TEST_F(WritingInput, WritingEveryElementOfTenThousandLeavesNothing) {
    // Enough writes that local references kept by each one would pile up and show in
    // references_left.
    constexpr long kElements = 10000;
    jobject list = fixture("ArrayList of 10000");
    // Stops recording calls, so ten thousand writes do not build a ten-thousand-entry call log.
    spy().keep_calls(false);
    for (long index = 0; index < kElements; ++index) {
        // Element k gets 10000 - k, so the last element, index 9999, gets 1.
        const int32_t value = static_cast<int32_t>(kElements - index);
        // The loop variable itself serves as the one-index path at depth 1.
        ASSERT_EQ(1, KovJavNatEcrireObjetJava(env(), EnuKovVmTypeDeDonneeEntierLong, const_cast<int32_t*>(&value),
                                              EnuKovJavObjetJavaArrayList, &list, &index, 1))
            << index;
    }
    // Each write released every local reference it took.
    EXPECT_EQ(0, spy().references_left());
    long last = kElements - 1;
    EnuKovVmTypeDeDonnee type = EnuKovVmTypeDeDonneeIndetermine;
    int32_t value = 0;
    // Reads the last element back through the reader, with a path of 9999.
    ASSERT_EQ(1, KovJavNatLireObjetJava(env(), EnuKovJavObjetJavaArrayList, list, &last, 1, &type, &value));
    // 10000 - 9999 = 1, so the last write landed where its index said.
    EXPECT_EQ(1, value);
}

TEST_F(WritingInput, ThousandLevelsDeepCostNoMoreReferences) {
    // Every level but the innermost is reached through index 0.
    jobject nested = fixture("ArrayList nested 1000 deep");
    // A thousand zeros with a final 1, so the write lands at index 1 of the innermost list.
    std::vector<long> path(1000, 0);
    path[999] = 1;
    int32_t value = 42;
    spy().keep_calls(false);
    // Depth 1000, the whole path.
    EXPECT_EQ(1, KovJavNatEcrireObjetJava(env(), EnuKovVmTypeDeDonneeEntierLong, &value, EnuKovJavObjetJavaArrayList,
                                          &nested, path.data(), 1000));
    // Walking a thousand levels down and storing each level back leaves no local reference behind.
    EXPECT_EQ(0, spy().references_left());
    EnuKovVmTypeDeDonnee type = EnuKovVmTypeDeDonneeIndetermine;
    int32_t read = 0;
    // Reads the same element back through the reader with the same path.
    EXPECT_EQ(1, KovJavNatLireObjetJava(env(), EnuKovJavObjetJavaArrayList, nested, path.data(), 1000, &type, &read));
    EXPECT_EQ(42, read);
    EXPECT_EQ(0, spy().references_left());
}

// Runs create_java_machine_before_tests while this file's statics are initialised, before any test
// runs; the comma expression yields true so the call can initialise a namespace-scope constant,
// and [[maybe_unused]] keeps the compiler quiet about it never being read.
[[maybe_unused]] const bool machine_registered = (create_java_machine_before_tests(), true);

}  // namespace
}  // namespace kov::testing
