"""The checks of the class descriptions. Each refusal names the row it is
about, so that the message leads to the line to mend.

What a class table must look like: pair j of a class (its j-th own attribute
or discriminant, by slot) has its setter at 88 + 8j and its getter 4 further;
the pairs run from +88 with no gap; a variant group's pairs stand right
before its discriminant's pair; the selector follows the class's last pair.
The slots themselves are written out in the description, never computed:
variant groups do not follow IDL order.
"""
from common_operations import COMMON_OPERATIONS
from vocabulary import KERNEL_TYPES, MODULE_INTERFACE_PREFIX, SCALAR_TYPES, DescriptionError

FIRST_PAIR = 88  # setter slot of a class's first pair
PAIR_STEP = 8
FIELD_TYPES = ("unsigned short", "double")  # what the kernel's field access reads and writes


def check(model):
    _check_registry(model)
    for c in model.classes:
        _check_parents(model, c)
    for c in model.classes:
        _check_no_cycle(model, c)
    for c in model.classes:
        for a in c.attributes:
            _check_attribute(model, c, a)
        _check_fields(c)
        _check_pairs(c)
        _check_variant_groups(c)
        _check_member_names(model, c)
    if len(set(model.enumerations)) != len(model.enumerations):
        raise DescriptionError("an enumeration is named twice")


def _check_registry(model):
    """Type numbers run from 1 with no gap; names and class tables are unique."""
    for expected, c in enumerate(model.classes, start=1):
        if c.type_number != expected:
            raise DescriptionError(
                f"{c.row}: type number {c.type_number} where {expected} is next "
                "(type numbers run from 1 with no gap or repeat)")
    seen_tables = {}
    for c in model.classes:
        if c.name in model.by_name:
            raise DescriptionError(f"{c.row}: class {c.name} is described twice")
        model.by_name[c.name] = c
        if c.class_table in seen_tables:
            raise DescriptionError(
                f"{c.row}: class table {c.class_table} is already {seen_tables[c.class_table]}'s")
        seen_tables[c.class_table] = c.name


def _check_parents(model, c):
    for name in c.parents:
        if name not in model.by_name:
            raise DescriptionError(f"{c.row}: parent {name} is not a described class")
        if c.parents.count(name) > 1:
            raise DescriptionError(f"{c.row}: parent {name} is listed twice")


def _check_no_cycle(model, c):
    def reaches(start, path):
        for name in start.parents:
            if name == c.name:
                raise DescriptionError(
                    f"{c.row}: is its own ancestor ({' -> '.join(path + [name])})")
            reaches(model.by_name[name], path + [name])

    reaches(c, [c.name])


def _is_module_interface(model, type_name):
    return (type_name.startswith(MODULE_INTERFACE_PREFIX)
            and type_name[len(MODULE_INTERFACE_PREFIX):] in model.by_name)


def _check_attribute(model, c, a):
    row = a.row
    if a.type not in SCALAR_TYPES and a.type not in KERNEL_TYPES and not _is_module_interface(
            model, a.type):
        raise DescriptionError(f"{row}: unknown type '{a.type}'")
    if a.is_field:
        if a.setter is not None or a.getter is not None:
            raise DescriptionError(f"{row}: a field has an offset and no class-table slots")
        if a.type not in FIELD_TYPES:
            raise DescriptionError(
                f"{row}: the kernel's field access serves only {' and '.join(FIELD_TYPES)}")
        if a.is_variant or a.readonly:
            raise DescriptionError(f"{row}: a field is read/write and not a variant")
    elif a.readonly:
        if a.setter is not None:
            raise DescriptionError(f"{row}: a read-only attribute has no setter slot")
        if a.getter is None:
            raise DescriptionError(f"{row}: needs its getter slot")
        _check_pair_slots(row, a.getter - 4, a.getter)
    else:
        if a.setter is None or a.getter is None:
            raise DescriptionError(f"{row}: needs both slots of its pair (setter and getter)")
        _check_pair_slots(row, a.setter, a.getter)
    declared = {d.name for d in c.discriminants}
    if a.is_variant:
        parts = a.name.split("_")
        if len(parts) != 3 or not all(parts):
            raise DescriptionError(
                f"{row}: a variant attribute is named <discriminant>_<case name>_<field>")
        if parts[0] not in declared:
            raise DescriptionError(
                f"{row}: discriminant {parts[0]} is not declared by class {c.name}")
    elif a.name.split("_")[0] in declared:
        raise DescriptionError(
            f"{row}: named after discriminant {a.name.split('_')[0]} but has no case")


def _check_pair_slots(row, setter, getter):
    if getter != setter + 4:
        raise DescriptionError(f"{row}: getter +{getter} must be setter +{setter} + 4")
    if setter < FIRST_PAIR or (setter - FIRST_PAIR) % PAIR_STEP != 0:
        raise DescriptionError(f"{row}: setter +{setter} is not a pair slot (88 + 8j)")


def _check_fields(c):
    seen = {}
    for a in c.attributes:
        if not a.is_field:
            continue
        if a.offset in seen:
            raise DescriptionError(f"{a.row}: field offset {a.offset} is already {seen[a.offset]}'s")
        seen[a.offset] = a.name


def _check_pairs(c):
    """Attribute and discriminant pairs together run from +88, 8 apart, with
    no gap and no pair used twice."""
    rows = sorted((item for item in c.attributes + c.discriminants if item.pair is not None),
                  key=lambda item: item.pair)
    owner = {}
    for j, item in enumerate(rows):
        if item.pair in owner:
            raise DescriptionError(f"{item.row}: pair +{item.pair} is already {owner[item.pair]}'s")
        owner[item.pair] = item.name
        expected = FIRST_PAIR + PAIR_STEP * j
        if item.pair != expected:
            place = "the first pair" if j == 0 else f"the pair after +{expected - PAIR_STEP}"
            raise DescriptionError(
                f"{item.row}: pair +{item.pair} leaves a gap: expected +{expected}, {place}")


def _check_variant_groups(c):
    pairs = [item.pair for item in c.attributes + c.discriminants if item.pair is not None]
    for d in c.discriminants:
        _check_pair_slots(d.row, d.setter, d.getter)
        group = [a for a in c.attributes if a.is_variant and a.discriminant == d.name]
        if not group:
            raise DescriptionError(f"{d.row}: no variant attribute belongs to this group")
        slots = sorted(a.pair for a in group)
        expected = list(range(d.setter - PAIR_STEP * len(group), d.setter, PAIR_STEP))
        if slots != expected:
            raise DescriptionError(
                f"{d.row}: the group's pairs {slots} must stand right before the "
                f"discriminant's pair +{d.setter} (expected {expected})")
        last = max(pairs)
        if d.selector != last + PAIR_STEP:
            raise DescriptionError(
                f"{d.row}: selector +{d.selector} must follow the class's last pair "
                f"+{last} (+{last + PAIR_STEP})")
        _check_cases(group)


def _check_cases(group):
    """Within a group, case numbers and case names go one to one."""
    name_of, number_of = {}, {}
    for a in group:
        if name_of.setdefault(a.case, a.case_name) != a.case_name:
            raise DescriptionError(
                f"{a.row}: case {a.case} is already case {name_of[a.case]} in this group")
        if number_of.setdefault(a.case_name, a.case) != a.case:
            raise DescriptionError(
                f"{a.row}: case {a.case_name} is already case {number_of[a.case_name]} "
                "in this group")


def _check_member_names(model, c):
    """IDL names within an interface may not differ by case alone; the
    servant's discriminant setters, one per group it holds, sit among them
    under the discriminants' names."""
    seen = {"objetkov": "ObjetKov", "escasode": "EsCasoDe"}
    members = [(a.name, a.row) for _, block in model.blocks(c) for a in block] + [
        (op.name, c.row) for op in COMMON_OPERATIONS] + [
        (d.name, d.row) for _, d in model.variant_groups(c)]
    for name, row in members:
        if name.lower() in seen:
            raise DescriptionError(f"{row}: {name} clashes with {seen[name.lower()]} in {c.interface}")
        seen[name.lower()] = name
