// The stand-in's own list of the attribute pairs of the business class tables
// it serves, written from what the business module offers and independent of
// the module's class descriptions, so that a wrong slot shows as a wrong call.
// Each pair: the class's table word offset, the setter slot (the getter is 4
// further on), what the pair holds.
#ifndef KOV_STANDIN_BIZ_CLASS_LAYOUTS_H
#define KOV_STANDIN_BIZ_CLASS_LAYOUTS_H

#include <cstddef>
#include <cstdint>

namespace standin::layouts {

enum class Holds {
    Object,        // a runtime value: getter (ctx, &result, &self), setter gets &value
    Byte,          // enumeration or truth value: getter returns it in a word
    Long,          // signed 32-bit
    Double,        // getter returns a double
    Discriminant,  // a byte that is also the object's discriminant (data byte 33)
};

struct Pair {
    uint32_t class_table;
    uint32_t setter;
    Holds holds;
};

constexpr Pair kPairs[] = {
    // IObjetoNegocio
    {108, 88, Holds::Object},    // Identificacion
    {108, 96, Holds::Object},    // VersionNegocio
    {108, 104, Holds::Object},   // CreadoCerca
    {108, 112, Holds::Object},   // CreadoDel
    {108, 120, Holds::Object},   // ModificadoCerca
    {108, 128, Holds::Object},   // Modifico
    {108, 136, Holds::Byte},     // Estado
    {108, 144, Holds::Object},   // Categoria
    {108, 152, Holds::Object},   // Comentario
    // IArticulo: the Contingente group stands by field: the count, the three
    // dimensions, the three units, then the discriminant.
    {164, 88, Holds::Object},         // Etiqueta
    {164, 96, Holds::Long},           // Cantidad (PorPedazo)
    {164, 104, Holds::Double},        // Dimension (PorElMetro)
    {164, 112, Holds::Double},        // Dimension (PorPeso)
    {164, 120, Holds::Double},        // Dimension (PorTiempoTranscurrido)
    {164, 128, Holds::Byte},          // Unidad (PorElMetro)
    {164, 136, Holds::Byte},          // Unidad (PorPeso)
    {164, 144, Holds::Byte},          // Unidad (PorTiempoTranscurrido)
    {164, 152, Holds::Discriminant},  // Contingente
    // IMoratoria
    {548, 88, Holds::Object},  // Responsable
    {548, 96, Holds::Object},  // Credito
    {548, 104, Holds::Byte},   // EsDiscutible
    // IImpuestos
    {648, 88, Holds::Double},  // Tarifa
};
constexpr size_t kPairCount = sizeof kPairs / sizeof kPairs[0];

// Variant selectors: the class's table word offset and the selector's slot.
struct Selector {
    uint32_t class_table;
    uint32_t slot;
};
constexpr Selector kSelectors[] = {
    {164, 160},  // IArticulo: Contingente
};
constexpr size_t kSelectorCount = sizeof kSelectors / sizeof kSelectors[0];

}  // namespace standin::layouts

#endif
