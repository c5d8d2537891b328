"""The repository's own class descriptions, through the generator: every
business interface declares the IDL operations it must, in the order that
puts each block at its place (a read-only attribute gives its get, a
read-write one its get then its set, each operation one)."""
import re

import pytest

import servantgen

COMMON = 15  # the operations that end every business interface


@pytest.fixture(scope="module")
def idl():
    model = servantgen.read_descriptions(
        [servantgen.REPOSITORY / "servants" / folder / "classes.toml"
         for folder in servantgen.SUBSYSTEMS])
    return servantgen.generate(model)["idl/KovBiz.idl"]


def operations(idl, interface):
    """The interface's IDL operations in declaration order, from position 1:
    "_get_X", "_set_X" or an operation's name."""
    start = idl.index(f"interface {interface} {{")
    body = idl[start:idl.index("};", start)].splitlines()[1:]
    found = []
    for line in body:
        attribute = re.match(r"\s*(readonly )?attribute .* (\w+);", line)
        if attribute:
            found.append("_get_" + attribute.group(2))
            if not attribute.group(1):
                found.append("_set_" + attribute.group(2))
        else:
            found.append(re.match(r"\s*\S+ (\w+)\(", line).group(1))
    return found


# Attribute gets and sets of each interface.
COUNTS = [
    ("IDocumento", 22, 19),
    ("IDetalleDocumento", 18, 15),
    ("ITransaccion", 17, 14),
    ("IContrato", 33, 30),
    ("IOrdenDeCompra", 33, 30),
    ("IOrdenDeExpedicion", 33, 30),
    ("IOfertaCatalogo", 25, 22),
    ("IOfertaDescontada", 31, 28),
    ("IDocumentoDeContabilidad", 25, 22),
    ("IAvance", 26, 23),
    ("ICredito", 25, 22),
    ("IDepositoDeParaLaGarantia", 25, 22),
    ("IFactura", 28, 25),
    ("IEstablecimiento", 26, 23),
    ("IDeletreado", 16, 13),
    ("IHorarioDebido", 14, 11),
    ("IPagoDebido", 14, 11),
    ("IMoratoria", 14, 11),
    ("IOrganizacion", 16, 13),
    ("IPersonal", 19, 16),
    ("IPersonalEmpleado", 21, 18),
    ("IPersonalCliente", 19, 16),
    ("IPersonalFinanciero", 19, 16),
    ("IPersonalSurtidor", 19, 16),
    ("IPersonalSocio", 19, 16),
    ("ICompania", 23, 20),
    ("ICompaniaCompetidor", 23, 20),
    ("ICompaniaCliente", 23, 20),
    ("ICompaniaFinanciero", 23, 20),
    ("ICompaniaSurtidor", 23, 20),
    ("ICompaniaSocio", 23, 20),
]


@pytest.mark.parametrize("name, gets, sets", COUNTS, ids=[c[0] for c in COUNTS])
def test_each_interface_declares_its_gets_sets_and_the_common_operations(idl, name, gets, sets):
    found = operations(idl, "IKovBiz" + name)
    assert sum(op.startswith("_get_") for op in found) == gets
    assert sum(op.startswith("_set_") for op in found) == sets
    assert len(found) == gets + sets + COMMON
    assert len(set(found)) == len(found), "an operation is declared twice"


# (interface, position from 1, operation): where a block begins or ends.
POSITIONS = [
    ("IMoratoria", 20, "_get_Responsable"),
    ("IMoratoria", 24, "_get_EsDiscutible"),
    ("IFactura", 20, "_get_NumeroCronologico"),
    ("IFactura", 42, "_get_HorarioDebido"),
    ("IFactura", 48, "_get_CantidadTotalSinImpuestos"),
    ("IFactura", 54, "Iguales"),
    ("IAvance", 50, "Iguales"),
    ("ICredito", 48, "Iguales"),
    ("IOrganizacion", 20, "_get_Etiqueta"),
    ("IOrganizacion", 42, "Afectar"),
    ("IPersonal", 20, "_get_CortesiaDeLaPersona"),
    ("IPersonal", 30, "_get_EstaLimitadoA"),
    ("IPersonal", 48, "Afectar"),
    ("IPersonalEmpleado", 36, "_get_FechaDeLaEntrada"),
    ("IPersonalEmpleado", 52, "Afectar"),
    ("ICompaniaSocio", 30, "_get_NombreDeCompania"),
    ("ICompaniaSocio", 56, "Afectar"),
    ("IContrato", 20, "_get_NumeroCronologico"),
    ("IContrato", 42, "_get_ClaseDeLaTransaccion_Comprando_CompaniasSurtidores"),
    ("IContrato", 54, "_get_FechaFirma"),
    ("IOfertaDescontada", 32, "_get_Articulo"),
    ("IOfertaDescontada", 48, "_get_OfertaDescontada"),
]


@pytest.mark.parametrize("name, position, operation", POSITIONS,
                         ids=[f"{p[0]}_{p[1]}" for p in POSITIONS])
def test_blocks_stand_at_their_positions(idl, name, position, operation):
    assert operations(idl, "IKovBiz" + name)[position - 1] == operation


def test_hombre_de_firma_is_an_employee_in_the_contract_and_the_orders(idl):
    for name in ("IContrato", "IOrdenDeCompra", "IOrdenDeExpedicion"):
        start = idl.index(f"interface IKovBiz{name} {{")
        assert "attribute IKovBizIPersonalEmpleado HombreDeFirma;" in idl[start:idl.index("};", start)]
