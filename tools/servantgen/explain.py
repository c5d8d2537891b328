"""servantgen --explain Class.Member: where one operation is served. Prints
the declaring class, class table, slots, type getter, variant case, trace
texts and the generated call, for an attribute, a discriminant setter, a
common operation, or an operation of the module interface IKovBiz."""
from common_operations import COMMON_OPERATIONS
from description import DescriptionError, interface_name
from emit_module_servant import MODULE_OBJECT_CALL, class_object_call, creation_call
from emit_servants import (attribute_calls, discriminant_call, getter_text, operation_call,
                           setter_text)

OBJECT_CALLS = {
    "ObjetKov": "kov::servants::widen_with_sign(fields_.ObjetKov)  (no runtime call, no trace)",
    "EsCasoDe": "kov::servants::EsCasoDe(self_reference())  (the kernel's CORBA server module)",
}


def _class(model, name):
    for c in model.classes:
        if name in (c.name, c.interface, c.servant):
            return c
    return None


def _generated_in(cls):
    return f"build/generated/servants/{cls.subsystem}_servants.cc, {cls.servant}"


def _type_getter(model, a):
    source = model.result_type(a)
    if source is None:
        return f"none: {a.type}, no result conversion"
    module, n = source
    return f"{'KovKrnSC' if module == 'kernel' else 'KovBizSC'}KovType{n}_get ({a.type})"


def _attribute(model, cls, declaring, a):
    getter, setter = attribute_calls(model, cls, declaring, a)
    lines = [f"{cls.name}.{a.name}: {'read-only ' if a.readonly else ''}attribute of "
             f"{cls.interface}",
             f"  declared by  {declaring.name} ({declaring.source})"]
    if a.is_field:
        lines.append(f"  served by    the kernel's field access at offset {a.offset} of the object's"
                     " data, no class table")
    else:
        lines.append(f"  class table  {declaring.class_table} (the declaring class's)")
        lines.append(f"  slots        getter +{a.getter}"
                     + ("" if a.readonly else f", setter +{a.setter}"))
    lines.append(f"  type getter  {_type_getter(model, a)}")
    if a.is_variant:
        d = model.declaring_discriminant(declaring, a)
        lines.append(f"  case         {a.case} \"{a.case_name}\" of {d.name}: discriminant byte 33,"
                     f" selector +{d.selector} of table {declaring.class_table}")
    lines.append(f"  trace        \"{getter_text(cls, a)}\""
                 + ("" if a.readonly else f", \"{setter_text(cls, a)}\""))
    lines.append(f"  getter call  {getter}")
    if setter:
        lines.append(f"  setter call  {setter}")
    lines.append(f"  served in    {_generated_in(cls)}")
    return lines


def _module_operation(model, member):
    if member == "KovBiz":
        return ["IKovBiz.KovBiz: the module's registration, entry trace only",
                f"  call         {MODULE_OBJECT_CALL}",
                "  served in    build/generated/servants/module_servant.cc, CKovBiz"]
    creation = member.endswith("1") and _class(model, member[:-1])
    cls = _class(model, member[:-1] if creation else member)
    if cls is None or (creation and not cls.creatable):
        return None
    if creation:
        return [f"IKovBiz.{member}: creates an object of {cls.name}",
                f"  class table  {cls.class_table}, creation entry +4",
                f"  type getter  KovBizSCKovType{cls.type_number}_get ({cls.interface})",
                f"  call         {creation_call(cls)}",
                "  served in    build/generated/servants/module_servant.cc, CKovBiz"]
    return [f"IKovBiz.{member}: the class object of {cls.name} (type {cls.type_number}), "
            "entry trace only",
            f"  call         {class_object_call(cls)}",
            "  served in    build/generated/servants/module_servant.cc, CKovBiz"]


def explain(model, what):
    """The lines that describe Class.Member, or a DescriptionError."""
    if "." not in what:
        raise DescriptionError(f"--explain wants Class.Member, as IArticulo.Etiqueta; got '{what}'")
    class_name, member = what.split(".", 1)
    if class_name in ("IKovBiz", "CKovBiz"):
        lines = _module_operation(model, member)
        if lines:
            return lines
        raise DescriptionError(f"IKovBiz has no operation {member}")
    cls = _class(model, class_name)
    if cls is None:
        raise DescriptionError(f"no described class {class_name}")
    for declaring, block in model.blocks(cls):
        for a in block:
            if a.name == member:
                return _attribute(model, cls, declaring, a)
    for declaring, d in model.variant_groups(cls):
        if d.name == member:
            return [f"{cls.name}.{member}: discriminant setter outside the IDL",
                    f"  declared by  {declaring.name}; setter +{d.setter} of table "
                    f"{declaring.class_table}, no case check",
                    f"  call         {discriminant_call(cls, declaring, d)}",
                    f"  served in    {_generated_in(cls)}"]
    if member in OBJECT_CALLS:
        return [f"{cls.name}.{member}: {OBJECT_CALLS[member]}", f"  served in    {_generated_in(cls)}"]
    for op in COMMON_OPERATIONS:
        if op.name == member:
            route = ("forwarded to the kernel's CORBA server module" if op.forwarded
                     else f"the call protocol on the class's own table {cls.class_table}")
            return [f"{cls.name}.{member}: common operation, {route}",
                    f"  call         {operation_call(cls, op)}",
                    f"  served in    {_generated_in(cls)}"]
    raise DescriptionError(f"{interface_name(cls.name)} has no member {member}")
