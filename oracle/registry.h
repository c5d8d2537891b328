// The 45 business classes as the class registry numbers them, written by
// hand apart from the class descriptions: by type number, the business
// class, the byte offset of its class table's word in the business module's
// table, and whether the module interface has a creation operation for it.
#ifndef KOV_ORACLE_REGISTRY_H
#define KOV_ORACLE_REGISTRY_H

#include <cstdint>

namespace oracle {

// One hand-written registry row; registered() in oracle/row_types.h looks rows up by exact name
// with same() and returns the first match, or nullptr when no name matches.
struct RegisteredClass {
    // Runs 1 to 45 in table order, so row N sits at index N - 1; module_type(N) in the oracle
    // tables names this number, e.g. module_type(38) is ICompania, and word N of typkovbizscpro
    // (byte 4N) holds class N's registration.
    int type_number;
    const char* name;
    // Read as one word with kov::table_word; the offsets rise strictly from 108 to 656, with gaps
    // of 4 to 24 bytes between neighbouring rows.
    uint32_t class_table;
    // False for types 1, 6, 9 and 15 only.
    bool creatable;
};

constexpr RegisteredClass kRegistry[] = {
    {1,  "IObjetoNegocio",            108, false},
    {2,  "ICategoria",                112, true},
    {3,  "IDireccionPostal",          120, true},
    {4,  "ICoordenadas",              128, true},
    {5,  "IIndividuo",                136, true},
    {6,  "IUsuario",                  144, false},
    {7,  "IUso",                      152, true},
    {8,  "IArticulo",                 164, true},
    {9,  "ICentroDeLAnaliza",         172, false},
    {10, "ICentroDeCostes",           180, true},
    {11, "ICentroDeBeneficios",       192, true},
    {12, "ICuentaGeneral",            204, true},
    {13, "IDocumento",                212, true},
    {14, "IDetalleDocumento",         220, true},
    {15, "ITransaccion",              228, false},
    {16, "IContrato",                 236, true},
    {17, "IOrdenDeCompra",            256, true},
    {18, "IOrdenDeExpedicion",        280, true},
    {19, "IOfertaCatalogo",           304, true},
    {20, "IOfertaDescontada",         316, true},
    {21, "IOrganizacion",             332, true},
    {22, "IPersonal",                 340, true},
    {23, "IPersonalEmpleado",         352, true},
    {24, "IPersonalCliente",          368, true},
    {25, "IPersonalFinanciero",       384, true},
    {26, "IPersonalSurtidor",         400, true},
    {27, "IPersonalSocio",            416, true},
    {28, "IDocumentoDeContabilidad",  432, true},
    {29, "IAvance",                   444, true},
    {30, "ICredito",                  460, true},
    {31, "IDepositoDeParaLaGarantia", 476, true},
    {32, "IFactura",                  492, true},
    {33, "IEstablecimiento",          508, true},
    {34, "IDeletreado",               524, true},
    {35, "IHorarioDebido",            532, true},
    {36, "IPagoDebido",               540, true},
    {37, "IMoratoria",                548, true},
    {38, "ICompania",                 556, true},
    {39, "ICompaniaCompetidor",       568, true},
    {40, "ICompaniaCliente",          584, true},
    {41, "ICompaniaFinanciero",       600, true},
    {42, "ICompaniaSurtidor",         616, true},
    {43, "ICompaniaSocio",            632, true},
    {44, "IImpuestos",                648, true},
    {45, "TCantidad",                 656, true},
};
// The count matches the 45 registration words of typkovbizscpro and the 45 class pairs of
// IntTrtKovBizSC_1_1_0; adding or dropping a row fails the build here, but a duplicated or
// misnumbered row does not.
static_assert(sizeof kRegistry / sizeof kRegistry[0] == 45, "45 business classes");

}  // namespace oracle

#endif
