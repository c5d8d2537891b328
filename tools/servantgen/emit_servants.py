"""The servant classes CKovBiz<Class> and their factories KovBizSCCreer<Class>,
one header and one source per description file. Every method is one call into
the hand-written call protocol (servants/core/call_protocol.h) or servant
support (servants/core/servant.h); what differs per method is only the row of
the description it comes from.
"""
from common_operations import COMMON_OPERATIONS, OPERATOR_SLOT, OPERATOR_TRACE

PROTOCOL = "kov::protocol"
SERVANTS = "kov::servants"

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


def result_type(a):
    if not a.is_object:
        return "{}"
    module, number = a.type_getter
    return f"{PROTOCOL}::{'kernel_type' if module == 'KovKrnSC' else 'module_type'}({number})"


def variant_case(declaring, a):
    if not a.variant:
        return "{}"
    discriminant = next(d for d in declaring.discriminants if d.name == a.variant.discriminant)
    return (f"{{{declaring.class_table}, {discriminant.selector}, {a.variant.case}, "
            f"{text(a.variant.case_name)}}}")


def parameter_type(p, cls):
    idl_type = cls.interface if p.type == "Self" else p.type
    if p.direction == "out":
        return "CORBA::Boolean&" if idl_type == "boolean" else f"{idl_type}_out"
    return cpp_type(idl_type)


def result_cpp(op, cls):
    if op.result == "void":
        return "void"
    return cpp_type(cls.interface if op.result == "Self" else op.result)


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
        parameters = ", ".join(f"{parameter_type(p, cls)} {p.name}" for p in op.parameters)
        lines.append(f"    {result_cpp(op, cls)} {op.name}({parameters}) override;")
    lines += [
        "",
        "private:",
        "    // Every call converts self from the typed reference.",
        "    CORBA::Object_ptr self_reference() const { return fields_.ObjetInterface; }",
        "",
        f"    {SERVANTS}::ServantFields<{cls.interface}> fields_;",
        "};",
        "",
    ]
    return lines


# ---------------------------------------------------------------- definitions

def attribute_methods(cls, declaring, a):
    s, self_ = cls.servant, "self_reference()"
    getter_text = text(f"{cls.name}.{a.trace_name}()")
    setter_text = text(f"{cls.name}.{a.trace_name}({setter_format(a.type)})")
    t = cpp_type(a.type)
    if a.field_offset is not None:
        lines = [f"{t} {s}::{a.name}() {{",
                 f"    return {PROTOCOL}::read_field<{kind(a.type)}>({self_}, "
                 f"{{{getter_text}, {a.field_offset}}});", "}"]
        lines += [f"void {s}::{a.name}({t} valor) {{",
                  f"    {PROTOCOL}::write_field<{kind(a.type)}>({self_}, "
                  f"{{{setter_text}, {a.field_offset}}}, valor);", "}"]
        return lines
    case = variant_case(declaring, a)
    lines = [f"{t} {s}::{a.name}() {{",
             f"    return {PROTOCOL}::read<{kind(a.type)}>({self_}, {{{getter_text}, "
             f"{declaring.class_table}, {a.getter}, {result_type(a)}, {case}}});", "}"]
    if not a.readonly:
        lines += [f"void {s}::{a.name}({t} valor) {{",
                  f"    {PROTOCOL}::write<{kind(a.type)}>({self_}, {{{setter_text}, "
                  f"{declaring.class_table}, {a.setter}, {{}}, {case}}}, valor);", "}"]
    return lines


def operation_method(cls, op):
    s = cls.servant
    parameters = ", ".join(f"{parameter_type(p, cls)} {p.name}" for p in op.parameters)
    arguments = ", ".join(["self_reference()"] + [p.name for p in op.parameters])
    head = f"{result_cpp(op, cls)} {s}::{op.name}({parameters}) {{"
    ret = "" if op.result == "void" else "return "
    if op.forwarded:
        body = f"    {ret}{SERVANTS}::{op.name}({arguments});"
    else:
        trace = text(f"-> {cls.name}.{OPERATOR_TRACE[op.name]}")
        function = "assign" if op.name == "Afectar" else "compare"
        body = (f"    {ret}{PROTOCOL}::{function}(self_reference(), {{{trace}, {cls.class_table}, "
                f"{OPERATOR_SLOT[op.name]}}}, otro);")
    return [head, body, "}"]


def definitions(model, cls):
    s = cls.servant
    lines = [
        f"// ---------------------------------------------------------------- {s}",
        "",
        f"{s}::{s}() {{ {SERVANTS}::take_references(*this, fields_); }}",
        "",
        f"{s}::~{s}() {{ {SERVANTS}::unregister_and_release(fields_); }}",
        "",
    ]
    for declaring, d in model.variant_groups(cls):
        lines += [f"void {s}::{d.name}(CORBA::UShort valor) {{",
                  f"    {PROTOCOL}::write<{PROTOCOL}::Enumeration>(self_reference(), "
                  f"{{{text(f'{cls.name}.{d.name}(%x)')}, {declaring.class_table}, {d.setter}}}, "
                  "valor);", "}", ""]
    # The accessors outside the IDL are defined out of line, so that they are
    # exported from the library.
    lines += [f"CORBA::Object_ptr {s}::ObjetCorba() const {{ return fields_.ObjetCorba; }}",
              f"{cls.interface}_ptr {s}::ObjetInterface() const {{ return fields_.ObjetInterface; }}",
              f"PortableServer::ServantBase* {s}::ObjetServant() const {{ return fields_.ObjetServant; }}",
              f"KovVmValeur* {s}::AdresseObjetKov() {{ return &fields_.Cellule; }}", ""]
    lines += [f"CORBA::ULongLong {s}::ObjetKov() {{ return {SERVANTS}::widen_with_sign("
              "fields_.ObjetKov); }", "",
              f"IKovKrnTipo_ptr {s}::EsCasoDe() {{ return {SERVANTS}::EsCasoDe(self_reference()); }}",
              ""]
    for declaring, block in model.blocks(cls):
        for a in block:
            lines += attribute_methods(cls, declaring, a)
            lines.append("")
    for op in COMMON_OPERATIONS:
        lines += operation_method(cls, op)
        lines.append("")
    lines += [f"CORBA::Object_ptr {cls.factory}(KovVmValeur* objet) {{",
              f"    return {SERVANTS}::create_servant<{s}>(objet);", "}", ""]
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
        for c in sorted(classes, key=lambda c: c.type_number):
            header += declarations(model, c)
        header += ["#endif", ""]
        source = [
            "// Generated from the class descriptions: do not edit.",
            f'#include "servants/{subsystem}_servants.h"',
            "",
            '#include "servant_factories.h"',
            '#include "servants/core/call_protocol.h"',
            "",
        ]
        for c in sorted(classes, key=lambda c: c.type_number):
            source += definitions(model, c)
        outputs[f"servants/{subsystem}_servants.h"] = "\n".join(header)
        outputs[f"servants/{subsystem}_servants.cc"] = "\n".join(source)
    return outputs
