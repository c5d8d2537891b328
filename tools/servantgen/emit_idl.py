"""KovBiz.idl: every interface declared ahead (they name one another in
cycles), the enumerations, the 45 business interfaces and the module
interface IKovBiz, all at file scope. Business interfaces are flat: each
repeats the blocks of its ancestors."""
from common_operations import COMMON_OPERATIONS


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


def module_interface(model):
    """IKovBiz: ObjetKov, one class attribute per class, one creation
    operation per creatable class, then KovBiz()."""
    lines = ["interface IKovBiz {", "  readonly attribute unsigned long long ObjetKov;"]
    lines += [f"  readonly attribute IKovKrnTipo {c.name};" for c in model.classes]
    lines += [f"  {c.interface} {c.name}1();" for c in model.classes if c.creatable]
    lines += ["  IKovKrnModulo KovBiz();", "};"]
    return lines


def enumeration(name):
    # No operation uses these types and their members are the runtime's; an
    # IDL enumeration needs one member, prefixed with the type's name since
    # enumerators live at file scope.
    return [f"enum {name} {{ {name}_SinValor }};"]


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
    for name in model.enumerations:
        lines += enumeration(name)
    lines.append("")
    for c in model.classes:
        lines += business_interface(model, c)
        lines.append("")
    lines += module_interface(model)
    lines += ["", "#endif"]
    return {"idl/KovBiz.idl": "\n".join(lines) + "\n"}
