// The attribute pairs and variant selectors of the business class tables the
// stand-in serves, laid out from the oracle tables (oracle/oracle.h), which are
// written apart from the module's class descriptions: a wrong slot on the
// module's side shows as a call to a trap.
// Each pair: the class's table word offset, the setter slot (the getter is 4
// further on), what the pair holds, and whether its setter is served (a
// read-only attribute's setter slot stays a trap).
#ifndef KOV_STANDIN_BIZ_CLASS_LAYOUTS_H
#define KOV_STANDIN_BIZ_CLASS_LAYOUTS_H

#include <array>
#include <cstddef>
#include <cstdint>

#include "oracle/oracle.h"

namespace standin::layouts {

enum class Holds {
    Object,        // a runtime value: getter (ctx, &result, &self), setter gets &value
    Byte,          // enumeration or truth value: getter returns it in a word
    Long,          // signed 32-bit
    Double,        // getter returns a double
    Discriminant,  // a byte that is also the object's discriminant (data byte 33)
};

struct Pair {
    uint32_t class_table = 0;
    uint32_t setter = 0;
    Holds holds = Holds::Object;
    bool writable = true;
};

// Variant selectors: the class's table word offset and the selector's slot.
struct Selector {
    uint32_t class_table = 0;
    uint32_t slot = 0;
};

namespace from_oracle {

constexpr Holds holds(oracle::Type type) {
    switch (type) {
        case oracle::Type::Reference: return Holds::Object;
        case oracle::Type::Long: return Holds::Long;
        case oracle::Type::Double: return Holds::Double;
        case oracle::Type::UShort:
        case oracle::Type::Boolean: break;
    }
    return Holds::Byte;
}

// Fails to compile for a class the registry does not know.
constexpr uint32_t class_table(const char* name) { return oracle::registered(name)->class_table; }

constexpr std::size_t pair_count() {
    std::size_t n = 0;
    for (const oracle::Subsystem& s : oracle::kSubsystems) n += s.attributes.count + s.discriminants.count;
    return n;
}

constexpr std::size_t selector_count() {
    std::size_t n = 0;
    for (const oracle::Subsystem& s : oracle::kSubsystems) n += s.discriminants.count;
    return n;
}

constexpr std::array<Pair, pair_count()> pairs() {
    std::array<Pair, pair_count()> out{};
    std::size_t i = 0;
    for (const oracle::Subsystem& s : oracle::kSubsystems) {
        for (const oracle::Attribute& a : s.attributes) {
            const bool writable = a.access == oracle::Access::ReadWrite;
            out[i++] = {class_table(a.declared_by), writable ? a.setter : a.getter - 4,
                        holds(a.type), writable};
        }
        for (const oracle::Discriminant& d : s.discriminants)
            out[i++] = {class_table(d.declared_by), d.setter, Holds::Discriminant, true};
    }
    return out;
}

constexpr std::array<Selector, selector_count()> selectors() {
    std::array<Selector, selector_count()> out{};
    std::size_t i = 0;
    for (const oracle::Subsystem& s : oracle::kSubsystems)
        for (const oracle::Discriminant& d : s.discriminants)
            out[i++] = {class_table(d.declared_by), d.selector};
    return out;
}

}  // namespace from_oracle

constexpr auto kPairs = from_oracle::pairs();
constexpr std::size_t kPairCount = kPairs.size();
constexpr auto kSelectors = from_oracle::selectors();
constexpr std::size_t kSelectorCount = kSelectors.size();

}  // namespace standin::layouts

#endif
