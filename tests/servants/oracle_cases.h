// The cases the oracle tables give (oracle/oracle.h): every attribute of
// every class, own and inherited, each as the servant of that class serves
// it, and every class for its operators.
#ifndef KOV_TESTS_SERVANTS_ORACLE_CASES_H
#define KOV_TESTS_SERVANTS_ORACLE_CASES_H

#include <stdexcept>
#include <string>
#include <vector>

#include "oracle/oracle.h"

namespace oracle_cases {

// One accessor: the class whose servant runs it and the row of the class
// that declares it.
struct AttributeCase {
    std::string name;  // "IUso_Etiqueta"
    const oracle::RegisteredClass* servant;
    const oracle::Attribute* attribute;  // null for a field
    const oracle::Field* field;          // null for an attribute
    uint32_t declaring_table;            // the declaring class's table word offset
    const oracle::Discriminant* group;   // a variant's group, in the declaring class
};

inline const oracle::RegisteredClass& registered(const char* name) {
    const oracle::RegisteredClass* c = oracle::registered(name);
    if (c == nullptr) throw std::logic_error(std::string("not in the registry: ") + name);
    return *c;
}

inline const oracle::Discriminant* group_of(const oracle::Attribute& a) {
    if (a.variant.discriminant == nullptr) return nullptr;
    for (const oracle::Subsystem& s : oracle::kSubsystems)
        for (const oracle::Discriminant& d : s.discriminants)
            if (oracle::same(d.declared_by, a.declared_by) &&
                oracle::same(d.name, a.variant.discriminant))
                return &d;
    throw std::logic_error(std::string("no discriminant for ") + a.name);
}

// The classes of the oracle tables, in the order of their subsystems.
inline std::vector<const oracle::Class*> classes() {
    std::vector<const oracle::Class*> all;
    for (const oracle::Subsystem& s : oracle::kSubsystems)
        for (const oracle::Class& c : s.classes) all.push_back(&c);
    return all;
}

// Every accessor of every class: its ancestors' blocks, base first, then its
// own, wherever their rows stand.
inline std::vector<AttributeCase> accessor_cases() {
    std::vector<AttributeCase> cases;
    for (const oracle::Class* c : classes()) {
        std::vector<const char*> blocks;
        for (const char* ancestor : c->ancestors)
            if (ancestor) blocks.push_back(ancestor);
        blocks.push_back(c->name);
        for (const char* declaring : blocks) {
            for (const oracle::Subsystem& s : oracle::kSubsystems) {
                for (const oracle::Attribute& a : s.attributes)
                    if (oracle::same(a.declared_by, declaring))
                        cases.push_back({std::string(c->name) + "_" + a.name, &registered(c->name),
                                         &a, nullptr, registered(declaring).class_table,
                                         group_of(a)});
                for (const oracle::Field& f : s.fields)
                    if (oracle::same(f.declared_by, declaring))
                        cases.push_back({std::string(c->name) + "_" + f.name, &registered(c->name),
                                         nullptr, &f, 0, nullptr});
            }
        }
    }
    return cases;
}

template <class Keep>
std::vector<AttributeCase> accessor_cases(Keep keep) {
    std::vector<AttributeCase> kept;
    for (const AttributeCase& c : accessor_cases())
        if (keep(c)) kept.push_back(c);
    return kept;
}

// Attributes served through class tables, variant attributes, and fields.
inline std::vector<AttributeCase> attribute_cases() {
    return accessor_cases([](const AttributeCase& c) { return c.attribute != nullptr; });
}
inline std::vector<AttributeCase> variant_cases() {
    return accessor_cases([](const AttributeCase& c) { return c.group != nullptr; });
}
inline std::vector<AttributeCase> field_cases() {
    return accessor_cases([](const AttributeCase& c) { return c.field != nullptr; });
}

}  // namespace oracle_cases

#endif
