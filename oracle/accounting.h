// The accounting classes: the accounting document and its five kinds, which
// hold the business object's and the document's blocks, and the four classes
// of payment terms. Each attribute on the row of the class that declares it;
// its descendants serve it alike, through the same class table, under their
// own class name.
#ifndef KOV_ORACLE_ACCOUNTING_H
#define KOV_ORACLE_ACCOUNTING_H

#include "oracle/row_types.h"

namespace oracle::accounting {

constexpr Type Ref = Type::Reference, UShort = Type::UShort, Boolean = Type::Boolean;
constexpr Access RW = Access::ReadWrite;

constexpr Class kClasses[] = {
    {"IDocumentoDeContabilidad", {"IObjetoNegocio", "IDocumento"}},
    {"IAvance", {"IObjetoNegocio", "IDocumento", "IDocumentoDeContabilidad"}},
    {"ICredito", {"IObjetoNegocio", "IDocumento", "IDocumentoDeContabilidad"}},
    {"IDepositoDeParaLaGarantia", {"IObjetoNegocio", "IDocumento", "IDocumentoDeContabilidad"}},
    {"IFactura", {"IObjetoNegocio", "IDocumento", "IDocumentoDeContabilidad"}},
    {"IEstablecimiento", {"IObjetoNegocio", "IDocumento", "IDocumentoDeContabilidad"}},
    {"IDeletreado", {"IObjetoNegocio"}},
    {"IHorarioDebido", {"IObjetoNegocio"}},
    {"IPagoDebido", {"IObjetoNegocio"}},
    {"IMoratoria", {"IObjetoNegocio"}},
};

// declared by, attribute, IDL type, access, getter, setter, type getter of
// the result, setter trace format, traced name, variant case
constexpr Attribute kAttributes[] = {
    {"IDocumentoDeContabilidad", "HorarioDebido", Ref, RW, 92, 88, module_type(35), "%lx", "HorarioDebido", no_case},
    {"IDocumentoDeContabilidad", "Moratoria", Ref, RW, 100, 96, module_type(37), "%lx", "Moratoria", no_case},
    {"IDocumentoDeContabilidad", "ClaseDelDocumentoDeContabilidad", UShort, RW, 108, 104, no_type, "%x", "ClaseDelDocumentoDeContabilidad", no_case},

    // The advance and IEstablecimiento each declare a CantidadAbierta of their own.
    {"IAvance", "CantidadAbierta", Ref, RW, 92, 88, module_type(45), "%lx", "CantidadAbierta", no_case},

    {"IFactura", "CantidadTotalSinImpuestos", Ref, RW, 92, 88, module_type(45), "%lx", "CantidadTotalSinImpuestos", no_case},
    {"IFactura", "CantidadAbiertaSinImpuestos", Ref, RW, 100, 96, module_type(45), "%lx", "CantidadAbiertaSinImpuestos", no_case},
    {"IFactura", "CantidadAbiertaIncluyendoImpuestos", Ref, RW, 108, 104, module_type(45), "%lx", "CantidadAbiertaIncluyendoImpuestos", no_case},

    {"IEstablecimiento", "CantidadAbierta", Ref, RW, 92, 88, module_type(45), "%lx", "CantidadAbierta", no_case},

    {"IDeletreado", "FechaDelDeletreado", Ref, RW, 92, 88, kernel_type(3), "%lx", "FechaDelDeletreado", no_case},
    {"IDeletreado", "CantidadIncluyendoImpuestos", Ref, RW, 100, 96, module_type(45), "%lx", "CantidadIncluyendoImpuestos", no_case},
    {"IDeletreado", "CantidadSinImpuestos", Ref, RW, 108, 104, module_type(45), "%lx", "CantidadSinImpuestos", no_case},
    {"IDeletreado", "DocumentoDelDebe", Ref, RW, 116, 112, kernel_type(20), "%lx", "DocumentoDelDebe", no_case},
    {"IDeletreado", "DocumentoDeCredito", Ref, RW, 124, 120, kernel_type(20), "%lx", "DocumentoDeCredito", no_case},

    {"IHorarioDebido", "Responsable", Ref, RW, 92, 88, module_type(22), "%lx", "Responsable", no_case},
    {"IHorarioDebido", "Credito", Ref, RW, 100, 96, kernel_type(20), "%lx", "Credito", no_case},
    {"IHorarioDebido", "PagosDebidos", Ref, RW, 108, 104, kernel_type(20), "%lx", "PagosDebidos", no_case},

    {"IPagoDebido", "FechaPronostica", Ref, RW, 92, 88, kernel_type(3), "%lx", "FechaPronostica", no_case},
    {"IPagoDebido", "Cantidad", Ref, RW, 100, 96, module_type(45), "%lx", "Cantidad", no_case},
    {"IPagoDebido", "Establecimiento", Ref, RW, 108, 104, module_type(33), "%lx", "Establecimiento", no_case},

    {"IMoratoria", "Responsable", Ref, RW, 92, 88, module_type(22), "%lx", "Responsable", no_case},
    {"IMoratoria", "Credito", Ref, RW, 100, 96, kernel_type(20), "%lx", "Credito", no_case},
    {"IMoratoria", "EsDiscutible", Boolean, RW, 108, 104, no_type, "%x", "EsDiscutible", no_case},
};

constexpr Subsystem kSubsystem{"accounting", rows(kClasses), rows(kAttributes), {}, {}};

}  // namespace oracle::accounting

#endif
