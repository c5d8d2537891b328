"""servants/class_registry.h/.cc: the registry of the business classes, by
type number. Each class's servant factory, its exported type getter
KovBizSCKovType<N>_get (the registration the kernel's CORBA server module
wrote for it) and marshaller getter KovBizSCMarshallerKovType<N>_get (its
interface's TypeCode), and the table the class registry and the interface
table walk."""


def header(model):
    lines = [
        "// Generated from the class descriptions: do not edit.",
        "#ifndef KOV_GENERATED_CLASS_REGISTRY_H",
        "#define KOV_GENERATED_CLASS_REGISTRY_H",
        "",
        '#include "servants/core/registry.h"',
        "",
        "// The servant factories: given the runtime object that needs a servant, each",
        "// builds the servant of its class and returns the new reference, which the",
        "// caller owns (nil on failure).",
    ]
    lines += [f"CORBA::Object_ptr {c.factory}(KovVmValeur* objet);" for c in model.classes]
    lines += ["", "// The type and marshaller getters, by type number."]
    for c in model.classes:
        lines += [f"KovTypeHandle KovBizSCKovType{c.type_number}_get();",
                  f"void* KovBizSCMarshallerKovType{c.type_number}_get();"]
    lines += [
        "",
        "namespace kov::registry {",
        f"constexpr int kClassCount = {len(model.classes)};",
        "extern const ClassEntry kClasses[kClassCount];  // class N at index N - 1",
        "}  // namespace kov::registry",
        "",
        "#endif",
        "",
    ]
    return "\n".join(lines)


def source(model):
    lines = [
        "// Generated from the class descriptions: do not edit.",
        '#include "servants/class_registry.h"',
        "",
        '#include "KovBiz.hh"',
        "",
    ]
    for c in model.classes:
        n = c.type_number
        lines += [
            f"KovTypeHandle KovBizSCKovType{n}_get() {{ return kov::registry::registered_type({n}); }}",
            f"void* KovBizSCMarshallerKovType{n}_get() {{ return _tc_{c.interface}; }}",
        ]
    lines += ["", "namespace kov::registry {", "const ClassEntry kClasses[kClassCount] = {"]
    lines += [f"    {{{c.type_number}, &{c.factory}, &KovBizSCKovType{c.type_number}_get, "
              f"&KovBizSCMarshallerKovType{c.type_number}_get}},"
              for c in model.classes]
    lines += ["};", "}  // namespace kov::registry", ""]
    return "\n".join(lines)


def emit(model):
    return {"servants/class_registry.h": header(model), "servants/class_registry.cc": source(model)}
