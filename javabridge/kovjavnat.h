// The Java bridge KovJavNat as the runtime sees it: the
// start entry, the stored machine interface, the records and enumerations that
// cross the boundary, the 100 operations of the function table and the table.
//
// Every operation is exported under a name that carries its parameter types
// (C++ linkage); only the start entry has a plain name. 32-bit values are
// `long`, 16-bit values `short` (i386: long is 32 bits); a 16-bit truth value
// is 1 for success and 0 for failure.
#ifndef KOV_JAVABRIDGE_KOVJAVNAT_H
#define KOV_JAVABRIDGE_KOVJAVNAT_H

#include <cstddef>
#include <cstdint>

#include "runtime/machine_interface.h"

#define KOVJAVNAT_EXPORT __attribute__((visibility("default")))

static_assert(sizeof(long) == 4 && sizeof(short) == 2 && sizeof(long long) == 8,
              "the bridge's signatures are those of i386");

// The runtime's image of the JNI jvalue union: one 8-byte argument of a method
// call, handed to JNI unchanged.
union typkovjavjvalue {
    unsigned char z;
    signed char b;
    unsigned short c;
    short s;
    long i;
    long long j;
    float f;
    double d;
    void* l;
};
static_assert(sizeof(typkovjavjvalue) == 8, "8 bytes per argument");

// Callbacks the runtime hands to KovJavNatInitialiser; the bridge
// keeps the record's address and calls none of them.
struct typkovjavnattablemethodesrappel {
    void (*imprimer)(const char* text);  // +0
    void (*quitter)(short code);         // +4
    void (*abandonner)();                // +8
};
static_assert(sizeof(typkovjavnattablemethodesrappel) == 12, "three words");
static_assert(offsetof(typkovjavnattablemethodesrappel, imprimer) == 0, "");
static_assert(offsetof(typkovjavnattablemethodesrappel, quitter) == 4, "");
static_assert(offsetof(typkovjavnattablemethodesrappel, abandonner) == 8, "");

// The kinds of Java values and objects, 32 bits.
enum EnuKovJavObjetJava : int32_t {
    EnuKovJavObjetJavaInconnu = 0,
    EnuKovJavObjetJavaBoolean = 1,
    EnuKovJavObjetJavaByte = 2,
    EnuKovJavObjetJavaChar = 3,
    EnuKovJavObjetJavaDouble = 4,
    EnuKovJavObjetJavaFloat = 5,
    EnuKovJavObjetJavaInt = 6,
    EnuKovJavObjetJavaLong = 7,
    EnuKovJavObjetJavaObject = 8,
    EnuKovJavObjetJavaShort = 9,
    EnuKovJavObjetJavaUShort = 10,
    EnuKovJavObjetJavaBigDecimal = 11,
    EnuKovJavObjetJavaBigInteger = 12,
    EnuKovJavObjetJavaBitSet = 13,
    EnuKovJavObjetJavaByteBuffer = 14,
    EnuKovJavObjetJavaCharBuffer = 15,
    EnuKovJavObjetJavaDataBufferByte = 16,
    EnuKovJavObjetJavaDataBufferDouble = 17,
    EnuKovJavObjetJavaDataBufferFloat = 18,
    EnuKovJavObjetJavaDataBufferInt = 19,
    EnuKovJavObjetJavaDataBufferShort = 20,
    EnuKovJavObjetJavaDataBufferUShort = 21,
    EnuKovJavObjetJavaDate = 22,
    EnuKovJavObjetJavaDoubleBuffer = 23,
    EnuKovJavObjetJavaFloatBuffer = 24,
    EnuKovJavObjetJavaIntBuffer = 25,
    EnuKovJavObjetJavaLongBuffer = 26,
    EnuKovJavObjetJavaShortBuffer = 27,
    EnuKovJavObjetJavaStringBuffer = 28,
    EnuKovJavObjetJavaArray = 29,
    EnuKovJavObjetJavaArrayList = 30,
    EnuKovJavObjetJavaLinkedList = 31,
    EnuKovJavObjetJavaVector = 32,
    EnuKovJavObjetJavaStack = 33,
};

// The runtime's data types, 32 bits.
enum EnuKovVmTypeDeDonnee : int32_t {
    EnuKovVmTypeDeDonneeInconnu = 0,
    EnuKovVmTypeDeDonneeBooleen = 1,
    EnuKovVmTypeDeDonneeEntier = 2,
    EnuKovVmTypeDeDonneeEntierLong = 3,
    EnuKovVmTypeDeDonneeReel = 4,
    EnuKovVmTypeDeDonneeBinaire = 5,
    EnuKovVmTypeDeDonneeChaine = 6,
    EnuKovVmTypeDeDonneeDate = 7,
    EnuKovVmTypeDeDonneeIndetermine = 8,
};
static_assert(sizeof(EnuKovJavObjetJava) == 4 && sizeof(EnuKovVmTypeDeDonnee) == 4, "32-bit enumerations");

// The runtime's date record: seven signed 32-bit fields carrying exactly what
// java.util.Date's component accessors give and its six-integer constructor
// takes (year counted from 1900, month from 0). `Jour` is the day of the month.
struct typkovvmdate {
    int32_t Jour;      // +0
    int32_t Mois;      // +4
    int32_t Annee;     // +8
    int32_t Heures;    // +12
    int32_t Minutes;   // +16
    int32_t Secondes;  // +20
    int32_t Reserve;   // +24, 0 when the bridge writes the record
};
static_assert(sizeof(typkovvmdate) == 28, "seven 32-bit fields");
static_assert(offsetof(typkovvmdate, Jour) == 0, "");
static_assert(offsetof(typkovvmdate, Mois) == 4, "");
static_assert(offsetof(typkovvmdate, Annee) == 8, "");
static_assert(offsetof(typkovvmdate, Heures) == 12, "");
static_assert(offsetof(typkovvmdate, Minutes) == 16, "");
static_assert(offsetof(typkovvmdate, Secondes) == 20, "");
static_assert(offsetof(typkovvmdate, Reserve) == 24, "");

struct typkovjavnatdescripteur;

extern "C" {
// The runtime's machine interface, stored by the start entry; 0 before it runs.
KOVJAVNAT_EXPORT extern typkovvtmmachineinterface_1_1_0* KovJavNatMachineInterfaceKovVtm;

// The module's start entry: keeps the machine interface and
// returns the function table.
KOVJAVNAT_EXPORT typkovjavnatdescripteur* KovJavNatDemarrerModule(typkovvtmmachineinterface_1_1_0* machine_interface);
}

// Java virtual machine life cycle and thread attachment.
KOVJAVNAT_EXPORT unsigned short KovJavNatInitialiser(void** java_vm, void** env,
                                                     typkovjavnattablemethodesrappel* callbacks, short verbose,
                                                     const char* library_path, const char* class_path);
KOVJAVNAT_EXPORT unsigned short KovJavNatGetCreateJavaVMs(void** java_vms, short length, short* count);
KOVJAVNAT_EXPORT long KovJavNatTerminer(void* java_vm);
KOVJAVNAT_EXPORT long KovJavNatAttachCurrentThread(void* java_vm, void** env);
KOVJAVNAT_EXPORT long KovJavNatDetachCurrentThread(void* java_vm);

// JNI environment operations. The first argument is the calling
// thread's JNIEnv; references, classes, field IDs and method IDs are untyped.
KOVJAVNAT_EXPORT void* KovJavNatAllocObject(void* env, void* klass);
KOVJAVNAT_EXPORT void* KovJavNatFindClass(void* env, const char* name);
KOVJAVNAT_EXPORT void* KovJavNatGetObjectClass(void* env, void* object);
KOVJAVNAT_EXPORT unsigned long KovJavNatIsInstanceOf(void* env, void* object, void* klass);
KOVJAVNAT_EXPORT unsigned long KovJavNatIsSameObject(void* env, void* a, void* b);
KOVJAVNAT_EXPORT void* KovJavNatNewGlobalRef(void* env, void* object);
KOVJAVNAT_EXPORT void KovJavNatDeleteGlobalRef(void* env, void* global);
KOVJAVNAT_EXPORT void* KovJavNatNewObject(void* env, void* klass, void* constructor, const typkovjavjvalue* arguments);
KOVJAVNAT_EXPORT long KovJavNatThrow(void* env, void* throwable);
KOVJAVNAT_EXPORT long KovJavNatThrowNew(void* env, void* klass, const char* message);
KOVJAVNAT_EXPORT void* KovJavNatExceptionOccurred(void* env);
KOVJAVNAT_EXPORT void KovJavNatExceptionDescribe(void* env);
KOVJAVNAT_EXPORT void KovJavNatExceptionClear(void* env);
KOVJAVNAT_EXPORT void KovJavNatFatalError(void* env, const char* message);
KOVJAVNAT_EXPORT void* KovJavNatGetFieldID(void* env, void* klass, const char* name, const char* signature);
KOVJAVNAT_EXPORT void* KovJavNatGetStaticFieldID(void* env, void* klass, const char* name, const char* signature);
KOVJAVNAT_EXPORT void* KovJavNatGetMethodID(void* env, void* klass, const char* name, const char* signature);
KOVJAVNAT_EXPORT void* KovJavNatGetStaticMethodID(void* env, void* klass, const char* name, const char* signature);

// Results at the runtime's widths: Boolean and Char widened with zeros, Byte
// and Short with their sign, Long whole, Float and Double unchanged.
KOVJAVNAT_EXPORT unsigned long KovJavNatCallBooleanMethod(void* env, void* object, void* method,
                                                          const typkovjavjvalue* arguments);
KOVJAVNAT_EXPORT long KovJavNatCallByteMethod(void* env, void* object, void* method, const typkovjavjvalue* arguments);
KOVJAVNAT_EXPORT unsigned long KovJavNatCallCharMethod(void* env, void* object, void* method,
                                                       const typkovjavjvalue* arguments);
KOVJAVNAT_EXPORT double KovJavNatCallDoubleMethod(void* env, void* object, void* method,
                                                  const typkovjavjvalue* arguments);
KOVJAVNAT_EXPORT float KovJavNatCallFloatMethod(void* env, void* object, void* method,
                                                const typkovjavjvalue* arguments);
KOVJAVNAT_EXPORT long KovJavNatCallIntMethod(void* env, void* object, void* method, const typkovjavjvalue* arguments);
KOVJAVNAT_EXPORT long long KovJavNatCallLongMethod(void* env, void* object, void* method,
                                                   const typkovjavjvalue* arguments);
KOVJAVNAT_EXPORT void* KovJavNatCallObjectMethod(void* env, void* object, void* method,
                                                 const typkovjavjvalue* arguments);
KOVJAVNAT_EXPORT long KovJavNatCallShortMethod(void* env, void* object, void* method, const typkovjavjvalue* arguments);
KOVJAVNAT_EXPORT void KovJavNatCallVoidMethod(void* env, void* object, void* method, const typkovjavjvalue* arguments);

KOVJAVNAT_EXPORT unsigned long KovJavNatCallStaticBooleanMethod(void* env, void* klass, void* method,
                                                                const typkovjavjvalue* arguments);
KOVJAVNAT_EXPORT long KovJavNatCallStaticByteMethod(void* env, void* klass, void* method,
                                                    const typkovjavjvalue* arguments);
KOVJAVNAT_EXPORT unsigned long KovJavNatCallStaticCharMethod(void* env, void* klass, void* method,
                                                             const typkovjavjvalue* arguments);
KOVJAVNAT_EXPORT double KovJavNatCallStaticDoubleMethod(void* env, void* klass, void* method,
                                                        const typkovjavjvalue* arguments);
KOVJAVNAT_EXPORT float KovJavNatCallStaticFloatMethod(void* env, void* klass, void* method,
                                                      const typkovjavjvalue* arguments);
KOVJAVNAT_EXPORT long KovJavNatCallStaticIntMethod(void* env, void* klass, void* method,
                                                   const typkovjavjvalue* arguments);
KOVJAVNAT_EXPORT long long KovJavNatCallStaticLongMethod(void* env, void* klass, void* method,
                                                         const typkovjavjvalue* arguments);
KOVJAVNAT_EXPORT void* KovJavNatCallStaticObjectMethod(void* env, void* klass, void* method,
                                                       const typkovjavjvalue* arguments);
KOVJAVNAT_EXPORT long KovJavNatCallStaticShortMethod(void* env, void* klass, void* method,
                                                     const typkovjavjvalue* arguments);
KOVJAVNAT_EXPORT void KovJavNatCallStaticVoidMethod(void* env, void* klass, void* method,
                                                    const typkovjavjvalue* arguments);

KOVJAVNAT_EXPORT unsigned long KovJavNatGetBooleanField(void* env, void* object, void* field);
KOVJAVNAT_EXPORT long KovJavNatGetByteField(void* env, void* object, void* field);
KOVJAVNAT_EXPORT unsigned long KovJavNatGetCharField(void* env, void* object, void* field);
KOVJAVNAT_EXPORT double KovJavNatGetDoubleField(void* env, void* object, void* field);
KOVJAVNAT_EXPORT float KovJavNatGetFloatField(void* env, void* object, void* field);
KOVJAVNAT_EXPORT long KovJavNatGetIntField(void* env, void* object, void* field);
KOVJAVNAT_EXPORT long long KovJavNatGetLongField(void* env, void* object, void* field);
KOVJAVNAT_EXPORT void* KovJavNatGetObjectField(void* env, void* object, void* field);
KOVJAVNAT_EXPORT long KovJavNatGetShortField(void* env, void* object, void* field);

KOVJAVNAT_EXPORT unsigned long KovJavNatGetStaticBooleanField(void* env, void* klass, void* field);
KOVJAVNAT_EXPORT long KovJavNatGetStaticByteField(void* env, void* klass, void* field);
KOVJAVNAT_EXPORT unsigned long KovJavNatGetStaticCharField(void* env, void* klass, void* field);
KOVJAVNAT_EXPORT double KovJavNatGetStaticDoubleField(void* env, void* klass, void* field);
KOVJAVNAT_EXPORT float KovJavNatGetStaticFloatField(void* env, void* klass, void* field);
KOVJAVNAT_EXPORT long KovJavNatGetStaticIntField(void* env, void* klass, void* field);
KOVJAVNAT_EXPORT long long KovJavNatGetStaticLongField(void* env, void* klass, void* field);
KOVJAVNAT_EXPORT void* KovJavNatGetStaticObjectField(void* env, void* klass, void* field);
KOVJAVNAT_EXPORT long KovJavNatGetStaticShortField(void* env, void* klass, void* field);

// Setter arguments: Boolean unsigned 8 bits, Byte signed 8 bits, Char unsigned
// 16 bits, Short signed 16 bits, Int 32 bits, Long 64 bits.
KOVJAVNAT_EXPORT void KovJavNatSetBooleanField(void* env, void* object, void* field, unsigned char value);
KOVJAVNAT_EXPORT void KovJavNatSetByteField(void* env, void* object, void* field, signed char value);
KOVJAVNAT_EXPORT void KovJavNatSetCharField(void* env, void* object, void* field, unsigned short value);
KOVJAVNAT_EXPORT void KovJavNatSetDoubleField(void* env, void* object, void* field, double value);
KOVJAVNAT_EXPORT void KovJavNatSetFloatField(void* env, void* object, void* field, float value);
KOVJAVNAT_EXPORT void KovJavNatSetIntField(void* env, void* object, void* field, long value);
KOVJAVNAT_EXPORT void KovJavNatSetLongField(void* env, void* object, void* field, long long value);
KOVJAVNAT_EXPORT void KovJavNatSetObjectField(void* env, void* object, void* field, void* value);
KOVJAVNAT_EXPORT void KovJavNatSetShortField(void* env, void* object, void* field, short value);

KOVJAVNAT_EXPORT void KovJavNatSetStaticBooleanField(void* env, void* klass, void* field, unsigned char value);
KOVJAVNAT_EXPORT void KovJavNatSetStaticByteField(void* env, void* klass, void* field, signed char value);
KOVJAVNAT_EXPORT void KovJavNatSetStaticCharField(void* env, void* klass, void* field, unsigned short value);
KOVJAVNAT_EXPORT void KovJavNatSetStaticDoubleField(void* env, void* klass, void* field, double value);
KOVJAVNAT_EXPORT void KovJavNatSetStaticFloatField(void* env, void* klass, void* field, float value);
KOVJAVNAT_EXPORT void KovJavNatSetStaticIntField(void* env, void* klass, void* field, long value);
KOVJAVNAT_EXPORT void KovJavNatSetStaticLongField(void* env, void* klass, void* field, long long value);
KOVJAVNAT_EXPORT void KovJavNatSetStaticObjectField(void* env, void* klass, void* field, void* value);
KOVJAVNAT_EXPORT void KovJavNatSetStaticShortField(void* env, void* klass, void* field, short value);

// Strings and arrays. A copy flag is one byte; a release mode is 16 bits.
KOVJAVNAT_EXPORT void* KovJavNatNewString(void* env, const unsigned short* units, long count);
KOVJAVNAT_EXPORT long KovJavNatGetStringLength(void* env, void* string);
KOVJAVNAT_EXPORT const unsigned short* KovJavNatGetStringChars(void* env, void* string, unsigned char* is_copy);
KOVJAVNAT_EXPORT void KovJavNatReleaseStringChars(void* env, void* string, const unsigned short* units);
KOVJAVNAT_EXPORT long KovJavNatGetArrayLength(void* env, void* array);
KOVJAVNAT_EXPORT void* KovJavNatNewByteArray(void* env, long length);
KOVJAVNAT_EXPORT void* KovJavNatNewCharArray(void* env, long length);
KOVJAVNAT_EXPORT void* KovJavNatNewObjectArray(void* env, long length, void* element_class, void* initial);
KOVJAVNAT_EXPORT void* KovJavNatGetObjectArrayElement(void* env, void* array, long index);
KOVJAVNAT_EXPORT void KovJavNatSetObjectArrayElement(void* env, void* array, long index, void* element);
KOVJAVNAT_EXPORT signed char* KovJavNatGetByteArrayElements(void* env, void* array, unsigned char* is_copy);
KOVJAVNAT_EXPORT unsigned short* KovJavNatGetCharArrayElements(void* env, void* array, unsigned char* is_copy);
KOVJAVNAT_EXPORT void KovJavNatReleaseByteArrayElements(void* env, void* array, signed char* elements, short mode);
KOVJAVNAT_EXPORT void KovJavNatReleaseCharArrayElements(void* env, void* array, unsigned short* elements, short mode);
KOVJAVNAT_EXPORT void KovJavNatSetByteArrayRegion(void* env, void* array, long start, long count,
                                                  const signed char* elements);
KOVJAVNAT_EXPORT void KovJavNatSetCharArrayRegion(void* env, void* array, long start, long count,
                                                  const unsigned short* elements);

// Conversions between runtime values and Java objects. Each returns a 16-bit
// truth value and refuses, with 0, a null object or output, a null index path
// where the path is read (depth 1 or more), and, where it calls Java, a null
// environment or a Java exception pending on entry (the primitive kinds make
// no Java call and need neither). A Java exception raised during a
// conversion stops it with 0 and is left pending for the caller. What it delivers is a local reference of the caller's frame, and
// nothing else is left behind: each deletes the local references it made,
// holding at most eight of the caller's frame at once besides what it
// delivers (past that, and in its loops, it works in a local frame of its
// own).
//
// An index path is an array of 32-bit indexes; the depth (16 bits) counts the
// indexes still to follow: 0 concerns the object itself, d > 0 the element
// selected by the first index, d levels down.
KOVJAVNAT_EXPORT unsigned short KovJavNatConstruireObjetJava(void* env, EnuKovJavObjetJava kind, void* out);
KOVJAVNAT_EXPORT unsigned short KovJavNatAllouerUnTableau(void* env, EnuKovJavObjetJava kind, void** out, long* sizes,
                                                          short levels, long lower_bound, long upper_bound,
                                                          EnuKovVmTypeDeDonnee element_type);
KOVJAVNAT_EXPORT unsigned short KovJavNatEstUnTableau(void* env, EnuKovJavObjetJava kind, void* object, long* path,
                                                      short depth, short* out16, long* lower_bound, long* upper_bound,
                                                      EnuKovJavObjetJava* element_kind,
                                                      EnuKovVmTypeDeDonnee* element_type);
KOVJAVNAT_EXPORT unsigned short KovJavNatLireObjetJava(void* env, EnuKovJavObjetJava kind, void* object, long* path,
                                                       short depth, EnuKovVmTypeDeDonnee* type, void* out);
KOVJAVNAT_EXPORT unsigned short KovJavNatEcrireObjetJava(void* env, EnuKovVmTypeDeDonnee type, void* value,
                                                         EnuKovJavObjetJava kind, void* target, long* path,
                                                         short depth);

// The classifier: the kind of a Java object, found from its class (0 when it
// is none of the known kinds). Used by the shape query; not in the function
// table.
KOVJAVNAT_EXPORT EnuKovJavObjetJava KovJavNatDeterminerObjetJava(void* env, void* object);

// The function table, in the runtime's order (index, operation). The
// runtime reads it by index: word i at byte offset 4 x i.
#define KOVJAVNAT_TABLE(X)                   \
    X(0, KovJavNatAllouerUnTableau)          \
    X(1, KovJavNatAllocObject)               \
    X(2, KovJavNatAttachCurrentThread)       \
    X(3, KovJavNatCallBooleanMethod)         \
    X(4, KovJavNatCallByteMethod)            \
    X(5, KovJavNatCallCharMethod)            \
    X(6, KovJavNatCallDoubleMethod)          \
    X(7, KovJavNatCallFloatMethod)           \
    X(8, KovJavNatCallIntMethod)             \
    X(9, KovJavNatCallLongMethod)            \
    X(10, KovJavNatCallObjectMethod)         \
    X(11, KovJavNatCallShortMethod)          \
    X(12, KovJavNatCallStaticBooleanMethod)  \
    X(13, KovJavNatCallStaticByteMethod)     \
    X(14, KovJavNatCallStaticCharMethod)     \
    X(15, KovJavNatCallStaticDoubleMethod)   \
    X(16, KovJavNatCallStaticFloatMethod)    \
    X(17, KovJavNatCallStaticIntMethod)      \
    X(18, KovJavNatCallStaticLongMethod)     \
    X(19, KovJavNatCallStaticObjectMethod)   \
    X(20, KovJavNatCallStaticShortMethod)    \
    X(21, KovJavNatCallStaticVoidMethod)     \
    X(22, KovJavNatCallVoidMethod)           \
    X(23, KovJavNatConstruireObjetJava)      \
    X(24, KovJavNatDeleteGlobalRef)          \
    X(25, KovJavNatDetachCurrentThread)      \
    X(26, KovJavNatEcrireObjetJava)          \
    X(27, KovJavNatEstUnTableau)             \
    X(28, KovJavNatExceptionClear)           \
    X(29, KovJavNatExceptionDescribe)        \
    X(30, KovJavNatExceptionOccurred)        \
    X(31, KovJavNatFatalError)               \
    X(32, KovJavNatFindClass)                \
    X(33, KovJavNatGetArrayLength)           \
    X(34, KovJavNatGetBooleanField)          \
    X(35, KovJavNatGetByteArrayElements)     \
    X(36, KovJavNatGetByteField)             \
    X(37, KovJavNatGetCharArrayElements)     \
    X(38, KovJavNatGetCharField)             \
    X(39, KovJavNatGetCreateJavaVMs)         \
    X(40, KovJavNatGetDoubleField)           \
    X(41, KovJavNatGetFieldID)               \
    X(42, KovJavNatGetFloatField)            \
    X(43, KovJavNatGetIntField)              \
    X(44, KovJavNatGetLongField)             \
    X(45, KovJavNatGetMethodID)              \
    X(46, KovJavNatGetObjectArrayElement)    \
    X(47, KovJavNatGetObjectClass)           \
    X(48, KovJavNatGetObjectField)           \
    X(49, KovJavNatGetShortField)            \
    X(50, KovJavNatGetStaticBooleanField)    \
    X(51, KovJavNatGetStaticByteField)       \
    X(52, KovJavNatGetStaticCharField)       \
    X(53, KovJavNatGetStaticDoubleField)     \
    X(54, KovJavNatGetStaticFieldID)         \
    X(55, KovJavNatGetStaticFloatField)      \
    X(56, KovJavNatGetStaticIntField)        \
    X(57, KovJavNatGetStaticLongField)       \
    X(58, KovJavNatGetStaticMethodID)        \
    X(59, KovJavNatGetStaticObjectField)     \
    X(60, KovJavNatGetStaticShortField)      \
    X(61, KovJavNatGetStringChars)           \
    X(62, KovJavNatGetStringLength)          \
    X(63, KovJavNatIsInstanceOf)             \
    X(64, KovJavNatInitialiser)              \
    X(65, KovJavNatIsSameObject)             \
    X(66, KovJavNatLireObjetJava)            \
    X(67, KovJavNatNewByteArray)             \
    X(68, KovJavNatNewCharArray)             \
    X(69, KovJavNatNewGlobalRef)             \
    X(70, KovJavNatNewObject)                \
    X(71, KovJavNatNewObjectArray)           \
    X(72, KovJavNatNewString)                \
    X(73, KovJavNatReleaseByteArrayElements) \
    X(74, KovJavNatReleaseCharArrayElements) \
    X(75, KovJavNatReleaseStringChars)       \
    X(76, KovJavNatSetBooleanField)          \
    X(77, KovJavNatSetByteArrayRegion)       \
    X(78, KovJavNatSetByteField)             \
    X(79, KovJavNatSetCharArrayRegion)       \
    X(80, KovJavNatSetCharField)             \
    X(81, KovJavNatSetDoubleField)           \
    X(82, KovJavNatSetFloatField)            \
    X(83, KovJavNatSetIntField)              \
    X(84, KovJavNatSetLongField)             \
    X(85, KovJavNatSetObjectArrayElement)    \
    X(86, KovJavNatSetObjectField)           \
    X(87, KovJavNatSetShortField)            \
    X(88, KovJavNatSetStaticBooleanField)    \
    X(89, KovJavNatSetStaticByteField)       \
    X(90, KovJavNatSetStaticCharField)       \
    X(91, KovJavNatSetStaticDoubleField)     \
    X(92, KovJavNatSetStaticFloatField)      \
    X(93, KovJavNatSetStaticIntField)        \
    X(94, KovJavNatSetStaticLongField)       \
    X(95, KovJavNatSetStaticObjectField)     \
    X(96, KovJavNatSetStaticShortField)      \
    X(97, KovJavNatTerminer)                 \
    X(98, KovJavNatThrow)                    \
    X(99, KovJavNatThrowNew)

// The table itself: one typed function pointer per word, named after its
// operation.
struct typkovjavnatdescripteur {
#define KOVJAVNAT_TABLE_FIELD(index, name) decltype(&::name) name;
    KOVJAVNAT_TABLE(KOVJAVNAT_TABLE_FIELD)
#undef KOVJAVNAT_TABLE_FIELD
};
static_assert(sizeof(typkovjavnatdescripteur) == 400, "100 words");
#define KOVJAVNAT_TABLE_OFFSET(index, name) \
    static_assert(offsetof(typkovjavnatdescripteur, name) == 4 * (index), #name " stands at word " #index);
KOVJAVNAT_TABLE(KOVJAVNAT_TABLE_OFFSET)
#undef KOVJAVNAT_TABLE_OFFSET

#endif
