"""class_list.h (the registry's X-macro of the 45 classes) and
servant_factories.h (the 45 servant factories, by type number)."""


def class_list(model):
    lines = [
        "// Generated from the class descriptions: do not edit.",
        "// X(type number, business class name, class-table offset, creatable)",
        "#define KOV_FOR_EACH_CLASS(X) \\",
    ]
    for c in model.classes:
        creatable = 1 if c.creatable else 0
        lines.append(f"    X({c.type_number}, {c.name}, {c.class_table}, {creatable}) \\")
    lines.append("")
    return "\n".join(lines) + "\n"


def servant_factories(model):
    lines = [
        "// Generated from the class descriptions: do not edit.",
        "// The servant factories: given the runtime object that needs a servant, each",
        "// builds the servant of its class and returns the new reference, which the",
        "// caller owns (nil on failure).",
        "#ifndef KOV_GENERATED_SERVANT_FACTORIES_H",
        "#define KOV_GENERATED_SERVANT_FACTORIES_H",
        "",
        "#include <omniORB4/CORBA.h>",
        "",
        '#include "runtime/runtime_interface.h"',
        "",
        "typedef CORBA::Object_ptr (*KovBizSCFabrique)(KovVmValeur* objet);",
        "",
    ]
    lines += [f"CORBA::Object_ptr {c.factory}(KovVmValeur* objet);" for c in model.classes]
    lines += ["", "// X(type number, factory)", "#define KOV_FOR_EACH_FACTORY(X) \\"]
    lines += [f"    X({c.type_number}, {c.factory}) \\" for c in model.classes]
    lines += ["", "#endif", ""]
    return "\n".join(lines) + "\n"


def emit(model):
    return {"class_list.h": class_list(model), "servant_factories.h": servant_factories(model)}
