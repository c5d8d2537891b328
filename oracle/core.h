// The core classes: the business object, the reference classes, taxes and the
// amount. Each attribute on the row of the class that declares it, as the
// servant of that class serves it; its descendants serve it alike, through
// the same class table, under their own class name.
#ifndef KOV_ORACLE_CORE_H
#define KOV_ORACLE_CORE_H

#include "oracle/row_types.h"

namespace oracle::core {

// Short names for the Type enumerators used by the rows below; Long serves only the Contingente
// count, Double the three Contingente dimensions and the tax rate, and kFields reuses Double and
// UShort for TCantidad's members.
constexpr Type Ref = Type::Reference, UShort = Type::UShort, Long = Type::Long,
               Double = Type::Double;
// The two read-only rows, Identificacion and ServidorNegocio, carry setter 0 and a null trace
// format, while read-write rows pair a setter with a getter four higher, for example 96 and 100
// for VersionNegocio.
constexpr Access RW = Access::ReadWrite, RO = Access::ReadOnly;

// Each row names a class and the ancestors whose attribute rows it serves besides its own, root
// first. IUso, for example, serves IObjetoNegocio's nine attributes, IUsuario's Etiqueta and
// ClaseDelUsuario, and its own ServidorNegocio. IObjetoNegocio and TCantidad list no ancestors,
// and TCantidad has no attribute rows, its members being given in kFields. Each class's own
// getters are numbered again from 92 upward in steps of 8.
constexpr Class kClasses[] = {
    {"IObjetoNegocio", {}},
    {"ICategoria", {"IObjetoNegocio"}},
    {"IDireccionPostal", {"IObjetoNegocio"}},
    {"ICoordenadas", {"IObjetoNegocio"}},
    {"IIndividuo", {"IObjetoNegocio"}},
    {"IUsuario", {"IObjetoNegocio"}},
    {"IUso", {"IObjetoNegocio", "IUsuario"}},
    {"IArticulo", {"IObjetoNegocio"}},
    {"ICentroDeLAnaliza", {"IObjetoNegocio"}},
    {"ICentroDeCostes", {"IObjetoNegocio", "ICentroDeLAnaliza"}},
    {"ICentroDeBeneficios", {"IObjetoNegocio", "ICentroDeLAnaliza"}},
    {"ICuentaGeneral", {"IObjetoNegocio"}},
    {"IImpuestos", {"IObjetoNegocio"}},
    {"TCantidad", {}},
};

// declared by, attribute, IDL type, access, getter, setter, type getter of
// the result, setter trace format, traced name, variant case
constexpr Attribute kAttributes[] = {
    {"IObjetoNegocio", "Identificacion", Ref, RO, 92, 0, kernel_type(1), nullptr, "Identificacion", no_case},
    {"IObjetoNegocio", "VersionNegocio", Ref, RW, 100, 96, kernel_type(2), "%lx", "VersionNegocio", no_case},
    {"IObjetoNegocio", "CreadoCerca", Ref, RW, 108, 104, module_type(6), "%lx", "CreadoCerca", no_case},
    {"IObjetoNegocio", "CreadoDel", Ref, RW, 116, 112, kernel_type(3), "%lx", "CreadoDel", no_case},
    {"IObjetoNegocio", "ModificadoCerca", Ref, RW, 124, 120, module_type(6), "%lx", "ModificadoCerca", no_case},
    {"IObjetoNegocio", "Modifico", Ref, RW, 132, 128, kernel_type(3), "%lx", "Modifico", no_case},
    {"IObjetoNegocio", "Estado", UShort, RW, 140, 136, no_type, "%x", "Estado", no_case},
    {"IObjetoNegocio", "Categoria", Ref, RW, 148, 144, module_type(2), "%lx", "Categoria", no_case},
    {"IObjetoNegocio", "Comentario", Ref, RW, 156, 152, kernel_type(2), "%lx", "Comentario", no_case},

    {"ICategoria", "Etiqueta", Ref, RW, 92, 88, kernel_type(2), "%lx", "Etiqueta", no_case},
    {"ICategoria", "CategoriasSecundarias", Ref, RW, 100, 96, kernel_type(20), "%lx", "CategoriasSecundarias", no_case},
    {"ICategoria", "ObjetosClasificados", Ref, RW, 108, 104, kernel_type(20), "%lx", "ObjetosClasificados", no_case},

    {"IDireccionPostal", "Numero", Ref, RW, 92, 88, kernel_type(2), "%lx", "Numero", no_case},
    {"IDireccionPostal", "Calle", Ref, RW, 100, 96, kernel_type(2), "%lx", "Calle", no_case},
    {"IDireccionPostal", "Complemento", Ref, RW, 108, 104, kernel_type(2), "%lx", "Complemento", no_case},
    {"IDireccionPostal", "CodigoPostal", Ref, RW, 116, 112, kernel_type(2), "%lx", "CodigoPostal", no_case},
    {"IDireccionPostal", "Districto", Ref, RW, 124, 120, kernel_type(2), "%lx", "Districto", no_case},
    {"IDireccionPostal", "Pais", UShort, RW, 132, 128, no_type, "%x", "Pais", no_case},

    {"ICoordenadas", "DireccionPostal", Ref, RW, 92, 88, module_type(3), "%lx", "DireccionPostal", no_case},
    {"ICoordenadas", "DireccionElectronica", Ref, RW, 100, 96, kernel_type(2), "%lx", "DireccionElectronica", no_case},
    {"ICoordenadas", "DireccionInternet", Ref, RW, 108, 104, kernel_type(2), "%lx", "DireccionInternet", no_case},
    {"ICoordenadas", "NumeroTelefono", Ref, RW, 116, 112, kernel_type(2), "%lx", "NumeroTelefono", no_case},
    {"ICoordenadas", "NumeroFax", Ref, RW, 124, 120, kernel_type(2), "%lx", "NumeroFax", no_case},

    {"IIndividuo", "CortesiaDeLaPersona", UShort, RW, 92, 88, no_type, "%x", "CortesiaDeLaPersona", no_case},
    {"IIndividuo", "Apellido", Ref, RW, 100, 96, kernel_type(2), "%lx", "Apellido", no_case},
    {"IIndividuo", "Nombre", Ref, RW, 108, 104, kernel_type(2), "%lx", "Nombre", no_case},
    {"IIndividuo", "Coordenadas", Ref, RW, 116, 112, module_type(4), "%lx", "Coordenadas", no_case},
    {"IIndividuo", "FechaDenacimiento", Ref, RW, 124, 120, kernel_type(3), "%lx", "FechaDenacimiento", no_case},

    {"IUsuario", "Etiqueta", Ref, RW, 92, 88, kernel_type(2), "%lx", "Etiqueta", no_case},
    {"IUsuario", "ClaseDelUsuario", UShort, RW, 100, 96, no_type, "%x", "ClaseDelUsuario", no_case},

    {"IUso", "ServidorNegocio", Ref, RO, 92, 0, kernel_type(2), nullptr, "ServidorNegocio", no_case},

    // The group Contingente stands in the class table by field: the count, the
    // three dimensions, the three units.
    {"IArticulo", "Etiqueta", Ref, RW, 92, 88, kernel_type(2), "%lx", "Etiqueta", no_case},
    {"IArticulo", "Contingente_PorPedazo_Cantidad", Long, RW, 100, 96, no_type, "%ld", "Cantidad", {"Contingente", 1, "PorPedazo"}},
    {"IArticulo", "Contingente_PorElMetro_Dimension", Double, RW, 108, 104, no_type, "%lf", "Dimension", {"Contingente", 2, "PorElMetro"}},
    {"IArticulo", "Contingente_PorElMetro_Unidad", UShort, RW, 132, 128, no_type, "%x", "Unidad", {"Contingente", 2, "PorElMetro"}},
    {"IArticulo", "Contingente_PorPeso_Dimension", Double, RW, 116, 112, no_type, "%lf", "Dimension", {"Contingente", 3, "PorPeso"}},
    {"IArticulo", "Contingente_PorPeso_Unidad", UShort, RW, 140, 136, no_type, "%x", "Unidad", {"Contingente", 3, "PorPeso"}},
    {"IArticulo", "Contingente_PorTiempoTranscurrido_Dimension", Double, RW, 124, 120, no_type, "%lf", "Dimension", {"Contingente", 4, "PorTiempoTranscurrido"}},
    {"IArticulo", "Contingente_PorTiempoTranscurrido_Unidad", UShort, RW, 148, 144, no_type, "%x", "Unidad", {"Contingente", 4, "PorTiempoTranscurrido"}},

    {"ICentroDeLAnaliza", "Perimetro", Ref, RW, 92, 88, kernel_type(20), "%lx", "Perimetro", no_case},
    {"ICentroDeLAnaliza", "ClaseDelCentroDeAnalisis", UShort, RW, 100, 96, no_type, "%x", "ClaseDelCentroDeAnalisis", no_case},

    {"ICuentaGeneral", "Etiqueta", Ref, RW, 92, 88, kernel_type(2), "%lx", "Etiqueta", no_case},

    {"IImpuestos", "Tarifa", Double, RW, 92, 88, no_type, "%lf", "Tarifa", no_case},
};

// Pairs with IArticulo's Contingente rows, whose cases run 1 to 4 with PorPedazo the only
// one-attribute case. The first two numbers, 152 and 156, follow the last attribute pair, 144 and
// 148, in the same step of 8, and the third, 160, is the first slot past them all. The rows are
// grouped by case but the slots by field, so row order is not slot order: PorElMetro's Dimension
// sits at 104 and 108, its Unidad at 128 and 132.
constexpr Discriminant kDiscriminants[] = {
    {"IArticulo", "Contingente", 152, 156, 160},
};

// TCantidad's members with type, byte offset and trace format: the Double at offset 0 fills eight
// bytes, so the UShort follows at 8. These rows take the place of attribute rows, of which
// TCantidad has none.
constexpr Field kFields[] = {
    {"TCantidad", "Cantidad", Double, 0, "%lf"},
    {"TCantidad", "Modernidad", UShort, 8, "%x"},
};

// Fills all four tables, in the order classes, attributes, discriminants, fields after the
// subsystem's name; accounting passes {} for the two it lacks.
constexpr Subsystem kSubsystem{"core", rows(kClasses), rows(kAttributes), rows(kDiscriminants),
                               rows(kFields)};

}  // namespace oracle::core

#endif
