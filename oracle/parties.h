// The party classes: the organisation, personnel and its roles (which hold
// the individual's block through IIndividuo), the company and its roles. Each
// attribute on the row of the class that declares it; its descendants serve it
// alike, through the same class table, under their own class name. The roles
// declare no attribute of their own.
#ifndef KOV_ORACLE_PARTIES_H
#define KOV_ORACLE_PARTIES_H

#include "oracle/row_types.h"

namespace oracle::parties {

constexpr Type Ref = Type::Reference, UShort = Type::UShort;
constexpr Access RW = Access::ReadWrite;

constexpr Class kClasses[] = {
    {"IOrganizacion", {"IObjetoNegocio"}},
    {"IPersonal", {"IObjetoNegocio", "IIndividuo"}},
    {"IPersonalEmpleado", {"IObjetoNegocio", "IIndividuo", "IPersonal"}},
    {"IPersonalCliente", {"IObjetoNegocio", "IIndividuo", "IPersonal"}},
    {"IPersonalFinanciero", {"IObjetoNegocio", "IIndividuo", "IPersonal"}},
    {"IPersonalSurtidor", {"IObjetoNegocio", "IIndividuo", "IPersonal"}},
    {"IPersonalSocio", {"IObjetoNegocio", "IIndividuo", "IPersonal"}},
    {"ICompania", {"IObjetoNegocio", "IOrganizacion"}},
    {"ICompaniaCompetidor", {"IObjetoNegocio", "IOrganizacion", "ICompania"}},
    {"ICompaniaCliente", {"IObjetoNegocio", "IOrganizacion", "ICompania"}},
    {"ICompaniaFinanciero", {"IObjetoNegocio", "IOrganizacion", "ICompania"}},
    {"ICompaniaSurtidor", {"IObjetoNegocio", "IOrganizacion", "ICompania"}},
    {"ICompaniaSocio", {"IObjetoNegocio", "IOrganizacion", "ICompania"}},
};

// declared by, attribute, IDL type, access, getter, setter, type getter of
// the result, setter trace format, traced name, variant case
constexpr Attribute kAttributes[] = {
    // The organisation's EstaLimitadoA is a company (type 38).
    {"IOrganizacion", "Etiqueta", Ref, RW, 92, 88, kernel_type(2), "%lx", "Etiqueta", no_case},
    {"IOrganizacion", "EstaLimitadoA", Ref, RW, 100, 96, module_type(38), "%lx", "EstaLimitadoA", no_case},
    {"IOrganizacion", "Responsable", Ref, RW, 108, 104, module_type(22), "%lx", "Responsable", no_case},
    {"IOrganizacion", "Personal", Ref, RW, 116, 112, kernel_type(20), "%lx", "Personal", no_case},
    {"IOrganizacion", "OrganizacionesSecundarias", Ref, RW, 124, 120, kernel_type(20), "%lx", "OrganizacionesSecundarias", no_case},

    // Personnel's EstaLimitadoA is an organisation (type 21).
    {"IPersonal", "EstaLimitadoA", Ref, RW, 92, 88, module_type(21), "%lx", "EstaLimitadoA", no_case},
    {"IPersonal", "UsuarioDelPersonal", Ref, RW, 100, 96, module_type(6), "%lx", "UsuarioDelPersonal", no_case},
    {"IPersonal", "ClaseDelPersonal", UShort, RW, 108, 104, no_type, "%x", "ClaseDelPersonal", no_case},

    {"IPersonalEmpleado", "FechaDeLaEntrada", Ref, RW, 92, 88, kernel_type(3), "%lx", "FechaDeLaEntrada", no_case},
    {"IPersonalEmpleado", "FechaDeLaSalida", Ref, RW, 100, 96, kernel_type(3), "%lx", "FechaDeLaSalida", no_case},

    {"ICompania", "NombreDeCompania", Ref, RW, 92, 88, kernel_type(2), "%lx", "NombreDeCompania", no_case},
    {"ICompania", "Coordenadas", Ref, RW, 100, 96, module_type(4), "%lx", "Coordenadas", no_case},
    {"ICompania", "FechaDeLaColocacion", Ref, RW, 108, 104, kernel_type(3), "%lx", "FechaDeLaColocacion", no_case},
    {"ICompania", "Colocandose", Ref, RW, 116, 112, kernel_type(2), "%lx", "Colocandose", no_case},
    {"ICompania", "Sosteniendo", Ref, RW, 124, 120, module_type(38), "%lx", "Sosteniendo", no_case},
    {"ICompania", "Subsidiarios", Ref, RW, 132, 128, kernel_type(20), "%lx", "Subsidiarios", no_case},
    {"ICompania", "ClaseDeLaCompania", UShort, RW, 140, 136, no_type, "%x", "ClaseDeLaCompania", no_case},
};

constexpr Subsystem kSubsystem{"parties", rows(kClasses), rows(kAttributes), {}, {}};

}  // namespace oracle::parties

#endif
