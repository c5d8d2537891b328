"""The servant classes CKovBiz<Class> and their factories KovBizSCCreer<Class>,
one header and one source per description file. Every method is one call into
the hand-written call protocol (servants/core/call_protocol.h) or servant
support (servants/core/servant.h); what differs per method is only the row of
the description it comes from.
"""
from common_operations import COMMON_OPERATIONS, OPERATOR_SLOT, OPERATOR_TRACE

PROTOCOL = "kov::protocol"
SERVANTS = "kov::servants"
SELF = "self_reference()"

# IDL scalar type -> (protocol kind, C++ type, trace format of a setter)
SCALARS = {
    "unsigned short": ("Enumeration", "CORBA::UShort", "%x"),
    "boolean": ("Boolean", "CORBA::Boolean", "%x"),
    "long": ("Long", "CORBA::Long", "%ld"),
    "double": ("Double", "CORBA::Double", "%lf"),
}


def kind(idl_type):
    if idl_type in SCALARS:
        return f"{PROTOCOL}::{SCALARS[idl_type][0]}"
    return f"{PROTOCOL}::Object<{idl_type}>"


def cpp_type(idl_type):
    return SCALARS[idl_type][1] if idl_type in SCALARS else f"{idl_type}_ptr"


def setter_format(idl_type):
    return SCALARS[idl_type][2] if idl_type in SCALARS else "%lx"


def text(value):
    return f'u"{value}"'


def result_type(model, a):
    source = model.result_type(a)
    if source is None:
        return "{}"
    module, number = source
    return f"{PROTOCOL}::{module}_type({number})"


def variant_case(model, declaring, a):
    if not a.is_variant:
        return "{}"
    selector = model.declaring_discriminant(declaring, a).selector
    return f"{{{declaring.class_table}, {selector}, {a.case}, {text(a.case_name)}}}"


def getter_text(cls, a):
    return f"{cls.name}.{a.trace_name}()"


def setter_text(cls, a):
    return f"{cls.name}.{a.trace_name}({setter_format(a.type)})"


def attribute_calls(model, cls, declaring, a):
    """The protocol call of an attribute's getter and of its setter (None when
    read-only), as the servant class `cls` makes them."""
    k = kind(a.type)
    if a.is_field:
        getter = (f"{PROTOCOL}::read_field<{k}>({SELF}, "
                  f"{{{text(getter_text(cls, a))}, {a.offset}}})")
        setter = (f"{PROTOCOL}::write_field<{k}>({SELF}, "
                  f"{{{text(setter_text(cls, a))}, {a.offset}}}, valor)")
        return getter, setter
    case = variant_case(model, declaring, a)
    getter = (f"{PROTOCOL}::read<{k}>({SELF}, {{{text(getter_text(cls, a))}, "
              f"{declaring.class_table}, {a.getter}, {result_type(model, a)}, {case}}})")
    setter = None if a.readonly else (
        f"{PROTOCOL}::write<{k}>({SELF}, {{{text(setter_text(cls, a))}, "
        f"{declaring.class_table}, {a.setter}, {{}}, {case}}}, valor)")
    return getter, setter


def discriminant_call(cls, declaring, d):
    """The discriminant setter: the enumeration setter protocol on the
    declaring class's table, with no case check."""
    return (f"{PROTOCOL}::write<{PROTOCOL}::Enumeration>({SELF}, "
            f"{{{text(f'{cls.name}.{d.name}(%x)')}, {declaring.class_table}, {d.setter}}}, valor)")


def operation_call(cls, op):
    arguments = ", ".join([SELF] + [p.name for p in op.parameters])
    if op.forwarded:
        return f"{SERVANTS}::{op.name}({arguments})"
    trace = text(f"-> {cls.name}.{OPERATOR_TRACE[op.name]}")
    function = "assign" if op.name == "Afectar" else "compare"
    return (f"{PROTOCOL}::{function}({SELF}, {{{trace}, {cls.class_table}, "
            f"{OPERATOR_SLOT[op.name]}}}, otro)")


def parameter_type(p, cls):
    idl_type = cls.interface if p.type == "Self" else p.type
    if p.direction == "out":
        return "CORBA::Boolean&" if idl_type == "boolean" else f"{idl_type}_out"
    return cpp_type(idl_type)


def result_cpp(op, cls):
    if op.result == "void":
        return "void"
    return cpp_type(cls.interface if op.result == "Self" else op.result)


def parameters(op, cls):
    return ", ".join(f"{parameter_type(p, cls)} {p.name}" for p in op.parameters)


# ---------------------------------------------------------------- declarations

def declarations(model, cls):
    s = cls.servant
    lines = [
        f"// Servant of {cls.interface}.",
        f"class {s} : public POA_{cls.interface} {{",
        "public:",
        f"    using Interface = {cls.interface};",
        "",
        f"    {s}();",
        f"    ~{s}() override;",
        f"    {s}(const {s}&) = delete;",
        f"    {s}& operator=(const {s}&) = delete;",
        "",
        "    // Outside the IDL: the stored references (not duplicated), the servant",
        "    // base and the address of the object cell.",
        "    CORBA::Object_ptr ObjetCorba() const;",
        f"    {cls.interface}_ptr ObjetInterface() const;",
        "    PortableServer::ServantBase* ObjetServant() const;",
        "    KovVmValeur* AdresseObjetKov();",
    ]
    groups = model.variant_groups(cls)
    if groups:
        lines += ["", "    // Discriminant setters, outside the IDL."]
        lines += [f"    void {d.name}(CORBA::UShort valor);" for _, d in groups]
    lines += ["", "    // IDL operations.",
              "    CORBA::ULongLong ObjetKov() override;",
              "    IKovKrnTipo_ptr EsCasoDe() override;"]
    for _, block in model.blocks(cls):
        for a in block:
            lines.append(f"    {cpp_type(a.type)} {a.name}() override;")
            if not a.readonly:
                lines.append(f"    void {a.name}({cpp_type(a.type)} valor) override;")
    for op in COMMON_OPERATIONS:
        lines.append(f"    {result_cpp(op, cls)} {op.name}({parameters(op, cls)}) override;")
    lines += [
        "",
        "private:",
        "    // The factory tells the bridge of the servant and records that it did.",
        f"    template <class Servant> friend CORBA::Object_ptr {SERVANTS}::create_servant(KovVmValeur*);",
        "",
        "    // Every call converts self from the typed reference.",
        "    CORBA::Object_ptr self_reference() const { return fields_.ObjetInterface; }",
        "",
        f"    {SERVANTS}::ServantFields<{cls.interface}> fields_;",
        "};",
        "",
    ]
    return lines


# ---------------------------------------------------------------- definitions

def method(head, call, returns):
    return [f"{head} {{", f"    {'return ' if returns else ''}{call};", "}", ""]


def definitions(model, cls):
    s, i = cls.servant, cls.interface
    lines = [
        f"// ---------------------------------------------------------------- {s}",
        "",
        f"{s}::{s}() {{ {SERVANTS}::take_references(*this, fields_); }}",
        f"{s}::~{s}() {{ {SERVANTS}::unregister_and_release(fields_); }}",
        "",
        # Defined out of line, so that the library exports them.
        f"CORBA::Object_ptr {s}::ObjetCorba() const {{ return fields_.ObjetCorba; }}",
        f"{i}_ptr {s}::ObjetInterface() const {{ return fields_.ObjetInterface; }}",
        f"PortableServer::ServantBase* {s}::ObjetServant() const {{ return fields_.ObjetServant; }}",
        f"KovVmValeur* {s}::AdresseObjetKov() {{ return &fields_.Cellule; }}",
        "",
    ]
    for declaring, d in model.variant_groups(cls):
        lines += method(f"void {s}::{d.name}(CORBA::UShort valor)",
                        discriminant_call(cls, declaring, d), False)
    lines += method(f"CORBA::ULongLong {s}::ObjetKov()",
                    f"{SERVANTS}::widen_with_sign(fields_.ObjetKov)", True)
    lines += method(f"IKovKrnTipo_ptr {s}::EsCasoDe()", f"{SERVANTS}::EsCasoDe({SELF})", True)
    for declaring, block in model.blocks(cls):
        for a in block:
            getter, setter = attribute_calls(model, cls, declaring, a)
            t = cpp_type(a.type)
            lines += method(f"{t} {s}::{a.name}()", getter, True)
            if setter:
                lines += method(f"void {s}::{a.name}({t} valor)", setter, False)
    for op in COMMON_OPERATIONS:
        lines += method(f"{result_cpp(op, cls)} {s}::{op.name}({parameters(op, cls)})",
                        operation_call(cls, op), op.result != "void")
    lines += method(f"CORBA::Object_ptr {cls.factory}(KovVmValeur* objet)",
                    f"{SERVANTS}::create_servant<{s}>(objet)", True)
    return lines


def emit(model):
    outputs = {}
    for subsystem, classes in model.subsystems:
        guard = f"KOV_GENERATED_{subsystem.upper()}_SERVANTS_H"
        header = [
            "// Generated from the class descriptions: do not edit.",
            f"#ifndef {guard}",
            f"#define {guard}",
            "",
            '#include "KovBiz.hh"',
            '#include "servants/core/servant.h"',
            "",
        ]
        source = [
            "// Generated from the class descriptions: do not edit.",
            f'#include "servants/{subsystem}_servants.h"',
            "",
            '#include "servants/class_registry.h"',
            '#include "servants/core/call_protocol.h"',
            "",
        ]
        for c in sorted(classes, key=lambda c: c.type_number):
            header += declarations(model, c)
            source += definitions(model, c)
        header += ["#endif", ""]
        outputs[f"servants/{subsystem}_servants.h"] = "\n".join(header)
        outputs[f"servants/{subsystem}_servants.cc"] = "\n".join(source)
    return outputs
