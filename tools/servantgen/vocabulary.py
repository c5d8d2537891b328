"""What the class descriptions and their checks share: the IDL types an
attribute may have and the error that refuses a description."""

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
MODULE_INTERFACE_PREFIX = "IKovBiz"


class DescriptionError(Exception):
    pass
