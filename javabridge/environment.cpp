// The 90 JNI environment operations: each forwards to the JNI
// function of its name on the caller's environment and hands the result back
// at the runtime's width. Method calls and constructions use the variants that
// take an argument array.
#include "javabridge/jni_layer.h"
#include "javabridge/kovjavnat.h"

using namespace kovjavnat::jni;

// Classes, objects, references.

void* KovJavNatAllocObject(void* env, void* c) {
    // Creates an instance of the class without running any constructor. With a null environment,
    // forward gives back a null jobject, which reaches the runtime as a null pointer.
    return forward(env, [&](JNIEnv* e) { return e->AllocObject(klass(c)); });
}

void* KovJavNatFindClass(void* env, const char* name) {
    // The name goes to JNI unchanged. The class comes back as a local reference, or null if it is
    // not found or the environment is null.
    return forward(env, [&](JNIEnv* e) { return e->FindClass(name); });
}

void* KovJavNatGetObjectClass(void* env, void* o) {
    return forward(env, [&](JNIEnv* e) { return e->GetObjectClass(object(o)); });
}

unsigned long KovJavNatIsInstanceOf(void* env, void* o, void* c) {
    // The jboolean is widened with zeros, so the runtime sees 1 or 0. A null environment also
    // yields 0, the same as a false answer.
    return forward(env, [&](JNIEnv* e) { return static_cast<unsigned long>(e->IsInstanceOf(object(o), klass(c))); });
}

unsigned long KovJavNatIsSameObject(void* env, void* a, void* b) {
    return forward(env, [&](JNIEnv* e) { return static_cast<unsigned long>(e->IsSameObject(object(a), object(b))); });
}

void* KovJavNatNewGlobalRef(void* env, void* o) {
    // Unlike the local references the other operations return, this reference lasts until it is
    // passed to KovJavNatDeleteGlobalRef.
    return forward(env, [&](JNIEnv* e) { return e->NewGlobalRef(object(o)); });
}

void KovJavNatDeleteGlobalRef(void* env, void* global) {
    // Void operations go through the void branch of forward, so a null environment makes this a
    // plain return.
    forward(env, [&](JNIEnv* e) { e->DeleteGlobalRef(object(global)); });
}

void* KovJavNatNewObject(void* env, void* c, void* constructor, const typkovjavjvalue* a) {
    // The runtime's argument array is reinterpreted as jvalue[] with one 8-byte slot per
    // constructor parameter, in order; the static_asserts in the JNI layer keep the two layouts
    // identical.
    return forward(env, [&](JNIEnv* e) { return e->NewObjectA(klass(c), method(constructor), arguments(a)); });
}

// Exceptions.

long KovJavNatThrow(void* env, void* t) {
    // JNI's jint status is widened to 32-bit long without change; 0 means the throwable is now
    // pending. A null environment also gives 0, and nothing is thrown.
    return forward(env, [&](JNIEnv* e) { return static_cast<long>(e->Throw(throwable(t))); });
}

long KovJavNatThrowNew(void* env, void* c, const char* message) {
    return forward(env, [&](JNIEnv* e) { return static_cast<long>(e->ThrowNew(klass(c), message)); });
}

void* KovJavNatExceptionOccurred(void* env) {
    // Returns a local reference to the pending throwable, or null when none is pending, leaving it
    // pending; only KovJavNatExceptionClear removes it.
    return forward(env, [&](JNIEnv* e) { return e->ExceptionOccurred(); });
}

void KovJavNatExceptionDescribe(void* env) {
    forward(env, [&](JNIEnv* e) { e->ExceptionDescribe(); });
}

void KovJavNatExceptionClear(void* env) {
    forward(env, [&](JNIEnv* e) { e->ExceptionClear(); });
}

void KovJavNatFatalError(void* env, const char* message) {
    // The JNI call does not return to the caller, but with a null environment the call is skipped
    // and this returns normally.
    forward(env, [&](JNIEnv* e) { e->FatalError(message); });
}

// Field and method IDs.

void* KovJavNatGetFieldID(void* env, void* c, const char* name, const char* signature) {
    // The jfieldID pointer becomes an untyped word for the runtime. It is null when no field of
    // that name and signature exists, or when the environment is null.
    return forward(env, [&](JNIEnv* e) { return e->GetFieldID(klass(c), name, signature); });
}

void* KovJavNatGetStaticFieldID(void* env, void* c, const char* name, const char* signature) {
    return forward(env, [&](JNIEnv* e) { return e->GetStaticFieldID(klass(c), name, signature); });
}

void* KovJavNatGetMethodID(void* env, void* c, const char* name, const char* signature) {
    // The ID is tied to the class and is used later with KovJavNatCallXxxMethod or
    // KovJavNatNewObject; constructors are looked up under the name "<init>".
    return forward(env, [&](JNIEnv* e) { return e->GetMethodID(klass(c), name, signature); });
}

void* KovJavNatGetStaticMethodID(void* env, void* c, const char* name, const char* signature) {
    return forward(env, [&](JNIEnv* e) { return e->GetStaticMethodID(klass(c), name, signature); });
}

// Calls, field reads and field writes, one family per value type.
// The table of value types: the type's name in the JNI functions, the type of a
// setter's argument and the type of a result. A result is converted from the
// JNI type to the result type, which widens a jboolean or jchar with zeros and
// a jbyte or jshort with its sign; a setter's argument narrows back losslessly.
#define KOVJAVNAT_VALUE_TYPES(X)             \
    X(Boolean, unsigned char, unsigned long) \
    X(Byte, signed char, long)               \
    X(Char, unsigned short, unsigned long)   \
    X(Double, double, double)                \
    X(Float, float, float)                   \
    X(Int, long, long)                       \
    X(Long, long long, long long)            \
    X(Object, void*, void*)                  \
    X(Short, short, long)

// The JNI type of each value type, for the setters.
namespace {
using JniBoolean = jboolean;
using JniByte = jbyte;
using JniChar = jchar;
using JniDouble = jdouble;
using JniFloat = jfloat;
using JniInt = jint;
using JniLong = jlong;
using JniObject = jobject;
using JniShort = jshort;
}  // namespace

// Each expansion defines six exported functions for one value type. Results go through
// static_cast<Result>, so a jbyte of -1 comes out as long -1 and a jchar of 0xFFFF as 65535.
// Setters cast the runtime value back to the JNI type through the JniXxx aliases above.
#define KOVJAVNAT_DEFINE_FAMILY(Type, Argument, Result)                                                                \
    Result KovJavNatCall##Type##Method(void* env, void* o, void* m, const typkovjavjvalue* a) {                        \
        return forward(env, [&](JNIEnv* e) {                                                                           \
            return static_cast<Result>(e->Call##Type##MethodA(object(o), method(m), arguments(a)));                    \
        });                                                                                                            \
    }                                                                                                                  \
    Result KovJavNatCallStatic##Type##Method(void* env, void* c, void* m, const typkovjavjvalue* a) {                  \
        return forward(env, [&](JNIEnv* e) {                                                                           \
            return static_cast<Result>(e->CallStatic##Type##MethodA(klass(c), method(m), arguments(a)));               \
        });                                                                                                            \
    }                                                                                                                  \
    Result KovJavNatGet##Type##Field(void* env, void* o, void* f) {                                                    \
        return forward(env, [&](JNIEnv* e) { return static_cast<Result>(e->Get##Type##Field(object(o), field(f))); }); \
    }                                                                                                                  \
    Result KovJavNatGetStatic##Type##Field(void* env, void* c, void* f) {                                              \
        return forward(env,                                                                                            \
                       [&](JNIEnv* e) { return static_cast<Result>(e->GetStatic##Type##Field(klass(c), field(f))); }); \
    }                                                                                                                  \
    void KovJavNatSet##Type##Field(void* env, void* o, void* f, Argument value) {                                      \
        forward(env, [&](JNIEnv* e) { e->Set##Type##Field(object(o), field(f), static_cast<Jni##Type>(value)); });     \
    }                                                                                                                  \
    void KovJavNatSetStatic##Type##Field(void* env, void* c, void* f, Argument value) {                                \
        forward(env,                                                                                                   \
                [&](JNIEnv* e) { e->SetStatic##Type##Field(klass(c), field(f), static_cast<Jni##Type>(value)); });     \
    }

// The nine rows of the value-type table produce fifty-four functions, each with the exact
// signature declared in kovjavnat.h.
KOVJAVNAT_VALUE_TYPES(KOVJAVNAT_DEFINE_FAMILY)
#undef KOVJAVNAT_DEFINE_FAMILY

void KovJavNatCallVoidMethod(void* env, void* o, void* m, const typkovjavjvalue* a) {
    // Void methods fall outside the family macro because there is no void field and no result to
    // cast.
    forward(env, [&](JNIEnv* e) { e->CallVoidMethodA(object(o), method(m), arguments(a)); });
}

void KovJavNatCallStaticVoidMethod(void* env, void* c, void* m, const typkovjavjvalue* a) {
    forward(env, [&](JNIEnv* e) { e->CallStaticVoidMethodA(klass(c), method(m), arguments(a)); });
}

// Strings.

void* KovJavNatNewString(void* env, const unsigned short* units, long count) {
    // The count is in UTF-16 code units, not bytes, and goes to JNI as a 32-bit jsize.
    return forward(env, [&](JNIEnv* e) { return e->NewString(units, count); });
}

long KovJavNatGetStringLength(void* env, void* s) {
    return forward(env, [&](JNIEnv* e) { return static_cast<long>(e->GetStringLength(string(s))); });
}

const unsigned short* KovJavNatGetStringChars(void* env, void* s, unsigned char* is_copy) {
    // A null is_copy is refused before any Java call and gives a null result. Otherwise the flag
    // ends up as 1 when JNI handed out a copy.
    return with_copy_flag(env, is_copy, [&](JNIEnv* e, jboolean* flag) { return e->GetStringChars(string(s), flag); });
}

void KovJavNatReleaseStringChars(void* env, void* s, const unsigned short* units) {
    // The units must be the pointer returned by KovJavNatGetStringChars for this same string.
    // Without this release the buffer stays held by the JVM.
    forward(env, [&](JNIEnv* e) { e->ReleaseStringChars(string(s), units); });
}

// Arrays.

long KovJavNatGetArrayLength(void* env, void* a) {
    return forward(env, [&](JNIEnv* e) { return static_cast<long>(e->GetArrayLength(array(a))); });
}

void* KovJavNatNewByteArray(void* env, long length) {
    // The 32-bit length is passed to JNI as jsize. A negative length makes JNI raise an exception
    // and return null.
    return forward(env, [&](JNIEnv* e) { return e->NewByteArray(length); });
}

void* KovJavNatNewCharArray(void* env, long length) {
    return forward(env, [&](JNIEnv* e) { return e->NewCharArray(length); });
}

void* KovJavNatNewObjectArray(void* env, long length, void* element_class, void* initial) {
    // Every element starts as the same initial reference, and initial may be null. The element
    // class decides which objects KovJavNatSetObjectArrayElement may store.
    return forward(env, [&](JNIEnv* e) { return e->NewObjectArray(length, klass(element_class), object(initial)); });
}

void* KovJavNatGetObjectArrayElement(void* env, void* a, long index) {
    // An index outside the array leaves an ArrayIndexOutOfBoundsException pending and gives a null
    // result.
    return forward(env, [&](JNIEnv* e) { return e->GetObjectArrayElement(object_array(a), index); });
}

void KovJavNatSetObjectArrayElement(void* env, void* a, long index, void* element) {
    forward(env, [&](JNIEnv* e) { e->SetObjectArrayElement(object_array(a), index, object(element)); });
}

signed char* KovJavNatGetByteArrayElements(void* env, void* a, unsigned char* is_copy) {
    // signed char* is the same type as jbyte*, so JNI's pointer is returned without a cast.
    return with_copy_flag(env, is_copy,
                          [&](JNIEnv* e, jboolean* flag) { return e->GetByteArrayElements(byte_array(a), flag); });
}

unsigned short* KovJavNatGetCharArrayElements(void* env, void* a, unsigned char* is_copy) {
    return with_copy_flag(env, is_copy,
                          [&](JNIEnv* e, jboolean* flag) { return e->GetCharArrayElements(char_array(a), flag); });
}

// The 16-bit mode widens with its sign: 0 copy back and free, 1 copy back, 2 free.
void KovJavNatReleaseByteArrayElements(void* env, void* a, signed char* elements, short mode) {
    // Elements must be the pointer KovJavNatGetByteArrayElements gave out for this same array; a
    // short of 2 becomes jint 2.
    forward(env, [&](JNIEnv* e) { e->ReleaseByteArrayElements(byte_array(a), elements, static_cast<jint>(mode)); });
}

void KovJavNatReleaseCharArrayElements(void* env, void* a, unsigned short* elements, short mode) {
    forward(env, [&](JNIEnv* e) { e->ReleaseCharArrayElements(char_array(a), elements, static_cast<jint>(mode)); });
}

void KovJavNatSetByteArrayRegion(void* env, void* a, long start, long count, const signed char* elements) {
    // Copies count bytes into positions start to start+count-1. If that range is outside the
    // array, an exception is left pending and nothing is written.
    forward(env, [&](JNIEnv* e) { e->SetByteArrayRegion(byte_array(a), start, count, elements); });
}

void KovJavNatSetCharArrayRegion(void* env, void* a, long start, long count, const unsigned short* elements) {
    // The same copy as the byte version, but with count UTF-16 code units into a char array.
    forward(env, [&](JNIEnv* e) { e->SetCharArrayRegion(char_array(a), start, count, elements); });
}
