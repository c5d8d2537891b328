// The kinds of row of the oracle tables (oracle/oracle.h).
#ifndef KOV_ORACLE_ROW_TYPES_H
#define KOV_ORACLE_ROW_TYPES_H

#include <cstddef>
#include <cstdint>

#include "oracle/registry.h"

namespace oracle {

// An attribute's IDL type, as the call protocol treats it.
enum class Type {
    Reference,  // an object reference: the type getter names its interface
    UShort,     // an enumeration: one runtime byte
    Boolean,    // one runtime byte
    Long,       // a signed 32-bit word
    Double,     // 8 IEEE bytes
};

enum class Access { ReadWrite, ReadOnly };

// Where an object result's type handle comes from: KovKrnSCKovType<N>_get or
// KovBizSCKovType<N>_get.
struct TypeGetter {
    enum Source { None, Kernel, Module };
    Source source = None;
    int number = 0;
};
constexpr TypeGetter kernel_type(int n) { return {TypeGetter::Kernel, n}; }
constexpr TypeGetter module_type(int n) { return {TypeGetter::Module, n}; }
constexpr TypeGetter no_type{};

// A variant attribute's case: the discriminant of its group, the case number
// and the name the case check passes.
struct Case {
    const char* discriminant = nullptr;
    int number = 0;
    const char* name = nullptr;
};
constexpr Case no_case{};

// A business class and its ancestors, base first (up to four).
struct Class {
    const char* name;
    const char* ancestors[4];
};

// One attribute, on the row of the class that declares it. `traced` is the
// name the trace texts carry (a variant's field alone); the getter text is
// "<servant's class>.<traced>()", the setter's "<class>.<traced>(<format>)".
struct Attribute {
    const char* declared_by;
    const char* name;
    Type type;
    Access access;
    uint32_t getter;
    uint32_t setter;  // 0 for a read-only attribute
    TypeGetter result;
    const char* setter_format;  // nullptr for a read-only attribute
    const char* traced;
    Case variant;
};

// A variant group's discriminant: its own pair and the class's selector.
struct Discriminant {
    const char* declared_by;
    const char* name;
    uint32_t setter;
    uint32_t getter;
    uint32_t selector;
};

// A field read and written through the kernel's field access (the amount).
struct Field {
    const char* declared_by;
    const char* name;
    Type type;  // Double (LireReel, EcrireReel) or UShort (LireOctet, EcrireOctet)
    uint32_t offset;
    const char* setter_format;
};

// A table of rows, or none.
template <class Row>
struct Rows {
    const Row* rows = nullptr;
    std::size_t count = 0;
    constexpr const Row* begin() const { return rows; }
    constexpr const Row* end() const { return rows + count; }
};
template <class Row, std::size_t N>
constexpr Rows<Row> rows(const Row (&table)[N]) {
    return {table, N};
}

struct Subsystem {
    const char* name;
    Rows<Class> classes;
    Rows<Attribute> attributes;
    Rows<Discriminant> discriminants;
    Rows<Field> fields;
};

constexpr bool same(const char* a, const char* b) {
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

// The registry row of a class, by name (nullptr when there is none).
constexpr const RegisteredClass* registered(const char* name) {
    for (const RegisteredClass& c : kRegistry)
        if (same(c.name, name)) return &c;
    return nullptr;
}

}  // namespace oracle

#endif
