// The runtime boundary as the module sees it: every slot of the runtime's
// tables and every field of its data blocks that the module uses, each a named
// byte offset paired with its function or field type. Logic never reads a raw
// offset: it calls `call<Slot>(table, ...)` or reads `field<Field>(block)`.
//
// Conventions of the runtime (32-bit x86, cdecl):
// - 16-bit values travel as full words; a caller tests only the low 16 bits
//   (`low16`), so 0x10000 counts as 0.
// - a runtime byte result is the low 8 bits of the returned word (`low8`).
#ifndef KOV_RUNTIME_RUNTIME_INTERFACE_H
#define KOV_RUNTIME_RUNTIME_INTERFACE_H

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "runtime/machine_interface.h"

extern "C" {

typedef uint32_t KovMot;             // a runtime word
typedef void* KovOmsContexte;        // task context, opaque
typedef struct __jmp_buf_tag* KovKrnCadreErreur;  // error frame, armed with _setjmp
typedef void* KovTypeHandle;         // a class registration (an IKovKrnTipo reference)
typedef void* KovClasseHandle;       // a runtime class handle
typedef void* KovObjetReference;     // a CORBA::Object_ptr as the runtime sees it

// A runtime value: 32 bytes, held by the module, filled and read by the runtime.
struct KovVmValeur {
    uint32_t mots[8];
};

}  // extern "C"

static_assert(sizeof(KovVmValeur) == 32, "a runtime value is 32 bytes");

namespace kov {

inline uint16_t low16(uint32_t word) { return static_cast<uint16_t>(word & 0xFFFFu); }
inline uint8_t low8(uint32_t word) { return static_cast<uint8_t>(word & 0xFFu); }
// A 16-bit result widened with its sign.
inline int32_t signed16(uint32_t word) { return static_cast<int16_t>(word & 0xFFFFu); }

// One slot of a runtime table: its byte offset and the type of the function there.
template <uint32_t Offset, typename Fn>
struct Slot {
    static constexpr uint32_t offset = Offset;
    using Function = Fn;
};

// One field of a runtime data block: its byte offset and its type.
template <uint32_t Offset, typename T>
struct Field {
    static constexpr uint32_t offset = Offset;
    using Type = T;
};

template <class S>
inline typename S::Function slot(const void* table) {
    typename S::Function fn;
    std::memcpy(&fn, static_cast<const char*>(table) + S::offset, sizeof fn);
    return fn;
}

template <class S, class... Args>
inline auto call(const void* table, Args... args) {
    return slot<S>(table)(args...);
}

template <class F>
inline typename F::Type field(const void* block) {
    typename F::Type value;
    std::memcpy(&value, static_cast<const char*>(block) + F::offset, sizeof value);
    return value;
}

template <class F>
inline typename F::Type* field_address(void* block) {
    return reinterpret_cast<typename F::Type*>(static_cast<char*>(block) + F::offset);
}

// The word at a byte offset of a table (class tables of the business module).
inline void* table_word(const void* table, uint32_t offset) {
    void* word;
    std::memcpy(&word, static_cast<const char*>(table) + offset, sizeof word);
    return word;
}

// ---------------------------------------------------------------- KovVtm
namespace vtm {
using ComparerVersion = Slot<0, KovMot (*)(KovMot, KovMot, KovMot, KovMot, KovMot, KovMot)>;
using LireInterfaceModule = Slot<4, void* (*)(const char* name, KovMot kind, KovMot major,
                                              KovMot minor, KovMot patch)>;
using LireNumeroModule = Slot<16, KovMot (*)(const char* name, KovMot kind)>;
using Mode = Field<2404, int32_t>;
using Phase = Field<2420, int32_t>;
}  // namespace vtm

// ---------------------------------------------------------------- KovKrn
namespace krn {
using LireEtat = Slot<872, KovMot (*)(void* p)>;
using Signaler = Slot<976, KovMot (*)(void* p, KovMot etat, const char16_t* code,
                                      const char16_t* module, KovMot, KovMot, KovMot)>;
using EmpilerCadreErreur = Slot<984, KovKrnCadreErreur (*)(KovOmsContexte)>;
using DepilerCadreErreur = Slot<988, void (*)(KovOmsContexte)>;
using LireOctet = Slot<1172, KovMot (*)(KovOmsContexte, KovVmValeur*, KovMot offset)>;
using LireReel = Slot<1184, double (*)(KovOmsContexte, KovVmValeur*, KovMot offset)>;
using EcrireOctet = Slot<1196, void (*)(KovOmsContexte, KovVmValeur*, KovMot offset, KovMot byte)>;
using EcrireReel = Slot<1208, void (*)(KovOmsContexte, KovVmValeur*, KovMot offset, double,
                                       KovMot zero)>;
using VerifierVariante = Slot<1420, void (*)(KovOmsContexte, KovMot current, KovMot expected,
                                             const char16_t* expected_name)>;
constexpr uint32_t EntreeParDefaut = 1780;  // a word read, never called
using PublierInterface = Slot<1784, KovMot (*)(void* table, KovMot size, const char16_t* name)>;
}  // namespace krn

// ---------------------------------------------------------------- KovOms
namespace oms {
using MemeClasse = Slot<116, KovMot (*)(KovClasseHandle given, KovClasseHandle handle)>;
using InitialiserCellule = Slot<120, void (*)(KovVmValeur* cell)>;
using Actif = Slot<144, KovMot (*)()>;
using CreerContexte = Slot<172, KovOmsContexte (*)()>;
using ContexteCourant = Slot<192, KovOmsContexte (*)()>;
using AdopterObjet = Slot<264, void (*)(KovOmsContexte, KovVmValeur*)>;
using Detacher = Slot<388, KovMot (*)(KovOmsContexte global, void* attache)>;
using Attacher = Slot<440, void (*)(KovOmsContexte global, void* attache)>;
using DebutEnregistrement = Slot<504, KovMot (*)(const char16_t* name)>;
using FinEnregistrement = Slot<512, void (*)()>;
constexpr uint32_t ContexteGlobal = 80;  // data block: address only
using AttachementActif = Field<144, uint16_t>;
}  // namespace oms

// ---------------------------------------------------------------- KovCrb
namespace crb {
using LireMachineInterface = Slot<152, void* (*)()>;
using ModuleCree = Slot<156, void (*)(KovOmsContexte, void* module_servant)>;
using ServantCree = Slot<160, void (*)(KovOmsContexte, KovObjetReference)>;
using LibererServant = Slot<164, void (*)(KovOmsContexte global, void* module_servant)>;
using TracerDebut = Slot<172, void (*)(KovOmsContexte, const char16_t* format, const void* value,
                                       KovMot, KovMot, KovMot, KovMot, KovMot)>;
using TracerFin = Slot<176, void (*)(KovOmsContexte, KovMot not_converted)>;
using ReferencerClasses = Slot<180, KovMot (*)(KovOmsContexte global, const char16_t* module,
                                               KovMot reference)>;
using SignalerErreur = Slot<184, void (*)(KovOmsContexte, KovMot code)>;
using ValeurVersObjet = Slot<188, KovMot (*)(KovOmsContexte, KovObjetReference* out,
                                             KovVmValeur*, KovTypeHandle)>;
using ServantDetruit = Slot<192, void (*)(KovOmsContexte, KovObjetReference)>;
using ObjetVersValeur = Slot<196, void (*)(KovVmValeur* out, KovObjetReference)>;
using LierObjet = Slot<200, void (*)(KovObjetReference, KovVmValeur*)>;
using NbObjetsCrees = Field<40, int32_t>;
using TraceActive = Field<44, uint16_t>;
}  // namespace crb

// ---------------------------------------------------------------- KovBiz
namespace biz {
constexpr uint32_t LireClasseBase = 660;  // +660 + 8(N-1): class getter of type N
inline uint32_t lire_classe_offset(int type_number) { return LireClasseBase + 8u * (type_number - 1); }
using LireClasse = KovClasseHandle (*)(KovOmsContexte);
constexpr uint32_t CelluleModule = 4;  // data block: address passed at module registration

// A class table's fixed slots.
using ClasseCreer = Slot<4, void (*)(KovOmsContexte, KovVmValeur* out)>;
using ClasseAffecter = Slot<12, void (*)(KovOmsContexte, KovVmValeur* self, KovVmValeur* other)>;
using ClasseEgal = Slot<16, void (*)(KovOmsContexte, KovVmValeur* result, KovVmValeur* self,
                                     KovVmValeur* other)>;
using ClasseDifferent = Slot<20, void (*)(KovOmsContexte, KovVmValeur* result, KovVmValeur* self,
                                          KovVmValeur* other)>;
// Attribute slots, at offsets the class description gives.
using EcrireAttribut = void (*)(KovOmsContexte, KovVmValeur* self, void* argument);
using LireAttributObjet = void (*)(KovOmsContexte, KovVmValeur* result, KovVmValeur* self);
using LireAttributMot = KovMot (*)(KovOmsContexte, KovVmValeur* self);
using LireAttributReel = double (*)(KovOmsContexte, KovVmValeur* self);
using SelecteurVariante = KovMot (*)(KovMot discriminant);
}  // namespace biz

// ---------------------------------------------------------------- KovKrnSC
namespace krnsc {
inline uint32_t kov_type_offset(int n) { return 108u + 8u * (n - 1); }
inline uint32_t marshaller_offset(int n) { return 112u + 8u * (n - 1); }
using TypeGetter = KovTypeHandle (*)();
using MarshallerGetter = void* (*)();
// The forwarded common operations, +524 .. +572 step 4, in this order. Each
// takes the servant's interface reference first; references travel as
// CORBA::Object_ptr words, truth values and enumerations as a byte widened to a
// word.
using EsCasoDe = Slot<524, KovObjetReference (*)(KovObjetReference self)>;
using Iguales = Slot<528, KovMot (*)(KovObjetReference self, KovObjetReference objeto)>;
using Convertir = Slot<532, void (*)(KovObjetReference self, KovObjetReference objeto)>;
using CreadoPorElServidor = Slot<536, int32_t (*)(KovObjetReference self)>;
using CreadoPorElProceso = Slot<540, int32_t (*)(KovObjetReference self)>;
using CreoEnElDeposito = Slot<544, KovObjetReference (*)(KovObjetReference self)>;
using Copiar = Slot<548, KovObjetReference (*)(KovObjetReference self, KovObjetReference deposito,
                                               KovMot modo)>;
using Exportar = Slot<552, void (*)(KovObjetReference self)>;
using LeerCaracteristica = Slot<556, KovObjetReference (*)(KovObjetReference self,
                                                           KovObjetReference nombre)>;
using EscribirCaracteristica = Slot<560, void (*)(KovObjetReference self, KovObjetReference nombre,
                                                  KovObjetReference valor)>;
using IncrementarDecrementarCaracteristica =
    Slot<564, KovObjetReference (*)(KovObjetReference self, KovObjetReference nombre,
                                    KovMot indicador1, KovMot indicador2)>;
using SuprimirCaracteristica = Slot<568, void (*)(KovObjetReference self,
                                                  KovObjetReference nombre)>;
// Fills the four out-words: a type reference, a truth byte, two text references.
using EnumerarCaracteristicas =
    Slot<572, KovObjetReference (*)(KovObjetReference self, int32_t posicion,
                                    KovObjetReference* tipo, uint8_t* indicador,
                                    KovObjetReference* nombre, KovObjetReference* texto)>;
using ArreterProgramme = Slot<576, KovMot (*)()>;
using EnregistrerClasse = Slot<580, KovMot (*)(KovTypeHandle* word, KovClasseHandle handle,
                                               void* factory)>;
using DesenregistrerClasse = Slot<584, void (*)(KovTypeHandle* word)>;
using EnregistrerModule = Slot<612, KovMot (*)(KovTypeHandle* word, void* cellule_module)>;
using DesenregistrerModule = Slot<616, void (*)(KovTypeHandle* word)>;
}  // namespace krnsc

// ---------------------------------------------------------------- other modules
namespace sys {
using LireMachineInterface = Slot<916, void* (*)()>;
using TransmettreCode = Slot<36, void (*)(void* p, KovMot code)>;  // in KovSys's machine interface
}  // namespace sys
namespace nls {
using InitialiserModule = Slot<604, KovMot (*)(KovMot module_number, KovMot, KovMot)>;
}
namespace mat {
using LireMachineInterface = Slot<312, void* (*)()>;
}

}  // namespace kov

#endif
