// The Java bridge beside hand-written JNI, in one JVM: elements of a
// 10,000-element int[], ArrayList<Integer> and IntBuffer read and written
// (one element per call, from the first to the last and round again), and a
// Date and a BigDecimal read and written whole. Each is measured three ways:
// - bridge: KovJavNatLireObjetJava or KovJavNatEcrireObjetJava;
// - jni: hand-written JNI making the class lookups, method lookups and calls
//   each conversion is built on, in the same order (classes found by name and
//   methods looked up at each call, nothing cached, a pending exception asked
//   for after each call), releasing its local references as it goes, and
//   refusing an object of another kind than it was told, as the bridge must;
//   what the bridge does besides (the exception check on entry, the element's
//   own class test, its own steps) shows in the ratio;
// - jni cached: the same calls with the classes and method IDs looked up
//   once (reported, not a goal: the bridge looks classes up at each call by
//   design).
// The three ways of one conversion are timed inside one benchmark, in
// alternating blocks (alternating_blocks.h: bridge, jni, jni cached, then
// jni cached, jni, bridge, ...), each block preceded by untimed calls of the
// same way, so that the machine's load, the JVM's collections and its
// background threads fall on all three alike; each block lasts about 4 ms on
// any machine. Its counters give each way's time per call and the bridge's
// ratio to either JNI.
//
// As in the bridge's tests, the JVM is made on a thread started for it and
// runs interpreted only (-Xint): under user-mode emulation a JVM's signals
// otherwise come back on the wrong thread. Both sides run on that JVM alike.
#include <benchmark/benchmark.h>
#include <jni.h>
#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "alternating_blocks.h"
#include "bench_options.h"
#include "javabridge/kovjavnat.h"
#include "standin/machine_interface/machine_interface.h"

namespace {

constexpr jint kElements = 10000;

JNIEnv* env = nullptr;

// Global references to the objects the benchmarks work on.
struct Objects {
    jobject int_array = nullptr;
    jobject array_list = nullptr;
    jobject int_buffer = nullptr;
    jobject date = nullptr;
    jobject big_decimal = nullptr;
} objects;

jvalue int_value(jint i) {
    jvalue v;
    v.i = i;
    return v;
}
jvalue object_value(jobject o) {
    jvalue v;
    v.l = o;
    return v;
}

// After a failed call: shows and clears the exception Java left pending, if
// any.
void show_pending_exception() {
    if (!env->ExceptionCheck()) return;
    env->ExceptionDescribe();
    env->ExceptionClear();
}

jobject global(jobject local) {
    jobject kept = env->NewGlobalRef(local);
    env->DeleteLocalRef(local);
    return kept;
}

jclass global_class(const char* name) { return static_cast<jclass>(global(env->FindClass(name))); }

bool make_objects() {
    jintArray array = env->NewIntArray(kElements);
    std::vector<jint> values(kElements);
    for (jint i = 0; i < kElements; ++i) values[i] = i;
    env->SetIntArrayRegion(array, 0, kElements, values.data());
    objects.int_array = global(array);

    jclass list_class = env->FindClass("java/util/ArrayList");
    jobject list = env->NewObject(list_class, env->GetMethodID(list_class, "<init>", "(I)V"), kElements);
    jmethodID add_element = env->GetMethodID(list_class, "add", "(Ljava/lang/Object;)Z");
    jclass integer = env->FindClass("java/lang/Integer");
    jmethodID value_of = env->GetStaticMethodID(integer, "valueOf", "(I)Ljava/lang/Integer;");
    for (jint i = 0; i < kElements && !env->ExceptionCheck(); ++i) {
        jobject element = env->CallStaticObjectMethod(integer, value_of, i);
        env->CallBooleanMethod(list, add_element, element);
        env->DeleteLocalRef(element);
    }
    objects.array_list = global(list);

    jclass buffer = env->FindClass("java/nio/IntBuffer");
    jmethodID wrap = env->GetStaticMethodID(buffer, "wrap", "([I)Ljava/nio/IntBuffer;");
    objects.int_buffer = global(env->CallStaticObjectMethod(buffer, wrap, objects.int_array));

    jclass date = env->FindClass("java/util/Date");
    objects.date = global(env->NewObject(date, env->GetMethodID(date, "<init>", "(IIIIII)V"), 100, 0, 15, 12, 30, 0));
    jclass decimal = env->FindClass("java/math/BigDecimal");
    objects.big_decimal = global(env->NewObject(decimal, env->GetMethodID(decimal, "<init>", "(D)V"), 12.5));
    for (jobject local : {static_cast<jobject>(list_class), static_cast<jobject>(integer),
                          static_cast<jobject>(buffer), static_cast<jobject>(date), static_cast<jobject>(decimal)})
        env->DeleteLocalRef(local);
    if (env->ExceptionCheck()) {
        env->ExceptionDescribe();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- the bridge

// Reads element i as a 32-bit integer (type 3) through the bridge.
jint bridge_read_element(EnuKovJavObjetJava kind, jobject container, jint i) {
    long path[1] = {i};
    EnuKovVmTypeDeDonnee type = EnuKovVmTypeDeDonneeEntierLong;
    int32_t value = 0;
    if (KovJavNatLireObjetJava(env, kind, container, path, 1, &type, &value) != 1) return -1;
    return value;
}

bool bridge_write_element(EnuKovJavObjetJava kind, jobject container, jint i, int32_t value) {
    long path[1] = {i};
    return KovJavNatEcrireObjetJava(env, EnuKovVmTypeDeDonneeEntierLong, &value, kind, &container, path, 1) == 1;
}

// ---------------------------------------------------------------- hand-written JNI

// The class looked up by name, as the bridge does at each call.
class Found {
public:
    explicit Found(const char* name) : klass_(env->FindClass(name)) {}
    ~Found() { env->DeleteLocalRef(klass_); }
    operator jclass() const { return klass_; }

private:
    jclass klass_;
};

// Like the bridge, each conversion first makes sure that the object it was
// handed is of the kind it was told (an int array, an ArrayList, an
// IntBuffer, a Date, a BigDecimal) and refuses it otherwise.
jint jni_read_int_array(jint i) {
    if (!env->IsInstanceOf(objects.int_array, Found("[I"))) return -1;
    Found array_class("java/lang/reflect/Array");
    jmethodID get_int = env->GetStaticMethodID(array_class, "getInt", "(Ljava/lang/Object;I)I");
    const jvalue arguments[] = {object_value(objects.int_array), int_value(i)};
    const jint value = env->CallStaticIntMethodA(array_class, get_int, arguments);
    return env->ExceptionCheck() ? -1 : value;
}

bool jni_write_int_array(jint i, jint value) {
    if (!env->IsInstanceOf(objects.int_array, Found("[I"))) return false;
    Found array_class("java/lang/reflect/Array");
    jmethodID length = env->GetStaticMethodID(array_class, "getLength", "(Ljava/lang/Object;)I");
    const jvalue array = object_value(objects.int_array);
    const jint count = env->CallStaticIntMethodA(array_class, length, &array);
    if (env->ExceptionCheck() || i >= (count & 0xFFFF)) return false;
    jmethodID set_int = env->GetStaticMethodID(array_class, "setInt", "(Ljava/lang/Object;II)V");
    const jvalue arguments[] = {array, int_value(i), int_value(value)};
    env->CallStaticVoidMethodA(array_class, set_int, arguments);
    return !env->ExceptionCheck();
}

// An Integer (or a Short, tried first) element's value, as the element
// reader takes it.
jint jni_integer_value(jobject element) {
    Found short_class("java/lang/Short");
    if (env->IsInstanceOf(element, short_class)) {
        const jshort value = env->CallShortMethodA(element, env->GetMethodID(short_class, "shortValue", "()S"), nullptr);
        return env->ExceptionCheck() ? -1 : value;
    }
    Found integer_class("java/lang/Integer");
    if (!env->IsInstanceOf(element, integer_class)) return -1;
    const jint value = env->CallIntMethodA(element, env->GetMethodID(integer_class, "intValue", "()I"), nullptr);
    return env->ExceptionCheck() ? -1 : value;
}

jint jni_read_list(jint i) {
    Found list_class("java/util/ArrayList");
    if (!env->IsInstanceOf(objects.array_list, list_class)) return -1;
    jmethodID get = env->GetMethodID(list_class, "get", "(I)Ljava/lang/Object;");
    const jvalue index = int_value(i);
    jobject element = env->CallObjectMethodA(objects.array_list, get, &index);
    if (env->ExceptionCheck()) return -1;
    const jint value = jni_integer_value(element);
    env->DeleteLocalRef(element);
    return value;
}

bool jni_write_list(jint i, jint value) {
    Found list_class("java/util/ArrayList");
    if (!env->IsInstanceOf(objects.array_list, list_class)) return false;
    const jint count = env->CallIntMethodA(objects.array_list, env->GetMethodID(list_class, "size", "()I"), nullptr);
    if (env->ExceptionCheck() || i >= (count & 0xFFFF)) return false;
    Found integer_class("java/lang/Integer");
    const jvalue boxed = int_value(value);
    jobject element = env->NewObjectA(integer_class, env->GetMethodID(integer_class, "<init>", "(I)V"), &boxed);
    if (env->ExceptionCheck()) return false;
    const jvalue arguments[] = {int_value(i), object_value(element)};
    jobject replaced = env->CallObjectMethodA(
        objects.array_list, env->GetMethodID(list_class, "set", "(ILjava/lang/Object;)Ljava/lang/Object;"), arguments);
    const bool ok = !env->ExceptionCheck();
    env->DeleteLocalRef(replaced);
    env->DeleteLocalRef(element);
    return ok;
}

jint jni_read_buffer(jint i) {
    Found buffer_class("java/nio/IntBuffer");
    if (!env->IsInstanceOf(objects.int_buffer, buffer_class)) return -1;
    const jint count = env->CallIntMethodA(objects.int_buffer, env->GetMethodID(buffer_class, "limit", "()I"), nullptr);
    if (env->ExceptionCheck() || i >= (count & 0xFFFF)) return -1;
    const jvalue index = int_value(i);
    const jint value = env->CallIntMethodA(objects.int_buffer, env->GetMethodID(buffer_class, "get", "(I)I"), &index);
    return env->ExceptionCheck() ? -1 : value;
}

bool jni_write_buffer(jint i, jint value) {
    Found buffer_class("java/nio/IntBuffer");
    if (!env->IsInstanceOf(objects.int_buffer, buffer_class)) return false;
    jmethodID put = env->GetMethodID(buffer_class, "put", "(II)Ljava/nio/IntBuffer;");
    const jvalue arguments[] = {int_value(i), int_value(value)};
    jobject same = env->CallObjectMethodA(objects.int_buffer, put, arguments);
    const bool ok = !env->ExceptionCheck();
    env->DeleteLocalRef(same);
    return ok;
}

// The six fields of a date, each through its accessor.
const char* const kDateAccessors[] = {"getDate", "getMonth", "getYear", "getHours", "getMinutes", "getSeconds"};

void jni_read_date(typkovvmdate& out) {
    Found date_class("java/util/Date");
    if (!env->IsInstanceOf(objects.date, date_class)) return;
    int32_t* fields[] = {&out.Jour, &out.Mois, &out.Annee, &out.Heures, &out.Minutes, &out.Secondes};
    for (int k = 0; k < 6; ++k) {
        *fields[k] = env->CallIntMethodA(objects.date, env->GetMethodID(date_class, kDateAccessors[k], "()I"), nullptr);
        if (env->ExceptionCheck()) return;
    }
    out.Reserve = 0;
}

jobject jni_write_date(const typkovvmdate& date) {
    Found date_class("java/util/Date");
    const jvalue arguments[] = {int_value(date.Annee), int_value(date.Mois), int_value(date.Jour),
                                int_value(date.Heures), int_value(date.Minutes), int_value(date.Secondes)};
    return env->NewObjectA(date_class, env->GetMethodID(date_class, "<init>", "(IIIIII)V"), arguments);
}

double jni_read_decimal() {
    Found decimal_class("java/math/BigDecimal");
    if (!env->IsInstanceOf(objects.big_decimal, decimal_class)) return 0;
    return env->CallDoubleMethodA(objects.big_decimal, env->GetMethodID(decimal_class, "doubleValue", "()D"), nullptr);
}

jobject jni_write_decimal(double value) {
    Found decimal_class("java/math/BigDecimal");
    jvalue argument;
    argument.d = value;
    return env->NewObjectA(decimal_class, env->GetMethodID(decimal_class, "<init>", "(D)V"), &argument);
}

// ---------------------------------------------------------------- cached IDs

struct Cached {
    jclass int_array_class, array_class, list_class, integer_class, short_class, buffer_class, date_class, decimal_class;
    jmethodID get_int, get_length, set_int;
    jmethodID list_get, list_size, list_set, integer_new, integer_value, short_value;
    jmethodID buffer_limit, buffer_get, buffer_put;
    jmethodID date_accessors[6], date_new, decimal_value, decimal_new;

    void look_up() {
        int_array_class = global_class("[I");
        array_class = global_class("java/lang/reflect/Array");
        list_class = global_class("java/util/ArrayList");
        integer_class = global_class("java/lang/Integer");
        short_class = global_class("java/lang/Short");
        buffer_class = global_class("java/nio/IntBuffer");
        date_class = global_class("java/util/Date");
        decimal_class = global_class("java/math/BigDecimal");
        get_int = env->GetStaticMethodID(array_class, "getInt", "(Ljava/lang/Object;I)I");
        get_length = env->GetStaticMethodID(array_class, "getLength", "(Ljava/lang/Object;)I");
        set_int = env->GetStaticMethodID(array_class, "setInt", "(Ljava/lang/Object;II)V");
        list_get = env->GetMethodID(list_class, "get", "(I)Ljava/lang/Object;");
        list_size = env->GetMethodID(list_class, "size", "()I");
        list_set = env->GetMethodID(list_class, "set", "(ILjava/lang/Object;)Ljava/lang/Object;");
        integer_new = env->GetMethodID(integer_class, "<init>", "(I)V");
        integer_value = env->GetMethodID(integer_class, "intValue", "()I");
        short_value = env->GetMethodID(short_class, "shortValue", "()S");
        buffer_limit = env->GetMethodID(buffer_class, "limit", "()I");
        buffer_get = env->GetMethodID(buffer_class, "get", "(I)I");
        buffer_put = env->GetMethodID(buffer_class, "put", "(II)Ljava/nio/IntBuffer;");
        for (int k = 0; k < 6; ++k) date_accessors[k] = env->GetMethodID(date_class, kDateAccessors[k], "()I");
        date_new = env->GetMethodID(date_class, "<init>", "(IIIIII)V");
        decimal_value = env->GetMethodID(decimal_class, "doubleValue", "()D");
        decimal_new = env->GetMethodID(decimal_class, "<init>", "(D)V");
    }
} cached;

jint cached_read_int_array(jint i) {
    if (!env->IsInstanceOf(objects.int_array, cached.int_array_class)) return -1;
    const jvalue arguments[] = {object_value(objects.int_array), int_value(i)};
    const jint value = env->CallStaticIntMethodA(cached.array_class, cached.get_int, arguments);
    return env->ExceptionCheck() ? -1 : value;
}

bool cached_write_int_array(jint i, jint value) {
    if (!env->IsInstanceOf(objects.int_array, cached.int_array_class)) return false;
    const jvalue array = object_value(objects.int_array);
    const jint count = env->CallStaticIntMethodA(cached.array_class, cached.get_length, &array);
    if (env->ExceptionCheck() || i >= (count & 0xFFFF)) return false;
    const jvalue arguments[] = {array, int_value(i), int_value(value)};
    env->CallStaticVoidMethodA(cached.array_class, cached.set_int, arguments);
    return !env->ExceptionCheck();
}

jint cached_read_list(jint i) {
    if (!env->IsInstanceOf(objects.array_list, cached.list_class)) return -1;
    const jvalue index = int_value(i);
    jobject element = env->CallObjectMethodA(objects.array_list, cached.list_get, &index);
    if (env->ExceptionCheck()) return -1;
    jint value = -1;
    if (env->IsInstanceOf(element, cached.short_class))
        value = env->CallShortMethodA(element, cached.short_value, nullptr);
    else if (env->IsInstanceOf(element, cached.integer_class))
        value = env->CallIntMethodA(element, cached.integer_value, nullptr);
    if (env->ExceptionCheck()) value = -1;
    env->DeleteLocalRef(element);
    return value;
}

bool cached_write_list(jint i, jint value) {
    if (!env->IsInstanceOf(objects.array_list, cached.list_class)) return false;
    const jint count = env->CallIntMethodA(objects.array_list, cached.list_size, nullptr);
    if (env->ExceptionCheck() || i >= (count & 0xFFFF)) return false;
    const jvalue boxed = int_value(value);
    jobject element = env->NewObjectA(cached.integer_class, cached.integer_new, &boxed);
    if (env->ExceptionCheck()) return false;
    const jvalue arguments[] = {int_value(i), object_value(element)};
    jobject replaced = env->CallObjectMethodA(objects.array_list, cached.list_set, arguments);
    const bool ok = !env->ExceptionCheck();
    env->DeleteLocalRef(replaced);
    env->DeleteLocalRef(element);
    return ok;
}

jint cached_read_buffer(jint i) {
    if (!env->IsInstanceOf(objects.int_buffer, cached.buffer_class)) return -1;
    const jint count = env->CallIntMethodA(objects.int_buffer, cached.buffer_limit, nullptr);
    if (env->ExceptionCheck() || i >= (count & 0xFFFF)) return -1;
    const jvalue index = int_value(i);
    const jint value = env->CallIntMethodA(objects.int_buffer, cached.buffer_get, &index);
    return env->ExceptionCheck() ? -1 : value;
}

bool cached_write_buffer(jint i, jint value) {
    if (!env->IsInstanceOf(objects.int_buffer, cached.buffer_class)) return false;
    const jvalue arguments[] = {int_value(i), int_value(value)};
    jobject same = env->CallObjectMethodA(objects.int_buffer, cached.buffer_put, arguments);
    const bool ok = !env->ExceptionCheck();
    env->DeleteLocalRef(same);
    return ok;
}

void cached_read_date(typkovvmdate& out) {
    if (!env->IsInstanceOf(objects.date, cached.date_class)) return;
    int32_t* fields[] = {&out.Jour, &out.Mois, &out.Annee, &out.Heures, &out.Minutes, &out.Secondes};
    for (int k = 0; k < 6; ++k) {
        *fields[k] = env->CallIntMethodA(objects.date, cached.date_accessors[k], nullptr);
        if (env->ExceptionCheck()) return;
    }
    out.Reserve = 0;
}

jobject cached_write_date(const typkovvmdate& date) {
    const jvalue arguments[] = {int_value(date.Annee), int_value(date.Mois), int_value(date.Jour),
                                int_value(date.Heures), int_value(date.Minutes), int_value(date.Secondes)};
    return env->NewObjectA(cached.date_class, cached.date_new, arguments);
}

// ---------------------------------------------------------------- the benchmarks

// One call of one way on element `i`: false when it failed.
using Step = std::function<bool(jint i)>;

struct Sides {
    Step bridge, jni, jni_cached;
};

// Each way goes through the elements in turn, from where its last block
// stopped.
void register_case(const std::string& name, const Sides& sides) {
    kov::bench::AlternatingBlocks measure;
    measure.sides = {"bridge", "jni", "jni cached"};
    measure.work = [steps = std::vector<Step>{sides.bridge, sides.jni, sides.jni_cached},
                    next = std::vector<jint>(3, 0)](size_t side, long calls) mutable {
        for (long k = 0; k < calls; ++k) {
            if (!steps[side](next[side])) {
                show_pending_exception();
                return false;
            }
            next[side] = (next[side] + 1) % kElements;
        }
        return true;
    };
    kov::bench::add_alternating("java/" + name, std::move(measure));
}

// A read step that checks the element it read: element i holds i until a
// write puts i + 1 there, so either is right.
Step reads(jint (*read)(jint)) {
    return [read](jint i) {
        const jint value = read(i);
        return value == i || value == i + 1;
    };
}

void register_benchmarks() {
    constexpr EnuKovJavObjetJava kArray = EnuKovJavObjetJavaArray;
    constexpr EnuKovJavObjetJava kList = EnuKovJavObjetJavaArrayList;
    constexpr EnuKovJavObjetJava kBuffer = EnuKovJavObjetJavaIntBuffer;
    register_case("read int[]",
                  {reads([](jint i) { return bridge_read_element(kArray, objects.int_array, i); }),
                   reads(jni_read_int_array), reads(cached_read_int_array)});
    register_case("write int[]",
                  {[](jint i) { return bridge_write_element(kArray, objects.int_array, i, i + 1); },
                   [](jint i) { return jni_write_int_array(i, i + 1); },
                   [](jint i) { return cached_write_int_array(i, i + 1); }});
    register_case("read ArrayList<Integer>",
                  {reads([](jint i) { return bridge_read_element(kList, objects.array_list, i); }),
                   reads(jni_read_list), reads(cached_read_list)});
    register_case("write ArrayList<Integer>",
                  {[](jint i) { return bridge_write_element(kList, objects.array_list, i, i + 1); },
                   [](jint i) { return jni_write_list(i, i + 1); },
                   [](jint i) { return cached_write_list(i, i + 1); }});
    register_case("read IntBuffer",
                  {reads([](jint i) { return bridge_read_element(kBuffer, objects.int_buffer, i); }),
                   reads(jni_read_buffer), reads(cached_read_buffer)});
    register_case("write IntBuffer",
                  {[](jint i) { return bridge_write_element(kBuffer, objects.int_buffer, i, i + 1); },
                   [](jint i) { return jni_write_buffer(i, i + 1); },
                   [](jint i) { return cached_write_buffer(i, i + 1); }});

    // 15 January 2000, 12:30:00, as the runtime's date record holds it.
    static const typkovvmdate kDate{15, 0, 100, 12, 30, 0, 0};
    const auto date_read = [](void (*read)(typkovvmdate&)) -> Step {
        return [read](jint) {
            typkovvmdate out{};
            read(out);
            return !env->ExceptionCheck() && out.Jour == 15 && out.Annee == 100;
        };
    };
    const auto made = [](jobject object) {
        const bool ok = object != nullptr && !env->ExceptionCheck();
        env->DeleteLocalRef(object);
        return ok;
    };
    register_case("read Date",
                  {date_read([](typkovvmdate& out) {
                       long path[1] = {0};
                       EnuKovVmTypeDeDonnee type = EnuKovVmTypeDeDonneeDate;
                       KovJavNatLireObjetJava(env, EnuKovJavObjetJavaDate, objects.date, path, 0, &type, &out);
                   }),
                   date_read(jni_read_date), date_read(cached_read_date)});
    register_case("write Date",
                  {[made](jint) {
                       long path[1] = {0};
                       jobject date = nullptr;
                       typkovvmdate value = kDate;
                       return KovJavNatEcrireObjetJava(env, EnuKovVmTypeDeDonneeDate, &value, EnuKovJavObjetJavaDate,
                                                       &date, path, 0) == 1 &&
                              made(date);
                   },
                   [made](jint) { return made(jni_write_date(kDate)); },
                   [made](jint) { return made(cached_write_date(kDate)); }});
    register_case("read BigDecimal",
                  {[](jint) {
                       long path[1] = {0};
                       EnuKovVmTypeDeDonnee type = EnuKovVmTypeDeDonneeReel;
                       double value = 0;
                       return KovJavNatLireObjetJava(env, EnuKovJavObjetJavaBigDecimal, objects.big_decimal, path, 0,
                                                     &type, &value) == 1 &&
                              value == 12.5;
                   },
                   [](jint) { return jni_read_decimal() == 12.5 && !env->ExceptionCheck(); },
                   [](jint) {
                       return env->IsInstanceOf(objects.big_decimal, cached.decimal_class) &&
                              env->CallDoubleMethodA(objects.big_decimal, cached.decimal_value, nullptr) == 12.5 &&
                              !env->ExceptionCheck();
                   }});
    register_case("write BigDecimal",
                  {[made](jint i) {
                       long path[1] = {0};
                       jobject decimal = nullptr;
                       double value = i + 0.5;
                       return KovJavNatEcrireObjetJava(env, EnuKovVmTypeDeDonneeReel, &value,
                                                       EnuKovJavObjetJavaBigDecimal, &decimal, path, 0) == 1 &&
                              made(decimal);
                   },
                   [made](jint i) { return made(jni_write_decimal(i + 0.5)); },
                   [made](jint i) {
                       jvalue argument;
                       argument.d = i + 0.5;
                       return made(env->NewObjectA(cached.decimal_class, cached.decimal_new, &argument));
                   }});
}

int status = 1;

void* run(void*) {
    kov::standin::MachineInterface::reset();
    KovJavNatDemarrerModule(kov::standin::MachineInterface::record());
    static typkovjavnattablemethodesrappel callbacks{nullptr, nullptr, nullptr};
    void* java_vm = nullptr;
    void* new_env = nullptr;
    if (KovJavNatInitialiser(&java_vm, &new_env, &callbacks, 0, ".", ".") != 1) {
        std::fprintf(stderr, "bench_java_bridge: no JVM\n");
        return nullptr;
    }
    env = static_cast<JNIEnv*>(new_env);
    if (!make_objects()) return nullptr;
    cached.look_up();
    register_benchmarks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    status = env->ExceptionCheck() ? 1 : 0;
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    // Interpreted only, on a thread of its own (see the top of this file); no
    // statistics file under /tmp.
    setenv("JAVA_TOOL_OPTIONS", "-Xint -XX:-UsePerfData", 1);
    kov::bench::take_own_flags(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 8 << 20);
    pthread_t thread;
    if (pthread_create(&thread, &attributes, run, nullptr) != 0) return 1;
    pthread_join(thread, nullptr);
    return status;
}
