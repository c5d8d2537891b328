// The document classes: the document, the document line, the transaction with
// its variant group, the contract and the two orders, the catalogue and the
// discounted offers. Each attribute on the row of the class that declares it;
// its descendants serve it alike, through the same class table, under their
// own class name.
#ifndef KOV_ORACLE_DOCUMENTS_H
#define KOV_ORACLE_DOCUMENTS_H

#include "oracle/row_types.h"

namespace oracle::documents {

// Short names for the Type enumerators used by the rows below; no row here is a Long, so that
// alias is not declared, and Double serves only DescuentoProporcional's Porciento.
constexpr Type Ref = Type::Reference, UShort = Type::UShort, Double = Type::Double;
// Only ReadWrite is named because every attribute row in this table is read-write, each with a
// setter four below its getter.
constexpr Access RW = Access::ReadWrite;

// Each row names a class and the ancestors whose attribute rows it also serves, root first.
// IOrdenDeCompra and IOrdenDeExpedicion declare no attribute rows of their own, so they serve only
// those of their four ancestors. IOfertaDescontada serves ITransaccion's variant group and
// IOfertaCatalogo's rows along with its own discount group. IDocumento also appears among the
// ancestors of accounting's document classes.
constexpr Class kClasses[] = {
    {"IDocumento", {"IObjetoNegocio"}},
    {"IDetalleDocumento", {"IObjetoNegocio"}},
    {"ITransaccion", {"IObjetoNegocio"}},
    // A document and a transaction: the business object's block once.
    {"IContrato", {"IObjetoNegocio", "IDocumento", "ITransaccion"}},
    {"IOrdenDeCompra", {"IObjetoNegocio", "IDocumento", "ITransaccion", "IContrato"}},
    {"IOrdenDeExpedicion", {"IObjetoNegocio", "IDocumento", "ITransaccion", "IContrato"}},
    {"IOfertaCatalogo", {"IObjetoNegocio", "ITransaccion"}},
    {"IOfertaDescontada", {"IObjetoNegocio", "ITransaccion", "IOfertaCatalogo"}},
};

// The two cases of ClaseDeLaTransaccion, valued 1 and 2: each gives the discriminant's name, the
// case's value and the case's name, and an attribute row carrying one belongs to that case. Such a
// row's attribute name joins the three with underscores, as in
// ClaseDeLaTransaccion_Comprando_CompaniasSurtidores, while its traced name keeps only the last
// part, CompaniasSurtidores.
constexpr Case Comprando{"ClaseDeLaTransaccion", 1, "Comprando"};
constexpr Case Venta{"ClaseDeLaTransaccion", 2, "Venta"};
// The three cases of ClaseDelDescuento, valued 1 to 3, each owning one IOfertaDescontada row:
// ArregloDelDescuento's Descuento is a Ref of module_type(45), DescuentoProporcional's Porciento a
// Double traced with %lf, and DescuentoOtro's ComputarDescuento a Ref of kernel_type(16).
constexpr Case ArregloDelDescuento{"ClaseDelDescuento", 1, "ArregloDelDescuento"};
constexpr Case DescuentoProporcional{"ClaseDelDescuento", 2, "DescuentoProporcional"};
constexpr Case DescuentoOtro{"ClaseDelDescuento", 3, "DescuentoOtro"};

// declared by, attribute, IDL type, access, getter, setter, type getter of
// the result, setter trace format, traced name, variant case
constexpr Attribute kAttributes[] = {
    {"IDocumento", "NumeroCronologico", Ref, RW, 92, 88, kernel_type(2), "%lx", "NumeroCronologico", no_case},
    {"IDocumento", "VersionDocumento", Ref, RW, 100, 96, kernel_type(2), "%lx", "VersionDocumento", no_case},
    {"IDocumento", "VersionesAnteriores", Ref, RW, 108, 104, kernel_type(20), "%lx", "VersionesAnteriores", no_case},
    {"IDocumento", "Referencias", Ref, RW, 116, 112, kernel_type(20), "%lx", "Referencias", no_case},
    {"IDocumento", "FechaDeLaModificacion", Ref, RW, 124, 120, kernel_type(3), "%lx", "FechaDeLaModificacion", no_case},
    {"IDocumento", "FechaValidacion", Ref, RW, 132, 128, kernel_type(3), "%lx", "FechaValidacion", no_case},
    {"IDocumento", "CantidadTotal", Ref, RW, 140, 136, module_type(45), "%lx", "CantidadTotal", no_case},
    {"IDocumento", "Detalle", Ref, RW, 148, 144, kernel_type(20), "%lx", "Detalle", no_case},
    {"IDocumento", "Escritor", Ref, RW, 156, 152, module_type(6), "%lx", "Escritor", no_case},
    {"IDocumento", "ArchivoFuente", Ref, RW, 164, 160, kernel_type(2), "%lx", "ArchivoFuente", no_case},
    {"IDocumento", "ClaseDelDocumento", UShort, RW, 172, 168, no_type, "%x", "ClaseDelDocumento", no_case},

    {"IDetalleDocumento", "Etiqueta", Ref, RW, 92, 88, kernel_type(2), "%lx", "Etiqueta", no_case},
    {"IDetalleDocumento", "Articulo", Ref, RW, 100, 96, module_type(8), "%lx", "Articulo", no_case},
    {"IDetalleDocumento", "CantidadUnidadIncluyendoImpuestos", Ref, RW, 108, 104, module_type(45), "%lx", "CantidadUnidadIncluyendoImpuestos", no_case},
    {"IDetalleDocumento", "CantidadUnidadSinImpuestos", Ref, RW, 116, 112, module_type(45), "%lx", "CantidadUnidadSinImpuestos", no_case},
    {"IDetalleDocumento", "CantidadTotalIncluyendoImpuestos", Ref, RW, 124, 120, module_type(45), "%lx", "CantidadTotalIncluyendoImpuestos", no_case},
    {"IDetalleDocumento", "CantidadTotalSinImpuestos", Ref, RW, 132, 128, module_type(45), "%lx", "CantidadTotalSinImpuestos", no_case},
    {"IDetalleDocumento", "Detalle", Ref, RW, 140, 136, kernel_type(20), "%lx", "Detalle", no_case},

    // The group's four pairs, then the discriminant's pair (+120), then the
    // two attributes served in every case.
    {"ITransaccion", "ClaseDeLaTransaccion_Comprando_CompaniasSurtidores", Ref, RW, 92, 88, kernel_type(20), "%lx", "CompaniasSurtidores", Comprando},
    {"ITransaccion", "ClaseDeLaTransaccion_Comprando_ContactosSurtidores", Ref, RW, 100, 96, kernel_type(20), "%lx", "ContactosSurtidores", Comprando},
    {"ITransaccion", "ClaseDeLaTransaccion_Venta_CompaniasClientes", Ref, RW, 108, 104, kernel_type(20), "%lx", "CompaniasClientes", Venta},
    {"ITransaccion", "ClaseDeLaTransaccion_Venta_ContactosClientes", Ref, RW, 116, 112, kernel_type(20), "%lx", "ContactosClientes", Venta},
    {"ITransaccion", "CompaniasSocios", Ref, RW, 132, 128, kernel_type(20), "%lx", "CompaniasSocios", no_case},
    {"ITransaccion", "ContactosSocios", Ref, RW, 140, 136, kernel_type(20), "%lx", "ContactosSocios", no_case},

    {"IContrato", "FechaFirma", Ref, RW, 92, 88, kernel_type(3), "%lx", "FechaFirma", no_case},
    {"IContrato", "FechaUso", Ref, RW, 100, 96, kernel_type(3), "%lx", "FechaUso", no_case},
    {"IContrato", "FechaActualizacion", Ref, RW, 108, 104, kernel_type(3), "%lx", "FechaActualizacion", no_case},
    {"IContrato", "HombreDeFirma", Ref, RW, 116, 112, module_type(23), "%lx", "HombreDeFirma", no_case},
    {"IContrato", "ClaseDelContrato", UShort, RW, 124, 120, no_type, "%x", "ClaseDelContrato", no_case},

    {"IOfertaCatalogo", "Articulo", Ref, RW, 92, 88, module_type(8), "%lx", "Articulo", no_case},
    {"IOfertaCatalogo", "Precio", Ref, RW, 100, 96, module_type(45), "%lx", "Precio", no_case},
    {"IOfertaCatalogo", "Impuestos", Ref, RW, 108, 104, module_type(44), "%lx", "Impuestos", no_case},
    {"IOfertaCatalogo", "FechaDelPrincipioDeLaVenta", Ref, RW, 116, 112, kernel_type(3), "%lx", "FechaDelPrincipioDeLaVenta", no_case},
    {"IOfertaCatalogo", "FechaDelFinalDeLaVenta", Ref, RW, 124, 120, kernel_type(3), "%lx", "FechaDelFinalDeLaVenta", no_case},
    {"IOfertaCatalogo", "CuentaCorriente", Ref, RW, 132, 128, module_type(12), "%lx", "CuentaCorriente", no_case},
    {"IOfertaCatalogo", "CentroDeCoste", Ref, RW, 140, 136, module_type(9), "%lx", "CentroDeCoste", no_case},
    {"IOfertaCatalogo", "ClaseDeLaOferta", UShort, RW, 148, 144, no_type, "%x", "ClaseDeLaOferta", no_case},

    {"IOfertaDescontada", "OfertaDescontada", Ref, RW, 92, 88, module_type(19), "%lx", "OfertaDescontada", no_case},
    {"IOfertaDescontada", "ClaseDelDescuento_ArregloDelDescuento_Descuento", Ref, RW, 100, 96, module_type(45), "%lx", "Descuento", ArregloDelDescuento},
    {"IOfertaDescontada", "ClaseDelDescuento_DescuentoProporcional_Porciento", Double, RW, 108, 104, no_type, "%lf", "Porciento", DescuentoProporcional},
    {"IOfertaDescontada", "ClaseDelDescuento_DescuentoOtro_ComputarDescuento", Ref, RW, 116, 112, kernel_type(16), "%lx", "ComputarDescuento", DescuentoOtro},
    {"IOfertaDescontada", "CuentaCorrienteDelDescuento", Ref, RW, 132, 128, module_type(12), "%lx", "CuentaCorrienteDelDescuento", no_case},
    {"IOfertaDescontada", "CentroDeCosteDelDescuento", Ref, RW, 140, 136, module_type(9), "%lx", "CentroDeCosteDelDescuento", no_case},
};

// Both groups read the discriminant byte at 33, each through its own
// class's selector.
constexpr Discriminant kDiscriminants[] = {
    {"ITransaccion", "ClaseDeLaTransaccion", 120, 124, 144},
    {"IOfertaDescontada", "ClaseDelDescuento", 120, 124, 144},
};

// Documents has discriminant rows for its two variant groups but no field rows, so its last table
// is empty. Both discriminant rows use 120, 124 and 144 because ITransaccion and IOfertaDescontada
// lay out alike: attribute pairs up to 112 and 116, the discriminant's pair at 120 and 124, two
// always-served pairs from 128 to 140, and 144 as the first slot past them.
constexpr Subsystem kSubsystem{"documents", rows(kClasses), rows(kAttributes), rows(kDiscriminants),
                               {}};

}  // namespace oracle::documents

#endif
