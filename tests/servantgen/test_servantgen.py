"""The generator on small inline descriptions: what it derives, what it
generates, and the descriptions it refuses, naming the row."""
import textwrap

import pytest

import description
import servantgen
from explain import explain

# A business object with a block of its own, and two descendants.
BASE = """
[[class]]
name = "IObjetoNegocio"
type_number = 1
class_table = 108
creatable = false
attributes = [
  { name = "Identificacion", type = "IKovKrnBinario", readonly = true, getter = 92 },
  { name = "Estado",         type = "unsigned short", setter = 96, getter = 100 },
]

[[class]]
name = "IUsuario"
type_number = 2
class_table = 144
creatable = false
parent = "IObjetoNegocio"
attributes = [
  { name = "Etiqueta", type = "IKovKrnCaracter", setter = 88, getter = 92 },
]

[[class]]
name = "IUso"
type_number = 3
class_table = 152
creatable = true
parent = "IUsuario"
attributes = [
  { name = "Dueno", type = "IKovBizIUsuario", setter = 88, getter = 92 },
]
"""

# A class with a variant group standing by field, and one that inherits it.
VARIANTS = """
[[class]]
name = "IArticulo"
type_number = 4
class_table = 164
creatable = true
parent = "IObjetoNegocio"
attributes = [
  { name = "Modo_Uno_Cuenta",  type = "long",           setter = 88,  getter = 92,  case = 1 },
  { name = "Modo_Dos_Medida",  type = "double",         setter = 96,  getter = 100, case = 2 },
  { name = "Modo_Dos_Unidad",  type = "unsigned short", setter = 104, getter = 108, case = 2 },
  { name = "Activo",           type = "boolean",        setter = 120, getter = 124 },
]
discriminants = [
  { name = "Modo", setter = 112, getter = 116, selector = 128 },
]

[[class]]
name = "IArticuloEspecial"
type_number = 5
class_table = 172
creatable = true
parent = "IArticulo"
"""

# Two bases that share an ancestor, and a class read through the kernel's
# field access.
DIAMOND = """
[[class]]
name = "IDocumento"
type_number = 4
class_table = 212
creatable = true
parent = "IObjetoNegocio"
attributes = [
  { name = "Numero", type = "long", setter = 88, getter = 92 },
]

[[class]]
name = "ITransaccion"
type_number = 5
class_table = 228
creatable = false
parent = "IObjetoNegocio"
attributes = [
  { name = "Socios", type = "IKovKrnIColeccion", setter = 88, getter = 92 },
]

[[class]]
name = "IContrato"
type_number = 6
class_table = 236
creatable = true
parent = ["IDocumento", "ITransaccion"]
attributes = [
  { name = "Firma", type = "IKovKrnFecha", setter = 88, getter = 92 },
]

[[class]]
name = "TCantidad"
type_number = 7
class_table = 656
creatable = true
attributes = [
  { name = "Cantidad",   type = "double",         offset = 0 },
  { name = "Modernidad", type = "unsigned short", offset = 8 },
]
"""

# A group declared by a base and a second group declared by its descendant:
# each checked through the selector of the class that declares it.
TWO_GROUPS = """
[[class]]
name = "ITransaccion"
type_number = 4
class_table = 228
creatable = false
parent = "IObjetoNegocio"
attributes = [
  { name = "Clase_Compra_Proveedores", type = "IKovKrnIColeccion", setter = 88,  getter = 92, case = 1 },
  { name = "Socios",                   type = "IKovKrnIColeccion", setter = 104, getter = 108 },
]
discriminants = [
  { name = "Clase", setter = 96, getter = 100, selector = 112 },
]

[[class]]
name = "IOferta"
type_number = 5
class_table = 316
creatable = true
parent = "ITransaccion"
attributes = [
  { name = "Descuento_Fijo_Monto", type = "double", setter = 88, getter = 92, case = 1 },
]
discriminants = [
  { name = "Descuento", setter = 96, getter = 100, selector = 104 },
]
"""


def load(*texts):
    return description.load_texts(
        [(f"case{i}.toml", "core", textwrap.dedent(t)) for i, t in enumerate(texts)])


def generated(*texts):
    return servantgen.generate(load(*texts))


def interface(idl, name):
    start = idl.index(f"interface {name} {{")
    return idl[start:idl.index("};", start)]


# ---------------------------------------------------------------- derived

def test_blocks_come_base_first_and_each_once_where_two_paths_reach_it():
    model = load(BASE, DIAMOND)
    contract = model.by_name["IContrato"]
    assert [c.name for c, _ in model.blocks(contract)] == [
        "IObjetoNegocio", "IDocumento", "ITransaccion", "IContrato"]
    idl = interface(generated(BASE, DIAMOND)["idl/KovBiz.idl"], "IKovBizIContrato")
    assert idl.count("Estado;") == 1
    assert idl.index("Estado;") < idl.index("Numero;") < idl.index("Socios;") < idl.index("Firma;")


def test_an_inherited_attribute_uses_the_declaring_table_and_the_servants_own_name():
    servants = generated(BASE)["servants/core_servants.cc"]
    assert ('read<kov::protocol::Object<IKovKrnCaracter>>(self_reference(), '
            '{u"IUso.Etiqueta()", 144, 92, kov::protocol::kernel_type(2), {}})') in servants
    assert ('write<kov::protocol::Enumeration>(self_reference(), '
            '{u"IUso.Estado(%x)", 108, 96, {}, {}}, valor)') in servants


@pytest.mark.parametrize("attribute, result", [
    ("Identificacion", "kov::protocol::kernel_type(1)"),
    ("Etiqueta", "kov::protocol::kernel_type(2)"),
    ("Dueno", "kov::protocol::module_type(2)"),
    ("Estado", "{}"),
])
def test_the_type_getter_comes_from_the_idl_type(attribute, result):
    servants = generated(BASE)["servants/core_servants.cc"]
    assert f'{{u"IUso.{attribute}()", ' in servants
    line = next(l for l in servants.splitlines() if f'u"IUso.{attribute}()"' in l)
    assert f", {result}, {{}}}})" in line


def test_a_read_only_attribute_has_a_getter_only():
    out = generated(BASE)
    assert "readonly attribute IKovKrnBinario Identificacion;" in out["idl/KovBiz.idl"]
    assert "void Identificacion(" not in out["servants/core_servants.h"]


def test_variant_attributes_check_their_case_and_are_traced_under_the_field():
    servants = generated(BASE, VARIANTS)["servants/core_servants.cc"]
    assert ('read<kov::protocol::Double>(self_reference(), {u"IArticulo.Medida()", 164, 100, {}, '
            '{164, 128, 2, u"Dos"}})') in servants
    assert ('write<kov::protocol::Long>(self_reference(), {u"IArticulo.Cuenta(%ld)", 164, 88, {}, '
            '{164, 128, 1, u"Uno"}}, valor)') in servants


def test_a_descendant_checks_the_inherited_group_and_has_its_own_discriminant_setter():
    out = generated(BASE, VARIANTS)
    assert ('{u"IArticuloEspecial.Cuenta()", 164, 92, {}, {164, 128, 1, u"Uno"}}'
            in out["servants/core_servants.cc"])
    assert ('void CKovBizIArticuloEspecial::Modo(CORBA::UShort valor) {\n'
            '    kov::protocol::write<kov::protocol::Enumeration>(self_reference(), '
            '{u"IArticuloEspecial.Modo(%x)", 164, 112}, valor);') in out["servants/core_servants.cc"]
    assert "void Modo(CORBA::UShort valor);" in out["servants/core_servants.h"]
    assert "Modo" not in interface(out["idl/KovBiz.idl"], "IKovBizIArticulo").replace("Modo_", "")


def test_two_groups_in_one_chain_each_check_their_own_selector_and_have_their_own_setter():
    out = generated(BASE, TWO_GROUPS)
    servants = out["servants/core_servants.cc"]
    assert ('read<kov::protocol::Object<IKovKrnIColeccion>>(self_reference(), '
            '{u"IOferta.Proveedores()", 228, 92, kov::protocol::kernel_type(20), '
            '{228, 112, 1, u"Compra"}})') in servants
    assert ('read<kov::protocol::Double>(self_reference(), {u"IOferta.Monto()", 316, 92, {}, '
            '{316, 104, 1, u"Fijo"}})') in servants
    assert ('{u"IOferta.Socios()", 228, 108, kov::protocol::kernel_type(20), {}}') in servants
    assert ('void CKovBizIOferta::Clase(CORBA::UShort valor) {\n'
            '    kov::protocol::write<kov::protocol::Enumeration>(self_reference(), '
            '{u"IOferta.Clase(%x)", 228, 96}, valor);') in servants
    assert ('void CKovBizIOferta::Descuento(CORBA::UShort valor) {\n'
            '    kov::protocol::write<kov::protocol::Enumeration>(self_reference(), '
            '{u"IOferta.Descuento(%x)", 316, 96}, valor);') in servants
    header = out["servants/core_servants.h"]
    transaction = header[header.index("class CKovBizITransaccion"):header.index("class CKovBizIOferta")]
    assert "void Clase(CORBA::UShort valor);" in transaction
    assert "Descuento(" not in transaction


def test_fields_go_through_the_kernels_field_access_and_the_amount_has_no_business_block():
    out = generated(BASE, DIAMOND)
    assert ('read_field<kov::protocol::Double>(self_reference(), {u"TCantidad.Cantidad()", 0})'
            in out["servants/core_servants.cc"])
    assert ('write_field<kov::protocol::Enumeration>(self_reference(), '
            '{u"TCantidad.Modernidad(%x)", 8}, valor)') in out["servants/core_servants.cc"]
    assert "Estado" not in interface(out["idl/KovBiz.idl"], "IKovBizTCantidad")


def test_operators_use_the_own_class_table():
    servants = generated(BASE)["servants/core_servants.cc"]
    assert 'assign(self_reference(), {u"-> IUso.=(%lx)", 152, 12}, otro)' in servants
    assert 'compare(self_reference(), {u"-> IUso.==(%lx)", 152, 16}, otro)' in servants
    assert 'compare(self_reference(), {u"-> IUso.!=(%lx)", 152, 20}, otro)' in servants


def test_the_module_servant_has_every_class_object_and_the_creatable_classes_creations():
    out = generated(BASE)
    idl = interface(out["idl/KovBiz.idl"], "IKovBiz")
    assert [l.split()[-1] for l in idl.splitlines() if "IKovKrnTipo" in l] == [
        "IObjetoNegocio;", "IUsuario;", "IUso;"]
    assert "IUso1();" in idl and "IUsuario1" not in idl
    source = out["servants/module_servant.cc"]
    assert 'kov::servants::class_object(u"IUsuario()", 2)' in source
    assert ('create<kov::protocol::Object<IKovBizIUso>>({u"-> IUso.IUso()", 152, 4, '
            'kov::protocol::module_type(3)})') in source


def test_the_registry_lists_factories_and_getters_by_type_number():
    out = generated(BASE)
    assert ("{2, &KovBizSCCreerIUsuario, &KovBizSCKovType2_get, &KovBizSCMarshallerKovType2_get},"
            in out["servants/class_registry.cc"])
    assert "void* KovBizSCMarshallerKovType3_get() { return _tc_IKovBizIUso; }" in out[
        "servants/class_registry.cc"]
    assert "constexpr int kClassCount = 3;" in out["servants/class_registry.h"]


def test_explain_says_where_an_operation_is_served():
    text = "\n".join(explain(load(BASE, VARIANTS), "IArticuloEspecial.Modo_Dos_Medida"))
    for expected in ("declared by  IArticulo", "class table  164", "getter +100, setter +96",
                     'case         2 "Dos" of Modo', "selector +128",
                     '"IArticuloEspecial.Medida()"',
                     "read<kov::protocol::Double>(self_reference(), {u\"IArticuloEspecial.Medida()\""):
        assert expected in text


def test_explain_refuses_an_unknown_member():
    with pytest.raises(description.DescriptionError, match="IKovBizIUso has no member Nada"):
        explain(load(BASE), "IUso.Nada")


# ---------------------------------------------------------------- refused

def with_class(attributes, discriminants="", parent='"IObjetoNegocio"', name="IPrueba"):
    return f"""
[[class]]
name = "{name}"
type_number = 4
class_table = 300
creatable = true
parent = {parent}
attributes = [
{attributes}
]
{discriminants}
"""


REFUSED = [
    ("a gap in the slots",
     with_class('  { name = "A", type = "long", setter = 88, getter = 92 },\n'
                '  { name = "B", type = "long", setter = 104, getter = 108 },'),
     "class IPrueba, attribute B: pair +104 leaves a gap: expected +96, the pair after +88"),
    ("pairs not starting at 88",
     with_class('  { name = "A", type = "long", setter = 96, getter = 100 },'),
     "class IPrueba, attribute A: pair +96 leaves a gap: expected +88, the first pair"),
    ("a pair used twice",
     with_class('  { name = "A", type = "long", setter = 88, getter = 92 },\n'
                '  { name = "B", type = "long", setter = 88, getter = 92 },'),
     "class IPrueba, attribute B: pair +88 is already A's"),
    ("a getter not 4 after its setter",
     with_class('  { name = "A", type = "long", setter = 88, getter = 96 },'),
     "class IPrueba, attribute A: getter +96 must be setter +88 + 4"),
    ("a case number with two names",
     with_class('  { name = "M_Uno_A", type = "long", setter = 88, getter = 92, case = 1 },\n'
                '  { name = "M_Dos_B", type = "long", setter = 96, getter = 100, case = 1 },',
                'discriminants = [ { name = "M", setter = 104, getter = 108, selector = 112 } ]'),
     "class IPrueba, attribute M_Dos_B: case 1 is already case Uno in this group"),
    ("a case name with two numbers",
     with_class('  { name = "M_Uno_A", type = "long", setter = 88, getter = 92, case = 1 },\n'
                '  { name = "M_Uno_B", type = "long", setter = 96, getter = 100, case = 2 },',
                'discriminants = [ { name = "M", setter = 104, getter = 108, selector = 112 } ]'),
     "class IPrueba, attribute M_Uno_B: case Uno is already case 1 in this group"),
    ("a selector that does not follow the last pair",
     with_class('  { name = "M_Uno_A", type = "long", setter = 88, getter = 92, case = 1 },',
                'discriminants = [ { name = "M", setter = 96, getter = 100, selector = 112 } ]'),
     "class IPrueba, discriminant M: selector +112 must follow the class's last pair +96"),
    ("a group apart from its discriminant",
     with_class('  { name = "M_Uno_A", type = "long", setter = 88, getter = 92, case = 1 },\n'
                '  { name = "B", type = "long", setter = 96, getter = 100 },',
                'discriminants = [ { name = "M", setter = 104, getter = 108, selector = 112 } ]'),
     "class IPrueba, discriminant M: the group's pairs [88] must stand right before"),
    ("a variant of an undeclared discriminant",
     with_class('  { name = "M_Uno_A", type = "long", setter = 88, getter = 92, case = 1 },'),
     "class IPrueba, attribute M_Uno_A: discriminant M is not declared by class IPrueba"),
    ("a variant named after its discriminant without a case",
     with_class('  { name = "M_Uno_A", type = "long", setter = 88, getter = 92 },',
                'discriminants = [ { name = "M", setter = 96, getter = 100, selector = 104 } ]'),
     "class IPrueba, attribute M_Uno_A: named after discriminant M but has no case"),
    ("a field offset used twice",
     with_class('  { name = "A", type = "double", offset = 8 },\n'
                '  { name = "B", type = "unsigned short", offset = 8 },'),
     "class IPrueba, attribute B: field offset 8 is already A's"),
    ("a base listed twice",
     with_class("", parent='["IObjetoNegocio", "IObjetoNegocio"]'),
     "class IPrueba: parent IObjetoNegocio is listed twice"),
    ("an unknown parent",
     with_class("", parent='"IDesconocido"'),
     "class IPrueba: parent IDesconocido is not a described class"),
    ("a class that is its own ancestor",
     with_class("", parent='"IPrueba"'),
     "class IPrueba: is its own ancestor (IPrueba -> IPrueba)"),
    ("an unknown type",
     with_class('  { name = "A", type = "string", setter = 88, getter = 92 },'),
     "class IPrueba, attribute A: unknown type 'string'"),
    ("a read-only attribute with a setter",
     with_class('  { name = "A", type = "long", readonly = true, setter = 88, getter = 92 },'),
     "class IPrueba, attribute A: a read-only attribute has no setter slot"),
    ("an unknown key",
     with_class('  { name = "A", type = "long", setter = 88, getter = 92, slot = 3 },'),
     "class IPrueba, attribute A: unknown key(s) slot"),
    ("a discriminant named like an attribute of the interface",
     with_class('  { name = "M_Uno_A", type = "long", setter = 88, getter = 92, case = 1 },',
                'discriminants = [ { name = "Estado", setter = 96, getter = 100, selector = 104 } ]')
     .replace('"M_Uno_A"', '"Estado_Uno_A"'),
     "class IPrueba, discriminant Estado: Estado clashes with Estado in IKovBizIPrueba"),
    ("a name that clashes by case with an inherited one",
     with_class('  { name = "estado", type = "long", setter = 88, getter = 92 },'),
     "class IPrueba, attribute estado: estado clashes with Estado in IKovBizIPrueba"),
]


@pytest.mark.parametrize("case, text, message", REFUSED, ids=[r[0] for r in REFUSED])
def test_a_description_breaking_a_rule_is_refused_naming_the_row(case, text, message):
    with pytest.raises(description.DescriptionError) as refusal:
        load(BASE, text)
    assert message in str(refusal.value)


def test_a_gap_in_type_numbers_is_refused_naming_the_class():
    with pytest.raises(description.DescriptionError,
                       match="class IPrueba: type number 5 where 4 is next"):
        load(BASE, with_class("").replace("type_number = 4", "type_number = 5"))


def test_the_command_line_refuses_with_status_1_and_names_the_row(tmp_path, capsys):
    path = tmp_path / "core" / "classes.toml"
    path.parent.mkdir()
    path.write_text(BASE + with_class('  { name = "A", type = "long", setter = 96, getter = 100 },'))
    assert servantgen.main(["--out", str(tmp_path / "out"), str(path)]) == 1
    assert "class IPrueba, attribute A: pair +96 leaves a gap" in capsys.readouterr().err
    assert not (tmp_path / "out").exists()


def test_the_command_line_writes_every_output(tmp_path):
    path = tmp_path / "core" / "classes.toml"
    path.parent.mkdir()
    path.write_text(BASE)
    assert servantgen.main(["--out", str(tmp_path / "out"), str(path)]) == 0
    written = sorted(str(p.relative_to(tmp_path / "out")) for p in (tmp_path / "out").rglob("*.*"))
    assert written == ["idl/KovBiz.idl", "servants/class_registry.cc", "servants/class_registry.h",
                       "servants/core_servants.cc", "servants/core_servants.h",
                       "servants/module_servant.cc", "servants/module_servant.h"]
