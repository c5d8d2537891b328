"""The class descriptions: loading them, and the model the emitters read.

A description file (servants/<folder>/classes.toml) says only what cannot be
derived. One [[class]] per business class:

    name           business class name ("IContrato")
    type_number    its place in the registry, 1 to 45
    class_table    byte offset of the class's table word in the business
                   module's table
    creatable      whether the module servant has a creation operation for it
    parent         its direct base ("IObjetoNegocio"), or the list of its direct
                   bases where it has two (["IDocumento", "ITransaccion"]);
                   left out for a class with no base
    attributes     the attributes the class declares itself, in IDL order, one
                   inline table a line:
        name       IDL name ("FechaFirma", "Contingente_PorPedazo_Cantidad")
        type       IDL type: "unsigned short" (an enumeration), "boolean", "long",
                   "double", or an interface ("IKovKrnFecha", "IKovBizIUsuario")
        readonly   true for a read-only attribute (getter only)
        setter, getter
                   the attribute's slots in the class table, written out
        offset     instead of slots: the byte offset of the field that the
                   kernel's field access reads and writes (the amount)
        case       a variant attribute's case number; its name is
                   <discriminant>_<case name>_<field>
    discriminants  the variant groups the class declares, one inline table each:
        name       the discriminant ("Contingente")
        setter, getter
                   the discriminant's own pair, which follows the group's pairs
        selector   the selector slot, after the class's last pair

and, at the top of a file, `enumerations`: the names of the IDL's enumeration
types (no operation uses them).

Derived, never written: the chain of attribute blocks (each ancestor's block
once, base first), the type getter of an object result (kernel type N for the
kernel's interfaces, module type N for the module's own), a variant
attribute's discriminant, case name and traced field name.

The checks that refuse a description are in checks.py.
"""
import tomllib
from dataclasses import dataclass, field
from typing import Optional

from checks import check
from vocabulary import KERNEL_TYPES, MODULE_INTERFACE_PREFIX, SCALAR_TYPES, DescriptionError

FILE_KEYS = {"enumerations", "class"}
CLASS_KEYS = {"name", "type_number", "class_table", "creatable", "parent", "attributes",
              "discriminants"}
ATTRIBUTE_KEYS = {"name", "type", "readonly", "setter", "getter", "offset", "case"}
DISCRIMINANT_KEYS = {"name", "setter", "getter", "selector"}


@dataclass
class Attribute:
    name: str
    type: str
    readonly: bool
    setter: Optional[int]
    getter: Optional[int]
    offset: Optional[int]  # a field of the kernel's field access, instead of slots
    case: Optional[int]  # a variant attribute's case number
    row: str  # where the row stands, for messages

    @property
    def is_object(self):
        return self.type not in SCALAR_TYPES

    @property
    def is_field(self):
        return self.offset is not None

    @property
    def is_variant(self):
        return self.case is not None

    @property
    def variant_parts(self):
        """(discriminant, case name, field) of a variant attribute's name."""
        return tuple(self.name.split("_"))

    @property
    def discriminant(self):
        return self.variant_parts[0]

    @property
    def case_name(self):
        return self.variant_parts[1]

    @property
    def trace_name(self):
        """A variant attribute is traced under its field's name alone."""
        return self.variant_parts[2] if self.is_variant else self.name

    @property
    def pair(self):
        """The setter slot of the attribute's pair (a read-only one has its
        pair too, its setter unused); None for a field."""
        if self.is_field:
            return None
        return self.setter if self.setter is not None else self.getter - 4


@dataclass
class Discriminant:
    name: str
    setter: int
    getter: int
    selector: int
    row: str

    @property
    def pair(self):
        return self.setter


@dataclass
class BusinessClass:
    name: str
    type_number: int
    class_table: int
    creatable: bool
    parents: list  # names of the direct bases
    attributes: list
    discriminants: list
    source: str  # the description file
    subsystem: str  # the folder of the description file ("core")
    row: str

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
class Model:
    classes: list  # by type number
    enumerations: list
    subsystems: list  # (folder name, classes of that description file)
    by_name: dict = field(default_factory=dict)

    def ancestors(self, cls):
        """The classes whose blocks come before the class's own: every base,
        after its own ancestors, base first, each once however many paths
        reach it."""
        order = []

        def visit(c):
            for name in c.parents:
                base = self.by_name[name]
                visit(base)
                if base not in order:
                    order.append(base)

        visit(cls)
        return order

    def blocks(self, cls):
        """The attribute blocks of a class's interface, in IDL order, each with
        the class that declares it."""
        return [(c, c.attributes) for c in self.ancestors(cls) + [cls]]

    def variant_groups(self, cls):
        """The variant groups an interface holds, declared or inherited:
        (declaring class, discriminant)."""
        return [(declaring, d) for declaring, _ in self.blocks(cls) for d in declaring.discriminants]

    def result_type(self, attribute):
        """Where an object result's type handle comes from: ("kernel", N) or
        ("module", N); None for a scalar."""
        if not attribute.is_object:
            return None
        if attribute.type in KERNEL_TYPES:
            return ("kernel", KERNEL_TYPES[attribute.type])
        return ("module", self.by_name[attribute.type[len(MODULE_INTERFACE_PREFIX):]].type_number)

    def declaring_discriminant(self, declaring, attribute):
        return next(d for d in declaring.discriminants if d.name == attribute.discriminant)


def interface_name(class_name):
    return MODULE_INTERFACE_PREFIX + class_name


# ---------------------------------------------------------------- loading

def _refuse_unknown_keys(row, data, allowed):
    unknown = sorted(set(data) - allowed)
    if unknown:
        raise DescriptionError(f"{row}: unknown key(s) {', '.join(unknown)}")


def _require(row, data, keys):
    for key in keys:
        if key not in data:
            raise DescriptionError(f"{row}: missing '{key}'")


def _integer(row, data, key, minimum=0):
    value = data.get(key)
    if value is None:
        return None
    if not isinstance(value, int) or isinstance(value, bool) or value < minimum:
        raise DescriptionError(f"{row}: '{key}' must be an integer of at least {minimum}")
    return value


def _text(row, data, key):
    value = data.get(key)
    if not isinstance(value, str) or not value:
        raise DescriptionError(f"{row}: '{key}' must be a name")
    return value


def _load_attribute(class_row, index, data):
    if not isinstance(data, dict):
        raise DescriptionError(f"{class_row}, attribute #{index + 1}: must be an inline table")
    row = f"{class_row}, attribute {data.get('name', '#' + str(index + 1))}"
    _refuse_unknown_keys(row, data, ATTRIBUTE_KEYS)
    _require(row, data, ("name", "type"))
    readonly = data.get("readonly", False)
    if not isinstance(readonly, bool):
        raise DescriptionError(f"{row}: 'readonly' must be true or false")
    return Attribute(
        name=_text(row, data, "name"), type=_text(row, data, "type"), readonly=readonly,
        setter=_integer(row, data, "setter"), getter=_integer(row, data, "getter"),
        offset=_integer(row, data, "offset"), case=_integer(row, data, "case", minimum=1),
        row=row)


def _load_discriminant(class_row, index, data):
    if not isinstance(data, dict):
        raise DescriptionError(f"{class_row}, discriminant #{index + 1}: must be an inline table")
    row = f"{class_row}, discriminant {data.get('name', '#' + str(index + 1))}"
    _refuse_unknown_keys(row, data, DISCRIMINANT_KEYS)
    _require(row, data, DISCRIMINANT_KEYS)
    return Discriminant(_text(row, data, "name"), _integer(row, data, "setter"),
                        _integer(row, data, "getter"), _integer(row, data, "selector"), row)


def _parents(row, value):
    if value is None:
        return []
    names = [value] if isinstance(value, str) else value
    if not isinstance(names, list) or not all(isinstance(n, str) and n for n in names):
        raise DescriptionError(f"{row}: 'parent' must be a class name or a list of class names")
    return list(names)


def _load_class(source, subsystem, data):
    row = f"{source}: class {data.get('name', '?')}"
    _refuse_unknown_keys(row, data, CLASS_KEYS)
    _require(row, data, ("name", "type_number", "class_table", "creatable"))
    if not isinstance(data["creatable"], bool):
        raise DescriptionError(f"{row}: 'creatable' must be true or false")
    return BusinessClass(
        name=_text(row, data, "name"), type_number=_integer(row, data, "type_number", minimum=1),
        class_table=_integer(row, data, "class_table"), creatable=data["creatable"],
        parents=_parents(row, data.get("parent")),
        attributes=[_load_attribute(row, i, a) for i, a in enumerate(data.get("attributes", []))],
        discriminants=[_load_discriminant(row, i, d)
                       for i, d in enumerate(data.get("discriminants", []))],
        source=source, subsystem=subsystem, row=row)


def load_texts(files):
    """Builds and checks the model from (source name, subsystem, TOML text)
    triples."""
    classes, enumerations, subsystems = [], [], []
    for source, subsystem, text in files:
        try:
            data = tomllib.loads(text)
        except tomllib.TOMLDecodeError as e:
            raise DescriptionError(f"{source}: {e}") from None
        _refuse_unknown_keys(source, data, FILE_KEYS)
        own = [_load_class(source, subsystem, c) for c in data.get("class", [])]
        classes += own
        subsystems.append((subsystem, own))
        names = data.get("enumerations", [])
        if not isinstance(names, list) or not all(isinstance(n, str) and n for n in names):
            raise DescriptionError(f"{source}: 'enumerations' must be a list of names")
        enumerations += names
    classes.sort(key=lambda c: c.type_number)
    model = Model(classes=classes, enumerations=enumerations, subsystems=subsystems)
    check(model)
    return model

