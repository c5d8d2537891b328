"""The class descriptions: loading, the model the emitters read, and the checks.

A description file (servants/<folder>/classes.toml) holds:

[[enumeration]]            an enumeration type of the IDL (no operation uses it)
    name                   "ClaseContingente"
    members                optional list of member names; the IDL prefixes each
                           with the enumeration's name so that they do not clash

[[class]]                  one business class
    name                   business class name ("IContrato")
    type_number            1..45, the class's place in the registry
    class_table            byte offset of the class's table word in the business
                           module's table
    creatable              whether the module servant has a creation operation
    ancestors              the classes whose attribute blocks come before the
                           class's own, base first (["IObjetoNegocio"]); each
                           ancestor's own ancestors are the ones listed before it

[[class.attribute]]        one attribute the class itself declares, in IDL order
    name                   IDL name ("FechaFirma", "Contingente_PorPedazo_Cantidad")
    type                   IDL type: "unsigned short" (an enumeration), "boolean",
                           "long", "double", or an interface ("IKovKrnFecha",
                           "IKovBizIUsuario")
    readonly               true for a read-only attribute (getter only)
    setter, getter         slots of the attribute's pair in the class table,
                           written out (getter = setter + 4)
    type_getter            object attributes: "KovKrnSCKovType<N>_get" or
                           "KovBizSCKovType<N>_get", the type of the result
    field_offset           instead of slots: the byte offset of the field that the
                           kernel's field access reads and writes (the amount)
    variant                variant attributes: { discriminant = "Contingente",
                           case = 1, case_name = "PorPedazo", field = "Cantidad" },
                           the field name being what the trace shows

[[class.discriminant]]     one variant group the class declares
    name                   the discriminant ("Contingente")
    setter, getter         the discriminant's pair, which follows the group's pairs
    selector               the selector slot, after the class's last pair

The checks refuse a description that breaks these rules, naming the row.
"""
import re
import tomllib
from dataclasses import dataclass, field
from typing import Optional

from common_operations import COMMON_OPERATIONS

CLASS_COUNT = 45
FIRST_PAIR = 88  # setter slot of a class's first own attribute

SCALAR_TYPES = ("unsigned short", "boolean", "long", "double")
# The kernel's interfaces that business attributes and operations use, with the
# number N of their type getter KovKrnSCKovType<N>_get.
KERNEL_TYPES = {
    "IKovKrnBinario": 1,
    "IKovKrnCaracter": 2,
    "IKovKrnFecha": 3,
    "IKovKrnObjeto": 7,
    "IKovKrnTipo": 9,
    "IKovKrnDeposito": 14,
    "IKovKrnModulo": 15,
    "IKovKrnLlamada": 16,
    "IKovKrnIColeccion": 20,
    "IKovKrnBoleano": 24,
}
# Kinds of field the kernel's field access reads and writes.
FIELD_TYPES = ("unsigned short", "double")

CLASS_KEYS = {"name", "type_number", "class_table", "creatable", "ancestors", "attribute",
              "discriminant"}
ATTRIBUTE_KEYS = {"name", "type", "readonly", "setter", "getter", "type_getter", "field_offset",
                  "variant"}
VARIANT_KEYS = {"discriminant", "case", "case_name", "field"}
DISCRIMINANT_KEYS = {"name", "setter", "getter", "selector"}
ENUMERATION_KEYS = {"name", "members"}

TYPE_GETTER = re.compile(r"^(KovKrnSC|KovBizSC)KovType(\d+)_get$")


class DescriptionError(Exception):
    pass


@dataclass
class Variant:
    discriminant: str
    case: int
    case_name: str
    field: str


@dataclass
class Attribute:
    name: str
    type: str
    readonly: bool
    setter: Optional[int]
    getter: Optional[int]
    type_getter: Optional[tuple]  # ("KovKrnSC" or "KovBizSC", N)
    field_offset: Optional[int]
    variant: Optional[Variant]
    row: str  # where the row stands, for messages

    @property
    def is_object(self):
        return self.type not in SCALAR_TYPES

    @property
    def trace_name(self):
        return self.variant.field if self.variant else self.name


@dataclass
class Discriminant:
    name: str
    setter: int
    getter: int
    selector: int
    row: str


@dataclass
class BusinessClass:
    name: str
    type_number: int
    class_table: int
    creatable: bool
    ancestors: list
    attributes: list
    discriminants: list
    source: str  # the description file
    subsystem: str  # the folder of the description file ("core")

    @property
    def interface(self):
        return interface_name(self.name)

    @property
    def servant(self):
        return "C" + self.interface[1:]

    @property
    def factory(self):
        return "KovBizSCCreer" + self.name


@dataclass
class Enumeration:
    name: str
    members: list
    row: str


@dataclass
class Model:
    classes: list  # by type number
    enumerations: list
    subsystems: list  # (folder name, classes of that description file)
    by_name: dict = field(default_factory=dict)

    def blocks(self, cls):
        """The attribute blocks of a class's interface, in IDL order: each
        ancestor's own attributes, then the class's, with the declaring class."""
        return [(self.by_name[a], self.by_name[a].attributes) for a in cls.ancestors] + [
            (cls, cls.attributes)]

    def variant_groups(self, cls):
        """The variant groups an interface holds, declared or inherited:
        (declaring class, discriminant)."""
        return [(declaring, d) for declaring, _ in self.blocks(cls)
                for d in declaring.discriminants]


def interface_name(class_name):
    return "IKovBiz" + class_name


def _refuse_unknown_keys(row, keys, allowed):
    unknown = sorted(set(keys) - allowed)
    if unknown:
        raise DescriptionError(f"{row}: unknown key(s) {', '.join(unknown)}")


def _require(row, data, keys):
    for key in keys:
        if key not in data:
            raise DescriptionError(f"{row}: missing '{key}'")


def _integer(row, data, key):
    value = data.get(key)
    if value is None:
        return None
    if not isinstance(value, int) or isinstance(value, bool) or value < 0:
        raise DescriptionError(f"{row}: '{key}' must be a non-negative integer")
    return value


def _load_attribute(row, data):
    _refuse_unknown_keys(row, data, ATTRIBUTE_KEYS)
    _require(row, data, ("name", "type"))
    variant = None
    if "variant" in data:
        v = data["variant"]
        _refuse_unknown_keys(f"{row}, variant", v, VARIANT_KEYS)
        _require(f"{row}, variant", v, VARIANT_KEYS)
        variant = Variant(v["discriminant"], v["case"], v["case_name"], v["field"])
    type_getter = None
    if "type_getter" in data:
        match = TYPE_GETTER.match(data["type_getter"])
        if not match:
            raise DescriptionError(
                f"{row}: type_getter '{data['type_getter']}' is neither "
                "KovKrnSCKovType<N>_get nor KovBizSCKovType<N>_get")
        type_getter = (match.group(1), int(match.group(2)))
    return Attribute(
        name=data["name"], type=data["type"], readonly=bool(data.get("readonly", False)),
        setter=_integer(row, data, "setter"), getter=_integer(row, data, "getter"),
        type_getter=type_getter, field_offset=_integer(row, data, "field_offset"),
        variant=variant, row=row)


def _load_class(path, subsystem, data):
    row = f"{path}: class {data.get('name', '?')}"
    _refuse_unknown_keys(row, data, CLASS_KEYS)
    _require(row, data, ("name", "type_number", "class_table", "creatable", "ancestors"))
    attributes = [
        _load_attribute(f"{row}, attribute {a.get('name', '#' + str(i + 1))}", a)
        for i, a in enumerate(data.get("attribute", []))]
    discriminants = []
    for d in data.get("discriminant", []):
        drow = f"{row}, discriminant {d.get('name', '?')}"
        _refuse_unknown_keys(drow, d, DISCRIMINANT_KEYS)
        _require(drow, d, DISCRIMINANT_KEYS)
        discriminants.append(Discriminant(d["name"], _integer(drow, d, "setter"),
                                          _integer(drow, d, "getter"),
                                          _integer(drow, d, "selector"), drow))
    return BusinessClass(
        name=data["name"], type_number=data["type_number"], class_table=data["class_table"],
        creatable=bool(data["creatable"]), ancestors=list(data["ancestors"]),
        attributes=attributes, discriminants=discriminants, source=str(path),
        subsystem=subsystem)


def load(paths):
    """Reads the description files and checks them; returns the Model."""
    classes, enumerations, subsystems = [], [], []
    for path in paths:
        subsystem = path.parent.name
        with open(path, "rb") as f:
            data = tomllib.load(f)
        own = [_load_class(path, subsystem, c) for c in data.get("class", [])]
        classes += own
        subsystems.append((subsystem, own))
        for e in data.get("enumeration", []):
            erow = f"{path}: enumeration {e.get('name', '?')}"
            _refuse_unknown_keys(erow, e, ENUMERATION_KEYS)
            _require(erow, e, ("name",))
            enumerations.append(Enumeration(e["name"], list(e.get("members", [])), erow))
    classes.sort(key=lambda c: c.type_number)
    model = Model(classes=classes, enumerations=enumerations, subsystems=subsystems,
                  by_name={c.name: c for c in classes})
    check(model)
    return model


# ---------------------------------------------------------------- checks

def check(model):
    numbers = [c.type_number for c in model.classes]
    if numbers != list(range(1, CLASS_COUNT + 1)):
        raise DescriptionError(f"type numbers must be exactly 1..{CLASS_COUNT}, got {numbers}")
    if len(model.by_name) != len(model.classes):
        raise DescriptionError("a class name is described twice")
    tables = [c.class_table for c in model.classes]
    if len(set(tables)) != len(tables):
        raise DescriptionError("two classes share a class-table offset")
    names = [e.name for e in model.enumerations]
    if len(set(names)) != len(names):
        raise DescriptionError("an enumeration is described twice")
    for c in model.classes:
        _check_ancestors(model, c)
        for a in c.attributes:
            _check_attribute(model, c, a)
        _check_pairs(c)
        _check_variant_groups(c)
        _check_member_names(model, c)


def _check_ancestors(model, c):
    for i, name in enumerate(c.ancestors):
        ancestor = model.by_name.get(name)
        row = f"{c.source}: class {c.name}"
        if ancestor is None:
            raise DescriptionError(f"{row}: ancestor {name} is not a described class")
        if ancestor is c:
            raise DescriptionError(f"{row}: a class is not its own ancestor")
        if ancestor.ancestors != c.ancestors[:i]:
            raise DescriptionError(
                f"{row}: ancestor {name} descends from {ancestor.ancestors}, "
                f"which must be the ancestors listed before it ({c.ancestors[:i]})")


def _check_attribute(model, c, a):
    row = a.row
    if a.type not in SCALAR_TYPES and a.type not in KERNEL_TYPES and not (
            a.type.startswith("IKovBiz") and a.type[len("IKovBiz"):] in model.by_name):
        raise DescriptionError(f"{row}: unknown type '{a.type}'")
    if a.field_offset is not None:
        if a.setter is not None or a.getter is not None:
            raise DescriptionError(f"{row}: a field has no class-table slots")
        if a.type not in FIELD_TYPES:
            raise DescriptionError(f"{row}: the kernel's field access serves only {FIELD_TYPES}")
        if a.variant or a.readonly:
            raise DescriptionError(f"{row}: a field is read/write and not a variant")
    else:
        if a.getter is None or a.setter is None:
            raise DescriptionError(f"{row}: needs both slots of its pair (setter and getter)")
        _check_pair(row, a.setter, a.getter)
    if a.is_object:
        if a.type_getter is None:
            raise DescriptionError(f"{row}: an object attribute needs its type_getter")
        module, number = a.type_getter
        expected = (("KovKrnSC", KERNEL_TYPES[a.type]) if a.type in KERNEL_TYPES else
                    ("KovBizSC", model.by_name[a.type[len("IKovBiz"):]].type_number))
        if (module, number) != expected:
            raise DescriptionError(
                f"{row}: type_getter {module}KovType{number}_get does not give {a.type} "
                f"(that is {expected[0]}KovType{expected[1]}_get)")
    elif a.type_getter is not None:
        raise DescriptionError(f"{row}: a scalar attribute has no type_getter")
    if a.variant:
        v = a.variant
        if v.discriminant not in [d.name for d in c.discriminants]:
            raise DescriptionError(
                f"{row}: discriminant {v.discriminant} is not declared by class {c.name}")
        if not isinstance(v.case, int) or v.case < 1:
            raise DescriptionError(f"{row}: the case number must be a positive integer")
        expected_name = f"{v.discriminant}_{v.case_name}_{v.field}"
        if a.name != expected_name:
            raise DescriptionError(f"{row}: a variant attribute is named {expected_name}")


def _check_pair(row, setter, getter):
    if getter != setter + 4:
        raise DescriptionError(f"{row}: getter +{getter} must be setter +{setter} + 4")
    if setter < FIRST_PAIR or (setter - FIRST_PAIR) % 8 != 0:
        raise DescriptionError(f"{row}: setter +{setter} is not a pair slot (88 + 8j)")


def _check_pairs(c):
    seen = {}
    for item in c.attributes + c.discriminants:
        if getattr(item, "field_offset", None) is not None:
            continue
        if item.setter in seen:
            raise DescriptionError(f"{item.row}: pair +{item.setter} is already {seen[item.setter]}")
        seen[item.setter] = item.name


def _check_variant_groups(c):
    pairs = [a.setter for a in c.attributes if a.setter is not None] + [
        d.setter for d in c.discriminants]
    for d in c.discriminants:
        _check_pair(d.row, d.setter, d.getter)
        group = sorted(a.setter for a in c.attributes
                       if a.variant and a.variant.discriminant == d.name)
        if not group:
            raise DescriptionError(f"{d.row}: no variant attribute belongs to this group")
        expected = list(range(d.setter - 8 * len(group), d.setter, 8))
        if group != expected:
            raise DescriptionError(
                f"{d.row}: the group's pairs {group} must stand right before the "
                f"discriminant's pair +{d.setter} (expected {expected})")
        if d.selector != max(pairs) + 8:
            raise DescriptionError(
                f"{d.row}: selector +{d.selector} must follow the class's last pair "
                f"+{max(pairs)} (+{max(pairs) + 8})")


def _check_member_names(model, c):
    # IDL names within an interface may not differ by case alone.
    seen = {"objetkov": "ObjetKov", "escasode": "EsCasoDe"}
    members = [(a.name, a.row) for _, block in model.blocks(c) for a in block] + [
        (op.name, f"{c.source}: class {c.name}") for op in COMMON_OPERATIONS]
    for name, row in members:
        if name.lower() in seen:
            raise DescriptionError(f"{row}: {name} clashes with {seen[name.lower()]}")
        seen[name.lower()] = name
