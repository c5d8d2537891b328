"""KovBiz.idl: every interface declared ahead, the enumerations, the 45 business
interfaces and the module interface, all at file scope."""
from common_operations import COMMON_OPERATIONS
from module_interface import generate_module_interface


def _type(idl_type, cls):
    return cls.interface if idl_type == "Self" else idl_type


def _operation(op, cls):
    parameters = ", ".join(f"{p.direction} {_type(p.type, cls)} {p.name}" for p in op.parameters)
    return f"  {_type(op.result, cls)} {op.name}({parameters});"


def business_interface(model, cls):
    lines = [f"interface {cls.interface} {{",
             "  readonly attribute unsigned long long ObjetKov;",
             "  readonly attribute IKovKrnTipo EsCasoDe;"]
    for _, block in model.blocks(cls):
        for a in block:
            access = "readonly attribute" if a.readonly else "attribute"
            lines.append(f"  {access} {a.type} {a.name};")
    lines += [_operation(op, cls) for op in COMMON_OPERATIONS]
    lines.append("};")
    return lines


def enumeration(e):
    # The members are prefixed with the type's name: enumerators live at file
    # scope, where two enumerations could otherwise clash.
    members = e.members or ["SinValor"]
    return [f"enum {e.name} {{ " + ", ".join(f"{e.name}_{m}" for m in members) + " };"]


def emit(model):
    lines = [
        "// Generated from the class descriptions: do not edit.",
        "#ifndef KOVBIZ_IDL",
        "#define KOVBIZ_IDL",
        "",
        '#include "KovKrn.idl"',
        "",
        "interface IKovBiz;",
    ]
    lines += [f"interface {c.interface};" for c in model.classes]
    lines.append("")
    for e in model.enumerations:
        lines += enumeration(e)
    lines.append("")
    for c in model.classes:
        lines += business_interface(model, c)
        lines.append("")
    lines += generate_module_interface(model)
    lines.append("")
    lines.append("#endif")
    return {"idl/KovBiz.idl": "\n".join(lines) + "\n"}
