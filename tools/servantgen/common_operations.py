"""The fifteen operations that end every business interface, in IDL order.

The first twelve are forwarded to the kernel's CORBA server module; the last
three run the call protocol on the servant's own class table. "Self" stands for
the interface being generated. Parameter names are not part of the contract;
they only have to differ from the type names they sit next to.
"""
from dataclasses import dataclass


@dataclass(frozen=True)
class Parameter:
    direction: str  # "in" or "out"
    type: str  # IDL type, or "Self"
    name: str


@dataclass(frozen=True)
class Operation:
    name: str
    result: str  # IDL type, "void" or "Self"
    parameters: tuple
    forwarded: bool  # to the kernel's CORBA server module; else the own class table


def _in(type_, name):
    return Parameter("in", type_, name)


def _out(type_, name):
    return Parameter("out", type_, name)


COMMON_OPERATIONS = (
    Operation("Iguales", "boolean", (_in("IKovKrnObjeto", "objeto"),), True),
    Operation("Convertir", "void", (_in("IKovKrnObjeto", "objeto"),), True),
    Operation("CreadoPorElServidor", "long", (), True),
    Operation("CreadoPorElProceso", "long", (), True),
    Operation("CreoEnElDeposito", "IKovKrnDeposito", (), True),
    Operation("Copiar", "IKovKrnObjeto",
              (_in("IKovKrnDeposito", "deposito"), _in("unsigned short", "modo")), True),
    Operation("Exportar", "void", (), True),
    Operation("LeerCaracteristica", "IKovKrnObjeto", (_in("IKovKrnCaracter", "nombre"),), True),
    Operation("EscribirCaracteristica", "void",
              (_in("IKovKrnCaracter", "nombre"), _in("IKovKrnObjeto", "valor")), True),
    Operation("IncrementarDecrementarCaracteristica", "IKovKrnObjeto",
              (_in("IKovKrnCaracter", "nombre"), _in("boolean", "indicador1"),
               _in("boolean", "indicador2")), True),
    Operation("SuprimirCaracteristica", "void", (_in("IKovKrnCaracter", "nombre"),), True),
    Operation("EnumerarCaracteristicas", "IKovKrnCaracter",
              (_in("long", "posicion"), _out("IKovKrnTipo", "tipo"), _out("boolean", "indicador"),
               _out("IKovKrnCaracter", "nombre"), _out("IKovKrnCaracter", "texto")), True),
    Operation("Afectar", "void", (_in("Self", "otro"),), False),
    Operation("Igual", "IKovKrnBoleano", (_in("Self", "otro"),), False),
    Operation("Diferente", "IKovKrnBoleano", (_in("Self", "otro"),), False),
)

# Trace texts of the three operators, after "-> " and the class name and a point.
OPERATOR_TRACE = {"Afectar": "=(%lx)", "Igual": "==(%lx)", "Diferente": "!=(%lx)"}
# The own class table's slot of each operator.
OPERATOR_SLOT = {"Afectar": 12, "Igual": 16, "Diferente": 20}
# The class table's creation entry, which the module servant calls.
CREATION_SLOT = 4
