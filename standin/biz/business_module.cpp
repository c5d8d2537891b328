// The business module: one class table per business class and the class
// getters by type number. Every class table creates, assigns and compares;
// the attribute pairs of standin/biz/class_layouts.h read and write the object
// store, so that a value set reads back. A slot is logged as
// "KovBizClasse<table>+<slot>(...)"; a word result, a runtime error and a
// test's hook can be scripted under that name.
//
// A slot touches the store only under its lock and raises a runtime error only
// after it let go of it, with nothing with a destructor alive.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "standin/biz/class_layouts.h"
#include "standin/krnsc/kernel_values.h"
#include "standin/offsets.h"
#include "standin/runtime.h"

namespace standin {
namespace {

template <int N>
void* LireClasse(void* ctx) {
    static const ComposedName name("KovBizLireClasse%d", N);
    Runtime& rt = runtime();
    rt.log.record(name.text, ctx);
    return rt.class_handle(N);
}

template <int... N>
void install_class_getters(RuntimeTable& t, std::integer_sequence<int, N...>) {
    (t.set(offsets::BizLireClasse1 + 8 * N, LireClasse<N + 1>), ...);
}

// The log name of a class-table slot: "KovBizClasse108+140".
template <uint32_t Table, uint32_t Slot>
const char* slot_name() {
    static const ComposedName name("KovBizClasse%u+%u", static_cast<unsigned>(Table),
                                   static_cast<unsigned>(Slot));
    return name.text;
}

// Call with the store's lock held.
RuntimeObject* object_of(const KovVmValeur* value) {
    return runtime().objects.find(ObjectStore::designated(value));
}

// ---------------------------------------------------------------- operators

template <int T>
constexpr uint32_t table_of() {
    return offsets::BizClassTable[T];
}

template <int T>
void Creer(void* ctx, KovVmValeur* out) {
    constexpr const char* (*name)() = slot_name<table_of<T>(), 4>;
    Runtime& rt = runtime();
    rt.log.record(name(), ContextArg{ctx}, Raw{"out"});
    rt.reached(name(), ctx);
    ObjectStore::designate(out, rt.objects.create_business(T + 1));
}

// Assignment copies the other object's attributes and data; self's value
// stays as it was.
void assign(const KovVmValeur* self, const KovVmValeur* other) {
    std::lock_guard<std::mutex> guard(runtime().objects.contents());
    RuntimeObject* target = object_of(self);
    const RuntimeObject* source = object_of(other);
    if (target && source && target != source) {
        target->attributes = source->attributes;
        std::memcpy(target->data, source->data, sizeof target->data);
    }
}

template <int T>
void Affecter(void* ctx, KovVmValeur* self, KovVmValeur* other) {
    constexpr const char* (*name)() = slot_name<table_of<T>(), 12>;
    Runtime& rt = runtime();
    rt.log.record(name(), ContextArg{ctx}, ValueArg{self}, ValueArg{other});
    rt.reached(name(), ctx);
    assign(self, other);
}

// Comparisons answer one of the kernel's two truth values: the same object or
// not.
template <int T, bool Equal>
void Comparer(void* ctx, KovVmValeur* result, KovVmValeur* self, KovVmValeur* other) {
    constexpr const char* (*name)() = slot_name<table_of<T>(), Equal ? 16 : 20>;
    Runtime& rt = runtime();
    rt.log.record(name(), ContextArg{ctx}, Raw{"out"}, ValueArg{self}, ValueArg{other});
    rt.reached(name(), ctx);
    const bool same = ObjectStore::designated(self) == ObjectStore::designated(other);
    ObjectStore::designate(result, rt.objects.truth(same == Equal));
}

template <int... T>
void install_operators(Runtime& rt, std::integer_sequence<int, T...>) {
    ((rt.class_tables[T]->set(4, Creer<T>), rt.class_tables[T]->set(12, Affecter<T>),
      rt.class_tables[T]->set(16, Comparer<T, true>),
      rt.class_tables[T]->set(20, Comparer<T, false>)),
     ...);
}

// ---------------------------------------------------------------- attribute pairs

constexpr size_t kDiscriminantByte = 33;

template <size_t P>
const char* setter_name() {
    return slot_name<layouts::kPairs[P].class_table, layouts::kPairs[P].setter>();
}
template <size_t P>
const char* getter_name() {
    return slot_name<layouts::kPairs[P].class_table, layouts::kPairs[P].setter + 4>();
}

// The pair's stored value in self; call with the store's lock held.
template <size_t P>
StoredValue* stored(const KovVmValeur* self) {
    RuntimeObject* object = object_of(self);
    if (object == nullptr) return nullptr;
    return &object->attributes[{layouts::kPairs[P].class_table, layouts::kPairs[P].setter}];
}

// A setter's argument as the log shows it, read from its address by what the
// pair holds.
template <size_t P>
struct ArgumentArg {
    const void* argument;
};
template <size_t P>
void format_arg(std::ostringstream& out, ArgumentArg<P> arg) {
    switch (layouts::kPairs[P].holds) {
        case layouts::Holds::Object:
            out << ObjectStore::describe(static_cast<const KovVmValeur*>(arg.argument));
            return;
        case layouts::Holds::Byte:
        case layouts::Holds::Discriminant:
            out << static_cast<unsigned>(*static_cast<const uint8_t*>(arg.argument));
            return;
        case layouts::Holds::Long: {
            int32_t number;
            std::memcpy(&number, arg.argument, sizeof number);
            out << number;
            return;
        }
        case layouts::Holds::Double: {
            double number;
            std::memcpy(&number, arg.argument, sizeof number);
            out << format_double(number);
            return;
        }
    }
    out << "?";
}

template <size_t P>
void store_argument(const KovVmValeur* self, const void* argument) {
    constexpr layouts::Pair pair = layouts::kPairs[P];
    std::lock_guard<std::mutex> guard(runtime().objects.contents());
    StoredValue* value = stored<P>(self);
    if (value == nullptr) return;
    switch (pair.holds) {
        case layouts::Holds::Object:
            value->object = ObjectStore::designated(static_cast<const KovVmValeur*>(argument));
            break;
        case layouts::Holds::Byte:
            value->bytes[0] = *static_cast<const uint8_t*>(argument);
            break;
        case layouts::Holds::Discriminant:
            value->bytes[0] = *static_cast<const uint8_t*>(argument);
            object_of(self)->data[kDiscriminantByte] = value->bytes[0];
            break;
        case layouts::Holds::Long:
            std::memcpy(value->bytes, argument, 4);
            break;
        case layouts::Holds::Double:
            std::memcpy(value->bytes, argument, 8);
            break;
    }
}

template <size_t P>
void Ecrire(void* ctx, KovVmValeur* self, void* argument) {
    Runtime& rt = runtime();
    rt.log.record(setter_name<P>(), ContextArg{ctx}, ValueArg{self}, ArgumentArg<P>{argument});
    rt.reached(setter_name<P>(), ctx);
    store_argument<P>(self, argument);
}

// What a getter answers, read under the store's lock: the stored object, word
// or real (nothing stored reads as nil, 0 or 0.0).
template <size_t P>
uint32_t stored_object(const KovVmValeur* self) {
    std::lock_guard<std::mutex> guard(runtime().objects.contents());
    const StoredValue* value = stored<P>(self);
    return value ? value->object : ObjectStore::kNil;
}
template <size_t P>
uint32_t stored_word(const KovVmValeur* self) {
    std::lock_guard<std::mutex> guard(runtime().objects.contents());
    const StoredValue* value = stored<P>(self);
    uint32_t word = 0;
    if (value && layouts::kPairs[P].holds == layouts::Holds::Long)
        std::memcpy(&word, value->bytes, 4);
    else if (value)
        word = value->bytes[0];
    return word;
}
template <size_t P>
double stored_real(const KovVmValeur* self) {
    std::lock_guard<std::mutex> guard(runtime().objects.contents());
    const StoredValue* value = stored<P>(self);
    double real = 0.0;
    if (value) std::memcpy(&real, value->bytes, sizeof real);
    return real;
}

template <size_t P>
void LireObjet(void* ctx, KovVmValeur* result, KovVmValeur* self) {
    Runtime& rt = runtime();
    rt.log.record(getter_name<P>(), ContextArg{ctx}, Raw{"out"}, ValueArg{self});
    rt.reached(getter_name<P>(), ctx);
    ObjectStore::designate(result, stored_object<P>(self));
}

// A word getter may also be scripted to raise a runtime error whenever it
// would answer a given value.
template <size_t P>
uint32_t LireMot(void* ctx, KovVmValeur* self) {
    Runtime& rt = runtime();
    rt.log.record(getter_name<P>(), ContextArg{ctx}, ValueArg{self});
    rt.reached(getter_name<P>(), ctx);
    const uint32_t word = rt.script.result(getter_name<P>(), stored_word<P>(self));
    if (rt.errors.due_on_answer(getter_name<P>(), word)) rt.raise_error(ctx);
    return word;
}

template <size_t P>
double LireReel(void* ctx, KovVmValeur* self) {
    Runtime& rt = runtime();
    rt.log.record(getter_name<P>(), ContextArg{ctx}, ValueArg{self});
    rt.reached(getter_name<P>(), ctx);
    return stored_real<P>(self);
}

template <size_t P>
void install_pair(Runtime& rt) {
    constexpr layouts::Pair pair = layouts::kPairs[P];
    RuntimeTable& table = rt.class_table_at(pair.class_table);
    if constexpr (pair.writable) table.set(pair.setter, Ecrire<P>);
    if constexpr (pair.holds == layouts::Holds::Object)
        table.set(pair.setter + 4, LireObjet<P>);
    else if constexpr (pair.holds == layouts::Holds::Double)
        table.set(pair.setter + 4, LireReel<P>);
    else
        table.set(pair.setter + 4, LireMot<P>);
}

template <size_t... P>
void install_pairs(Runtime& rt, std::index_sequence<P...>) {
    (install_pair<P>(rt), ...);
}

// A selector maps the discriminant byte to a case number: the byte itself
// unless a test scripts another answer. No context.
template <size_t S>
uint32_t Selecteur(uint32_t discriminant) {
    constexpr layouts::Selector selector = layouts::kSelectors[S];
    const char* name = slot_name<selector.class_table, selector.slot>();
    Runtime& rt = runtime();
    rt.log.record(name, discriminant);
    return rt.script.result(name, discriminant);
}

template <size_t... S>
void install_selectors(Runtime& rt, std::index_sequence<S...>) {
    (rt.class_table_at(layouts::kSelectors[S].class_table)
         .set(layouts::kSelectors[S].slot, Selecteur<S>),
     ...);
}

}  // namespace

void install_business_module(Runtime& rt) {
    RuntimeTable& t = rt.module("KovBiz", 2).table;
    for (int n = 1; n <= 45; ++n)
        t.set_word(offsets::BizClassTable[n - 1], rt.class_tables[n - 1]->address());
    install_class_getters(t, std::make_integer_sequence<int, 45>{});
    install_operators(rt, std::make_integer_sequence<int, 45>{});
    install_pairs(rt, std::make_index_sequence<layouts::kPairCount>{});
    install_selectors(rt, std::make_index_sequence<layouts::kSelectorCount>{});
}

}  // namespace standin
