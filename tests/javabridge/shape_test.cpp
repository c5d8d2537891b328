// The classifier and the shape query, in one JVM: every kind recognised from
// a real object of its class, every container kind's bounds and elements at
// depth 0 to 3, the objects and paths the query refuses, Java failing at each
// of its calls, and ten thousand queries in a small frame.
#include <jni.h>

#include <climits>
#include <ostream>
#include <string>
#include <vector>

#include "case_names.h"
#include "support/conversion_test_support.h"
#include "support/runtime_values.h"

namespace kov::testing {
namespace {

// Lets rows use kinds outside the enumeration, such as 34 and -1, and the 0x5A5A5A5A fill.
EnuKovJavObjetJava kind_of(long value) { return static_cast<EnuKovJavObjetJava>(value); }

// --- Classifier --------------------------------------------------------------

struct ClassifierRow {
    std::string name;  // the fixture object
    // The kind the classifier must return for the fixture.
    EnuKovJavObjetJava kind;
};

void PrintTo(const ClassifierRow& row, std::ostream* out) { *out << row.name; }

// Subclasses count as their base kind (a long-named ArrayList, an array of long-named objects),
// direct and read-only buffers as their kind, a plain Object as kind Object, and any other class
// as Inconnu.
const std::vector<ClassifierRow> kClassifierRows = {
    {"BigDecimal", EnuKovJavObjetJavaBigDecimal},
    {"BigInteger", EnuKovJavObjetJavaBigInteger},
    {"BitSet of 100 bits", EnuKovJavObjetJavaBitSet},
    {"ByteBuffer", EnuKovJavObjetJavaByteBuffer},
    {"direct ByteBuffer", EnuKovJavObjetJavaByteBuffer},
    {"CharBuffer", EnuKovJavObjetJavaCharBuffer},
    {"CharBuffer over abcde", EnuKovJavObjetJavaCharBuffer},
    {"DataBufferByte", EnuKovJavObjetJavaDataBufferByte},
    {"DataBufferDouble of 6", EnuKovJavObjetJavaDataBufferDouble},
    {"DataBufferFloat of 6", EnuKovJavObjetJavaDataBufferFloat},
    {"DataBufferInt of 6", EnuKovJavObjetJavaDataBufferInt},
    {"DataBufferShort of 6", EnuKovJavObjetJavaDataBufferShort},
    {"DataBufferUShort of 6", EnuKovJavObjetJavaDataBufferUShort},
    {"Date", EnuKovJavObjetJavaDate},
    {"DoubleBuffer of 7", EnuKovJavObjetJavaDoubleBuffer},
    {"FloatBuffer of 7", EnuKovJavObjetJavaFloatBuffer},
    {"IntBuffer of 5", EnuKovJavObjetJavaIntBuffer},
    {"read-only IntBuffer of 5", EnuKovJavObjetJavaIntBuffer},
    {"LongBuffer of 7", EnuKovJavObjetJavaLongBuffer},
    {"ShortBuffer of 7", EnuKovJavObjetJavaShortBuffer},
    {"StringBuffer", EnuKovJavObjetJavaStringBuffer},
    {"int array of 6", EnuKovJavObjetJavaArray},
    {"String array of 4", EnuKovJavObjetJavaArray},
    {"int array of 2 x 3 x 4", EnuKovJavObjetJavaArray},
    {"array of long-named objects", EnuKovJavObjetJavaArray},
    {"ArrayList of 10", EnuKovJavObjetJavaArrayList},
    {"long-named ArrayList of 2", EnuKovJavObjetJavaArrayList},
    {"LinkedList of 3", EnuKovJavObjetJavaLinkedList},
    {"Vector of 3", EnuKovJavObjetJavaVector},
    {"Stack of 3", EnuKovJavObjetJavaStack},
    {"Object", EnuKovJavObjetJavaObject},
    {"Integer", EnuKovJavObjetJavaInconnu},
    {"String", EnuKovJavObjetJavaInconnu},
    {"StringBuilder", EnuKovJavObjetJavaInconnu},
    {"HashMap", EnuKovJavObjetJavaInconnu},
    {"long-named object", EnuKovJavObjetJavaInconnu},
};

class Classifier : public ConversionRows<ClassifierRow> {};

TEST_P(Classifier, RecognisesTheKindByTheObjectsClass) {
    EXPECT_EQ(GetParam().kind, KovJavNatDeterminerObjetJava(env(), fixture(GetParam().name)));
    // The classifier leaves no local reference in the caller's frame.
    EXPECT_EQ(0, spy().references_left());
}

TEST_P(Classifier, StopsAtEveryJavaFailureWithKindZero) {
    const jobject object = fixture(GetParam().name);
    // The lambda widens the kind to unsigned short for the helper.
    expect_every_java_failure_stops_the_conversion(
        [&](void* env) { return static_cast<unsigned short>(KovJavNatDeterminerObjetJava(env, object)); });
}

INSTANTIATE_TEST_SUITE_P(Objects, Classifier, ::testing::ValuesIn(kClassifierRows), NamedAfterRow{});

using ClassifierInput = ConversionTest;

TEST_F(ClassifierInput, ExceptionRaisedByGetNameGivesZeroAndStaysPending) {
    // The first CallObjectMethodA raises, so the class's name never arrives.
    spy().raise_after("CallObjectMethodA", 1);
    EXPECT_EQ(EnuKovJavObjetJavaInconnu, KovJavNatDeterminerObjetJava(env(), fixture("Vector of 3")));
    EXPECT_EQ("java.lang.IllegalStateException: raised by the spy", pending_exception());
    jni()->ExceptionClear();
    // getName is looked up once; then IsInstanceOf is never called, since the name comes before
    // any instance test.
    EXPECT_EQ(1u, spy().count("GetMethodID getName ()Ljava/lang/String;"));
    EXPECT_EQ(0u, spy().count("IsInstanceOf")) << "nothing is tried after the exception";
}

TEST_F(ClassifierInput, NullObjectGivesZeroWithoutJava) {
    EXPECT_EQ(EnuKovJavObjetJavaInconnu, KovJavNatDeterminerObjetJava(env(), nullptr));
    // A null object is refused before any JNI call.
    EXPECT_TRUE(spy().calls().empty());
}

TEST_F(ClassifierInput, PendingExceptionOnEntryGivesZeroAndStaysPending) {
    const jobject vector = fixture("Vector of 3");
    jni()->ThrowNew(jni()->FindClass("java/lang/IllegalStateException"), "pending on entry");
    EXPECT_EQ(EnuKovJavObjetJavaInconnu, KovJavNatDeterminerObjetJava(env(), vector));
    EXPECT_EQ("java.lang.IllegalStateException: pending on entry", pending_exception());
    jni()->ExceptionClear();
    // With an exception pending on entry, checking for it is the only call allowed.
    for (const std::string& call : spy().calls()) EXPECT_EQ("ExceptionCheck", call);
}

// --- Shape query -------------------------------------------------------------

struct ShapeRow {
    std::string name;
    const char* object;  // the fixture object
    EnuKovJavObjetJava kind;
    std::vector<long> path;
    // Kept apart from the path's size, so rows can give a negative depth or a path longer than the
    // depth.
    short depth;
    // 1 when the query answers, 0 when it refuses.
    unsigned short result;
    // The element count minus one; the lower bound is always expected to be 0, so an empty
    // container gives -1.
    long upper_bound;
    EnuKovJavObjetJava element_kind;
    EnuKovVmTypeDeDonnee element_type;
    std::string pending = "";  // the start of the exception Java leaves pending
};

void PrintTo(const ShapeRow& row, std::ostream* out) { *out << row.name; }

constexpr EnuKovJavObjetJava kObject = EnuKovJavObjetJavaObject;
constexpr EnuKovVmTypeDeDonnee kUndetermined = EnuKovVmTypeDeDonneeIndetermine;

// A refused query must still clear every output: bounds 0 and Inconnu for the element kind and
// type.
ShapeRow refused(std::string name, const char* object, EnuKovJavObjetJava kind, std::vector<long> path, short depth,
                 std::string pending = "") {
    return {std::move(name), object, kind, std::move(path), depth, 0, 0, EnuKovJavObjetJavaInconnu,
            EnuKovVmTypeDeDonneeInconnu, std::move(pending)};
}

// java.util.BitSet sizes in whole 64-bit words, so 100 bits give size 128 and bound 127, and the
// BitSet in a list gives 63. Buffers end at their limit, wherever their position: 10 ints limited
// to 4 from 2 still give 3. 70000 elements give 69999, past 16 bits. Stack answers as a Vector,
// but a Vector is refused as a Stack, and Array kind on a non-array leaves
// IllegalArgumentException pending.
const std::vector<ShapeRow> kShapeRows = {
    // One-level containers at depth 0: bounds from their count, the element
    // kind and type of the kind's own.
    {"BitSet counts its size in bits", "BitSet of 100 bits", EnuKovJavObjetJavaBitSet, {}, 0, 1, 127,
     EnuKovJavObjetJavaBoolean, EnuKovVmTypeDeDonneeBooleen},
    {"CharBuffer", "CharBuffer over abcde", EnuKovJavObjetJavaCharBuffer, {}, 0, 1, 4, EnuKovJavObjetJavaChar,
     EnuKovVmTypeDeDonneeEntierLong},
    {"DataBufferDouble", "DataBufferDouble of 6", EnuKovJavObjetJavaDataBufferDouble, {}, 0, 1, 5,
     EnuKovJavObjetJavaDouble, EnuKovVmTypeDeDonneeReel},
    {"DataBufferFloat holds doubles", "DataBufferFloat of 6", EnuKovJavObjetJavaDataBufferFloat, {}, 0, 1, 5,
     EnuKovJavObjetJavaDouble, EnuKovVmTypeDeDonneeReel},
    {"DataBufferInt", "DataBufferInt of 6", EnuKovJavObjetJavaDataBufferInt, {}, 0, 1, 5, EnuKovJavObjetJavaInt,
     EnuKovVmTypeDeDonneeEntierLong},
    {"DataBufferShort", "DataBufferShort of 6", EnuKovJavObjetJavaDataBufferShort, {}, 0, 1, 5,
     EnuKovJavObjetJavaShort, EnuKovVmTypeDeDonneeEntierLong},
    {"DataBufferUShort", "DataBufferUShort of 6", EnuKovJavObjetJavaDataBufferUShort, {}, 0, 1, 5,
     EnuKovJavObjetJavaUShort, EnuKovVmTypeDeDonneeEntierLong},
    {"DoubleBuffer", "DoubleBuffer of 7", EnuKovJavObjetJavaDoubleBuffer, {}, 0, 1, 6, EnuKovJavObjetJavaDouble,
     EnuKovVmTypeDeDonneeReel},
    {"FloatBuffer", "FloatBuffer of 7", EnuKovJavObjetJavaFloatBuffer, {}, 0, 1, 6, EnuKovJavObjetJavaFloat,
     EnuKovVmTypeDeDonneeReel},
    {"IntBuffer", "IntBuffer of 5", EnuKovJavObjetJavaIntBuffer, {}, 0, 1, 4, EnuKovJavObjetJavaInt,
     EnuKovVmTypeDeDonneeEntierLong},
    {"LongBuffer", "LongBuffer of 7", EnuKovJavObjetJavaLongBuffer, {}, 0, 1, 6, EnuKovJavObjetJavaLong,
     EnuKovVmTypeDeDonneeEntierLong},
    {"ShortBuffer", "ShortBuffer of 7", EnuKovJavObjetJavaShortBuffer, {}, 0, 1, 6, EnuKovJavObjetJavaShort,
     EnuKovVmTypeDeDonneeEntierLong},

    // Arrays and lists at depth 0: undetermined elements.
    {"ArrayList", "ArrayList of 10", EnuKovJavObjetJavaArrayList, {}, 0, 1, 9, kObject, kUndetermined},
    {"LinkedList", "LinkedList of 3", EnuKovJavObjetJavaLinkedList, {}, 0, 1, 2, kObject, kUndetermined},
    {"Vector", "Vector of 3", EnuKovJavObjetJavaVector, {}, 0, 1, 2, kObject, kUndetermined},
    {"Stack", "Stack of 3", EnuKovJavObjetJavaStack, {}, 0, 1, 2, kObject, kUndetermined},
    {"Array of Strings", "String array of 4", EnuKovJavObjetJavaArray, {}, 0, 1, 3, kObject, kUndetermined},
    {"Array of ints", "int array of 6", EnuKovJavObjetJavaArray, {}, 0, 1, 5, kObject, kUndetermined},
    {"subclass of ArrayList", "long-named ArrayList of 2", EnuKovJavObjetJavaArrayList, {}, 0, 1, 1, kObject,
     kUndetermined},
    {"Stack taken as the Vector it is", "Stack of 3", EnuKovJavObjetJavaVector, {}, 0, 1, 2, kObject, kUndetermined},

    // Bounds as full 32-bit values.
    {"empty ArrayList has upper bound -1", "empty ArrayList", EnuKovJavObjetJavaArrayList, {}, 0, 1, -1, kObject,
     kUndetermined},
    {"empty IntBuffer has upper bound -1", "empty IntBuffer", EnuKovJavObjetJavaIntBuffer, {}, 0, 1, -1,
     EnuKovJavObjetJavaInt, EnuKovVmTypeDeDonneeEntierLong},
    {"empty BitSet has upper bound -1", "empty BitSet", EnuKovJavObjetJavaBitSet, {}, 0, 1, -1,
     EnuKovJavObjetJavaBoolean, EnuKovVmTypeDeDonneeBooleen},
    {"ArrayList of 70000 has upper bound 69999", "ArrayList of 70000", EnuKovJavObjetJavaArrayList, {}, 0, 1, 69999,
     kObject, kUndetermined},

    // Buffers end at their limit.
    {"IntBuffer limited below its capacity", "IntBuffer of 10 limited to 4", EnuKovJavObjetJavaIntBuffer, {}, 0, 1, 3,
     EnuKovJavObjetJavaInt, EnuKovVmTypeDeDonneeEntierLong},
    {"IntBuffer limited below its capacity and read from 2", "IntBuffer of 10 limited to 4 from 2",
     EnuKovJavObjetJavaIntBuffer, {}, 0, 1, 3, EnuKovJavObjetJavaInt, EnuKovVmTypeDeDonneeEntierLong},
    {"CharBuffer limited below its capacity", "CharBuffer of 10 limited to 4", EnuKovJavObjetJavaCharBuffer, {}, 0, 1,
     3, EnuKovJavObjetJavaChar, EnuKovVmTypeDeDonneeEntierLong},

    // Down the path.
    {"ArrayList of ArrayLists at depth 1", "ArrayList of 3 ArrayLists of 4", EnuKovJavObjetJavaArrayList, {1}, 1, 1, 3,
     kObject, kUndetermined},
    {"lists of four kinds at depth 2", "ArrayList of LinkedLists of Vectors of Stacks", EnuKovJavObjetJavaArrayList,
     {0, 0}, 2, 1, 1, kObject, kUndetermined},
    {"lists of four kinds at depth 3", "ArrayList of LinkedLists of Vectors of Stacks", EnuKovJavObjetJavaArrayList,
     {0, 0, 1}, 3, 1, 4, kObject, kUndetermined},
    {"empty list at depth 1", "ArrayList of LinkedLists of Vectors of Stacks", EnuKovJavObjetJavaArrayList, {1}, 1, 1,
     -1, kObject, kUndetermined},
    {"nested int arrays at depth 1", "int array of 2 x 3 x 4", EnuKovJavObjetJavaArray, {1}, 1, 1, 2, kObject,
     kUndetermined},
    {"nested int arrays at depth 2", "int array of 2 x 3 x 4", EnuKovJavObjetJavaArray, {1, 2}, 2, 1, 3, kObject,
     kUndetermined},
    {"IntBuffer in Vectors at depth 2", "Vector of Vectors of IntBuffers", EnuKovJavObjetJavaVector, {0, 1}, 2, 1, 4,
     EnuKovJavObjetJavaInt, EnuKovVmTypeDeDonneeEntierLong},
    {"IntBuffer in a LinkedList", "LinkedList holding an IntBuffer of 5", EnuKovJavObjetJavaLinkedList, {0}, 1, 1, 4,
     EnuKovJavObjetJavaInt, EnuKovVmTypeDeDonneeEntierLong},
    {"Stack in a Vector", "Vector holding a Stack of 3", EnuKovJavObjetJavaVector, {0}, 1, 1, 2, kObject,
     kUndetermined},
    {"LinkedList in a Stack", "Stack holding a LinkedList of 4", EnuKovJavObjetJavaStack, {0}, 1, 1, 3, kObject,
     kUndetermined},
    {"ArrayList in an Object array", "Object array holding an ArrayList of 2", EnuKovJavObjetJavaArray, {0}, 1, 1, 1,
     kObject, kUndetermined},
    {"IntBuffer in a list", "ArrayList of mixed elements", EnuKovJavObjetJavaArrayList, {1}, 1, 1, 4,
     EnuKovJavObjetJavaInt, EnuKovVmTypeDeDonneeEntierLong},
    {"Vector in a list", "ArrayList of mixed elements", EnuKovJavObjetJavaArrayList, {2}, 1, 1, 1, kObject,
     kUndetermined},
    {"DataBufferInt in a list", "ArrayList of mixed elements", EnuKovJavObjetJavaArrayList, {3}, 1, 1, 2,
     EnuKovJavObjetJavaInt, EnuKovVmTypeDeDonneeEntierLong},
    {"Stack in a list", "ArrayList of mixed elements", EnuKovJavObjetJavaArrayList, {7}, 1, 1, 0, kObject,
     kUndetermined},
    {"String array in a list", "ArrayList of mixed elements", EnuKovJavObjetJavaArrayList, {8}, 1, 1, 2, kObject,
     kUndetermined},
    {"BitSet in a list", "ArrayList of mixed elements", EnuKovJavObjetJavaArrayList, {9}, 1, 1, 63,
     EnuKovJavObjetJavaBoolean, EnuKovVmTypeDeDonneeBooleen},

    // Refused: elements of no container kind, paths out of the container,
    // depths beyond the nesting, kinds without a shape, objects of another class.
    refused("Integer in a list", "ArrayList of mixed elements", EnuKovJavObjetJavaArrayList, {0}, 1),
    refused("String in a list", "ArrayList of mixed elements", EnuKovJavObjetJavaArrayList, {4}, 1),
    refused("null element in a list", "ArrayList of mixed elements", EnuKovJavObjetJavaArrayList, {5}, 1),
    // A null element on the way down: refused with no Java exception.
    refused("Vector null element at level 1 of 2", "Vector of Vectors with nulls", EnuKovJavObjetJavaVector, {0, 0},
            2),
    refused("Vector null element at level 2 of 3", "Vector of Vectors with nulls", EnuKovJavObjetJavaVector,
            {1, 0, 0}, 3),
    {"Vector beside the nulls at depth 2", "Vector of Vectors with nulls", EnuKovJavObjetJavaVector, {1, 1}, 2, 1, 0,
     kObject, kUndetermined},
    refused("Object array null element at level 1 of 2", "Object array of arrays with nulls", EnuKovJavObjetJavaArray,
            {0, 0}, 2),
    refused("Object array null element at level 2 of 3", "Object array of arrays with nulls", EnuKovJavObjetJavaArray,
            {1, 0, 0}, 3),
    {"Object array beside the nulls at depth 2", "Object array of arrays with nulls", EnuKovJavObjetJavaArray, {1, 1},
     2, 1, 0, kObject, kUndetermined},
    refused("Object in a list", "ArrayList of mixed elements", EnuKovJavObjetJavaArrayList, {6}, 1),
    refused("index equal to the size", "Vector of 3", EnuKovJavObjetJavaVector, {3}, 1),
    refused("index -1", "Vector of 3", EnuKovJavObjetJavaVector, {-1}, 1),
    refused("smallest index", "Vector of 3", EnuKovJavObjetJavaVector, {LONG_MIN}, 1),
    refused("largest index", "String array of 4", EnuKovJavObjetJavaArray, {LONG_MAX}, 1),
    refused("index into an empty list at depth 2", "ArrayList of LinkedLists of Vectors of Stacks",
            EnuKovJavObjetJavaArrayList, {1, 0}, 2),
    refused("Integers beyond the nesting of lists", "ArrayList of 3 ArrayLists of 4", EnuKovJavObjetJavaArrayList,
            {1, 2}, 2),
    refused("ints beyond the nesting of arrays", "int array of 2 x 3 x 4", EnuKovJavObjetJavaArray, {1, 2, 3}, 3),
    refused("IntBuffer at depth 1 beyond the nesting", "Vector of Vectors of IntBuffers", EnuKovJavObjetJavaVector,
            {0, 1, 0}, 3),
    refused("negative depth", "ArrayList of 10", EnuKovJavObjetJavaArrayList, {0}, -1),
    refused("BitSet at depth 1", "BitSet of 100 bits", EnuKovJavObjetJavaBitSet, {0}, 1),
    refused("IntBuffer at depth 1", "IntBuffer of 5", EnuKovJavObjetJavaIntBuffer, {0}, 1),
    refused("DataBufferInt at depth 1", "DataBufferInt of 6", EnuKovJavObjetJavaDataBufferInt, {0}, 1),
    refused("ByteBuffer", "ByteBuffer", EnuKovJavObjetJavaByteBuffer, {}, 0),
    refused("ByteBuffer at depth 1", "ByteBuffer", EnuKovJavObjetJavaByteBuffer, {0}, 1),
    refused("DataBufferByte", "DataBufferByte", EnuKovJavObjetJavaDataBufferByte, {}, 0),
    refused("Date", "Date", EnuKovJavObjetJavaDate, {}, 0),
    refused("StringBuffer", "StringBuffer", EnuKovJavObjetJavaStringBuffer, {}, 0),
    refused("BigDecimal", "BigDecimal", EnuKovJavObjetJavaBigDecimal, {}, 0),
    refused("kind 0", "ArrayList of 10", EnuKovJavObjetJavaInconnu, {}, 0),
    refused("kind 8", "ArrayList of 10", EnuKovJavObjetJavaObject, {}, 0),
    refused("kind 34", "ArrayList of 10", kind_of(34), {}, 0),
    refused("kind -1", "ArrayList of 10", kind_of(-1), {}, 0),
    refused("Vector taken as an ArrayList", "Vector of 3", EnuKovJavObjetJavaArrayList, {}, 0),
    refused("Vector taken as a Stack", "Vector of 3", EnuKovJavObjetJavaStack, {}, 0),
    refused("ArrayList taken as a LinkedList", "ArrayList of 10", EnuKovJavObjetJavaLinkedList, {}, 0),
    // java.lang.reflect.Array refuses an object that is not an array.
    refused("ArrayList taken as an Array", "ArrayList of 10", EnuKovJavObjetJavaArray, {}, 0,
            "java.lang.IllegalArgumentException"),
    refused("String taken as an Array", "String", EnuKovJavObjetJavaArray, {}, 0,
            "java.lang.IllegalArgumentException"),
    refused("String taken as an ArrayList", "String", EnuKovJavObjetJavaArrayList, {}, 0),
    refused("DoubleBuffer taken as an IntBuffer", "DoubleBuffer of 7", EnuKovJavObjetJavaIntBuffer, {}, 0),
    refused("Integer taken as a BitSet", "Integer", EnuKovJavObjetJavaBitSet, {}, 0),
};

// The outputs, filled with a pattern the query must overwrite.
struct ShapeOutputs {
    // Filled with a pattern, so each check below proves the query wrote the output; out16 must end
    // at 0 in every case.
    short out16 = 0x5A5A;
    long lower = 0x5A5A5A5A;
    long upper = 0x5A5A5A5A;
    // 0x5A5A5A5A is no real kind, so a stale value cannot pass for a cleared one.
    EnuKovJavObjetJava element_kind = kind_of(0x5A5A5A5A);
    EnuKovVmTypeDeDonnee element_type = static_cast<EnuKovVmTypeDeDonnee>(0x5A5A5A5A);

    // Returns the query's 0 or 1 and leaves the five outputs in the members.
    unsigned short query(void* env, EnuKovJavObjetJava kind, void* object, long* path, short depth) {
        return KovJavNatEstUnTableau(env, kind, object, path, depth, &out16, &lower, &upper, &element_kind,
                                     &element_type);
    }
    // What every refusal must leave behind, including those that never reach Java.
    void expect_cleared() const {
        EXPECT_EQ(0, out16);
        EXPECT_EQ(0, lower);
        EXPECT_EQ(0, upper);
        EXPECT_EQ(EnuKovJavObjetJavaInconnu, element_kind);
        EXPECT_EQ(EnuKovVmTypeDeDonneeInconnu, element_type);
    }
};

class ShapeQuery : public ConversionRows<ShapeRow> {
protected:
    unsigned short query(void* env, ShapeOutputs& outputs, jobject object) {
        const ShapeRow& row = GetParam();
        // A path is always given; at depth 0 it is not read.
        std::vector<long> path = row.path;
        // An index past the row's path: if the query read one level too deep, it would use
        // 0x5A5A5A5A, which no fixture has.
        path.push_back(0x5A5A5A5A);
        return outputs.query(env, row.kind, object, path.data(), row.depth);
    }
};

TEST_P(ShapeQuery, GivesTheBoundsAndElementsAtTheEndOfThePath) {
    const ShapeRow& row = GetParam();
    ShapeOutputs outputs;
    EXPECT_EQ(row.result, query(env(), outputs, fixture(row.object)));
    // Taken before clearing, so both refusals that raise and those that stay silent are checked.
    const std::string pending = pending_exception();
    jni()->ExceptionClear();
    // Rows give only the start of the message, so the comparison goes through as_expected.
    EXPECT_EQ(row.pending, as_expected(pending, row.pending));
    EXPECT_EQ(0, outputs.out16);
    EXPECT_EQ(0, outputs.lower);
    EXPECT_EQ(row.upper_bound, outputs.upper);
    EXPECT_EQ(row.element_kind, outputs.element_kind);
    EXPECT_EQ(row.element_type, outputs.element_type);
    // No local reference is left, whether the query answers or refuses.
    EXPECT_EQ(0, spy().references_left());
}

INSTANTIATE_TEST_SUITE_P(Containers, ShapeQuery, ::testing::ValuesIn(kShapeRows), NamedAfterRow{});

// The answered rows, less the 70000-element list.
std::vector<ShapeRow> answered_rows() {
    std::vector<ShapeRow> rows;
    for (const ShapeRow& row : kShapeRows) {
        if (row.result == 1 && row.name != "ArrayList of 70000 has upper bound 69999") rows.push_back(row);
    }
    return rows;
}

class ShapeFailure : public ShapeQuery {};

// Each Java failure is injected in turn through the env that the helper passes to the lambda.
TEST_P(ShapeFailure, StopsAtEveryJavaFailure) {
    const jobject object = fixture(GetParam().object);
    ShapeOutputs outputs;
    expect_every_java_failure_stops_the_conversion([&](void* env) { return query(env, outputs, object); });
}

INSTANTIATE_TEST_SUITE_P(Containers, ShapeFailure, ::testing::ValuesIn(answered_rows()), NamedAfterRow{});

// --- Bad input -------------------------------------------------------------

using ShapeInput = ConversionTest;

// The outputs are cleared even though the kind and path are valid.
TEST_F(ShapeInput, NullObjectGivesZeroWithoutJavaAndClearsTheOutputs) {
    ShapeOutputs outputs;
    long path[] = {0};
    EXPECT_EQ(0, outputs.query(env(), EnuKovJavObjetJavaArrayList, nullptr, path, 1));
    outputs.expect_cleared();
    EXPECT_TRUE(spy().calls().empty());
}

// Each output is null in turn, with the others valid; each call gives 0 before any JNI call.
TEST_F(ShapeInput, NullOutputGivesZeroWithoutJava) {
    const jobject list = fixture("ArrayList of 10");
    short out16 = 0;
    long lower = 0, upper = 0;
    EnuKovJavObjetJava kind = EnuKovJavObjetJavaInconnu;
    EnuKovVmTypeDeDonnee type = EnuKovVmTypeDeDonneeInconnu;
    const EnuKovJavObjetJava list_kind = EnuKovJavObjetJavaArrayList;
    long path[] = {0};
    EXPECT_EQ(0, KovJavNatEstUnTableau(env(), list_kind, list, path, 0, nullptr, &lower, &upper, &kind, &type));
    EXPECT_EQ(0, KovJavNatEstUnTableau(env(), list_kind, list, path, 0, &out16, nullptr, &upper, &kind, &type));
    EXPECT_EQ(0, KovJavNatEstUnTableau(env(), list_kind, list, path, 0, &out16, &lower, nullptr, &kind, &type));
    EXPECT_EQ(0, KovJavNatEstUnTableau(env(), list_kind, list, path, 0, &out16, &lower, &upper, nullptr, &type));
    EXPECT_EQ(0, KovJavNatEstUnTableau(env(), list_kind, list, path, 0, &out16, &lower, &upper, &kind, nullptr));
    EXPECT_TRUE(spy().calls().empty());
}

// The path is read from depth 1 on: there a null one is refused without
// Java; at depth 0 a null one answers as any other.
TEST_F(ShapeInput, NullPathGivesZeroWithoutJavaWhereItIsRead) {
    // Three inner lists of 4 elements, so depth 0 gives upper bound 2 and depth 1 would give 3.
    const jobject list = fixture("ArrayList of 3 ArrayLists of 4");
    for (const short depth : {1, 2}) {
        ShapeOutputs outputs;
        // The path is read at these depths, so a null one is refused and the outputs are cleared.
        EXPECT_EQ(0, outputs.query(env(), EnuKovJavObjetJavaArrayList, list, nullptr, depth)) << depth;
        outputs.expect_cleared();
    }
    EXPECT_TRUE(spy().calls().empty());
    ShapeOutputs outputs;
    EXPECT_EQ(1, outputs.query(env(), EnuKovJavObjetJavaArrayList, list, nullptr, 0)) << "at depth 0 it is not read";
    EXPECT_EQ(2, outputs.upper);
    EXPECT_EQ(EnuKovJavObjetJavaObject, outputs.element_kind);
    EXPECT_EQ(EnuKovVmTypeDeDonneeIndetermine, outputs.element_type);
}

TEST_F(ShapeInput, PendingExceptionOnEntryGivesZeroAndStaysPending) {
    const jobject list = fixture("ArrayList of 10");
    jni()->ThrowNew(jni()->FindClass("java/lang/IllegalStateException"), "pending on entry");
    ShapeOutputs outputs;
    long path[] = {0};
    EXPECT_EQ(0, outputs.query(env(), EnuKovJavObjetJavaArrayList, list, path, 0));
    // A pending exception clears the outputs and is left for the caller.
    outputs.expect_cleared();
    EXPECT_EQ("java.lang.IllegalStateException: pending on entry", pending_exception());
    jni()->ExceptionClear();
    for (const std::string& call : spy().calls()) EXPECT_EQ("ExceptionCheck", call);
}

// The runtime's memory promises no alignment: the path, read inside the
// query, and the five outputs all lie at odd addresses, one after another.
TEST_F(ShapeInput, PathAndOutputsAtOddAddresses) {
    const jobject list = fixture("ArrayList of 3 ArrayLists of 4");
    // The path and the outputs are laid out back to back in guarded memory.
    GuardedMemory memory(1);
    memory.put(0, 1L);  // the path {1}; the outputs follow
    // The offsets advance by 4 for each long or enum and by 2 for the short, so the five outputs
    // follow the path with no gap and end at offset 22.
    EXPECT_EQ(1, KovJavNatEstUnTableau(env(), EnuKovJavObjetJavaArrayList, list, static_cast<long*>(memory.at(0)), 1,
                                       static_cast<short*>(memory.at(4)), static_cast<long*>(memory.at(6)),
                                       static_cast<long*>(memory.at(10)),
                                       static_cast<EnuKovJavObjetJava*>(memory.at(14)),
                                       static_cast<EnuKovVmTypeDeDonnee*>(memory.at(18))));
    // The path is read but never written.
    EXPECT_EQ(1, memory.value<long>(0));
    EXPECT_EQ(0, memory.value<short>(4));
    EXPECT_EQ(0, memory.value<long>(6));
    // Path {1} selects the second inner list of 4 elements, so the upper bound is 3.
    EXPECT_EQ(3, memory.value<long>(10));
    EXPECT_EQ(EnuKovJavObjetJavaObject, memory.value<EnuKovJavObjetJava>(14));
    EXPECT_EQ(EnuKovVmTypeDeDonneeIndetermine, memory.value<EnuKovVmTypeDeDonnee>(18));
    // Nothing is written past the last output.
    memory.expect_untouched_beyond(22);
}

// --- Local references --------------------------------------------------------

// Ten thousand queries: nothing may be left in the caller's frame, and no
// frame of the bridge's may overflow.
class ShapeLocalReferences : public ConversionTest {
protected:
    // Each test makes 10000 queries in one caller frame, so a single leaked reference per query
    // would show.
    static constexpr long kElements = 10000;
    void SetUp() override {
        ConversionTest::SetUp();
        buffers_ = fixture("ArrayList of 10000 IntBuffers");
        with_null_ = fixture("ArrayList of 10000 IntBuffers with a null at 5000");
        // Stops the spy from keeping every call across ten thousand queries.
        spy().keep_calls(false);
    }
    jobject buffers_ = nullptr;
    jobject with_null_ = nullptr;
};

TEST_F(ShapeLocalReferences, QueryOfEveryElementOfTenThousandLeavesNothing) {
    for (long index = 0; index < kElements; ++index) {
        ShapeOutputs outputs;
        // The index is passed by address as a one-level path.
        ASSERT_EQ(1, outputs.query(env(), EnuKovJavObjetJavaArrayList, buffers_, &index, 1)) << index;
        // Element k of the fixture holds k % 7 ints: index 13 gives 6 ints and bound 5, and index
        // 7 gives an empty buffer and bound -1.
        ASSERT_EQ(index % 7 - 1, outputs.upper) << index;
    }
    EXPECT_EQ(0, spy().references_left());
}

TEST_F(ShapeLocalReferences, FailuresInTheMiddleLeaveNothing) {
    for (long index = 0; index < kElements; ++index) {
        ShapeOutputs outputs;
        // One index in a hundred fails inside Java: 50, 150, and so on.
        if (index % 100 == 50) {
            // Java fails on the element's class name, in the middle of the walk.
            spy().raise_after("CallObjectMethodA", 2);
            ASSERT_EQ(0, outputs.query(env(), EnuKovJavObjetJavaArrayList, buffers_, &index, 1)) << index;
            ASSERT_EQ("java.lang.IllegalStateException: raised by the spy", pending_exception());
            jni()->ExceptionClear();
            continue;
        }
        // Index 5000 is never a failing index (5000 % 100 is 0), so it reaches the null element
        // and is refused.
        ASSERT_EQ(index == 5000 ? 0 : 1, outputs.query(env(), EnuKovJavObjetJavaArrayList, with_null_, &index, 1))
            << index;
    }
    EXPECT_EQ(0, spy().references_left());
}

TEST_F(ShapeLocalReferences, ThousandLevelsDeepCostNoMoreReferences) {
    const jobject nested = fixture("ArrayList nested 1000 deep");
    // One zero per level; the last query reads all 1000 of them.
    std::vector<long> path(1000, 0);
    ShapeOutputs outputs;
    // Depth 999 reaches the innermost list, which has 2 elements, so its bound is 1.
    EXPECT_EQ(1, outputs.query(env(), EnuKovJavObjetJavaArrayList, nested, path.data(), 999));
    EXPECT_EQ(1, outputs.upper);
    // One level further lies an Integer, which is refused.
    EXPECT_EQ(0, outputs.query(env(), EnuKovJavObjetJavaArrayList, nested, path.data(), 1000))
        << "an Integer at the end";
    // A walk 1000 levels deep leaves no reference behind, whether the query answers or refuses.
    EXPECT_EQ(0, spy().references_left());
}

// Runs the registration during static initialisation, before any test, through the comma
// expression.
[[maybe_unused]] const bool machine_registered = (create_java_machine_before_tests(), true);

}  // namespace
}  // namespace kov::testing
