// The business module: one class table per business class and the class
// getters by type number. Every class table creates, assigns and compares;
// the attribute pairs of standin/biz/class_layouts.h read and write the object
// store, so that a value set reads back. A slot is logged as
// "KovBizClasse<table>+<slot>(...)"; a word result can be scripted under that
// name.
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
    Runtime& rt = runtime();
    rt.log.record(("KovBizLireClasse" + std::to_string(N)).c_str(), ctx);
    return rt.class_handle(N);
}

template <int... N>
void install_class_getters(RuntimeTable& t, std::integer_sequence<int, N...>) {
    (t.set(offsets::BizLireClasse1 + 8 * N, LireClasse<N + 1>), ...);
}

// The log name of a class-table slot: "KovBizClasse108+140".
std::string slot_name(uint32_t table, uint32_t slot) {
    return "KovBizClasse" + std::to_string(table) + "+" + std::to_string(slot);
}

RuntimeObject* object_of(const KovVmValeur* value) {
    return runtime().objects.find(ObjectStore::designated(value));
}

// Records a slot call, its arguments already formatted. The caller then
// raises when a test asked for it, with no object with a destructor alive.
template <class... Args>
void record_slot(uint32_t table, uint32_t slot, void* ctx, Args... args) {
    Runtime& rt = runtime();
    const std::string name = slot_name(table, slot);
    rt.log.record(name.c_str(), ContextArg{ctx}, args...);
}

// ---------------------------------------------------------------- operators

template <int T>
constexpr uint32_t table_of() {
    return offsets::BizClassTable[T];
}

template <int T>
void Creer(void* ctx, KovVmValeur* out) {
    record_slot(table_of<T>(), 4, ctx, std::string("out"));
    runtime().raise_if_asked(slot_name(table_of<T>(), 4), ctx);
    ObjectStore::designate(out, runtime().objects.create_business(T + 1));
}

// Assignment copies the other object's attributes and data; self's value
// stays as it was.
template <int T>
void Affecter(void* ctx, KovVmValeur* self, KovVmValeur* other) {
    record_slot(table_of<T>(), 12, ctx, ObjectStore::describe(self), ObjectStore::describe(other));
    runtime().raise_if_asked(slot_name(table_of<T>(), 12), ctx);
    RuntimeObject* target = object_of(self);
    const RuntimeObject* source = object_of(other);
    if (target && source && target != source) {
        target->attributes = source->attributes;
        std::memcpy(target->data, source->data, sizeof target->data);
    }
}

// Comparisons answer a new truth value of the kernel: the same object or not.
template <int T, bool Equal>
void Comparer(void* ctx, KovVmValeur* result, KovVmValeur* self, KovVmValeur* other) {
    const uint32_t slot = Equal ? 16 : 20;
    record_slot(table_of<T>(), slot, ctx, std::string("out"), ObjectStore::describe(self),
                ObjectStore::describe(other));
    runtime().raise_if_asked(slot_name(table_of<T>(), slot), ctx);
    const bool same = ObjectStore::designated(self) == ObjectStore::designated(other);
    ObjectStore::designate(
        result, runtime().objects.create_kernel(kBoleano, same == Equal ? "true" : "false"));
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
StoredValue* stored(const KovVmValeur* self) {
    RuntimeObject* object = object_of(self);
    if (object == nullptr) return nullptr;
    return &object->attributes[{layouts::kPairs[P].class_table, layouts::kPairs[P].setter}];
}

template <size_t P>
std::string describe_argument(const void* argument) {
    switch (layouts::kPairs[P].holds) {
        case layouts::Holds::Object:
            return ObjectStore::describe(static_cast<const KovVmValeur*>(argument));
        case layouts::Holds::Byte:
        case layouts::Holds::Discriminant:
            return std::to_string(*static_cast<const uint8_t*>(argument));
        case layouts::Holds::Long: {
            int32_t number;
            std::memcpy(&number, argument, sizeof number);
            return std::to_string(number);
        }
        case layouts::Holds::Double: {
            double number;
            std::memcpy(&number, argument, sizeof number);
            return format_double(number);
        }
    }
    return "?";
}

template <size_t P>
void Ecrire(void* ctx, KovVmValeur* self, void* argument) {
    constexpr layouts::Pair pair = layouts::kPairs[P];
    record_slot(pair.class_table, pair.setter, ctx, ObjectStore::describe(self),
                describe_argument<P>(argument));
    runtime().raise_if_asked(slot_name(pair.class_table, pair.setter), ctx);
    StoredValue* value = stored<P>(self);
    if (value == nullptr) return;
    switch (pair.holds) {
        case layouts::Holds::Object:
            value->object = ObjectStore::designated(static_cast<KovVmValeur*>(argument));
            break;
        case layouts::Holds::Byte:
            value->bytes[0] = *static_cast<uint8_t*>(argument);
            break;
        case layouts::Holds::Discriminant:
            value->bytes[0] = *static_cast<uint8_t*>(argument);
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
void LireObjet(void* ctx, KovVmValeur* result, KovVmValeur* self) {
    constexpr layouts::Pair pair = layouts::kPairs[P];
    record_slot(pair.class_table, pair.setter + 4, ctx, std::string("out"),
                ObjectStore::describe(self));
    runtime().raise_if_asked(slot_name(pair.class_table, pair.setter + 4), ctx);
    const StoredValue* value = stored<P>(self);
    ObjectStore::designate(result, value ? value->object : ObjectStore::kNil);
}

template <size_t P>
uint32_t LireMot(void* ctx, KovVmValeur* self) {
    constexpr layouts::Pair pair = layouts::kPairs[P];
    record_slot(pair.class_table, pair.setter + 4, ctx, ObjectStore::describe(self));
    runtime().raise_if_asked(slot_name(pair.class_table, pair.setter + 4), ctx);
    const StoredValue* value = stored<P>(self);
    uint32_t word = 0;
    if (value && pair.holds == layouts::Holds::Long)
        std::memcpy(&word, value->bytes, 4);
    else if (value)
        word = value->bytes[0];
    return runtime().script.result(slot_name(pair.class_table, pair.setter + 4), word);
}

template <size_t P>
double LireReel(void* ctx, KovVmValeur* self) {
    constexpr layouts::Pair pair = layouts::kPairs[P];
    record_slot(pair.class_table, pair.setter + 4, ctx, ObjectStore::describe(self));
    runtime().raise_if_asked(slot_name(pair.class_table, pair.setter + 4), ctx);
    const StoredValue* value = stored<P>(self);
    double real = 0.0;
    if (value) std::memcpy(&real, value->bytes, sizeof real);
    return real;
}

RuntimeTable& class_table_at(Runtime& rt, uint32_t offset) {
    for (size_t n = 0; n < 45; ++n)
        if (offsets::BizClassTable[n] == offset) return *rt.class_tables[n];
    std::fprintf(stderr, "stand-in: no class table at %u\n", offset);
    std::abort();
}

template <size_t P>
void install_pair(Runtime& rt) {
    constexpr layouts::Pair pair = layouts::kPairs[P];
    RuntimeTable& table = class_table_at(rt, pair.class_table);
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
    Runtime& rt = runtime();
    const std::string name = slot_name(selector.class_table, selector.slot);
    rt.log.record(name.c_str(), discriminant);
    return rt.script.result(name, discriminant);
}

template <size_t... S>
void install_selectors(Runtime& rt, std::index_sequence<S...>) {
    (class_table_at(rt, layouts::kSelectors[S].class_table)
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
