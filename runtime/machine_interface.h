// The runtime's machine-interface record: 47 pointer-sized words, each the
// address of an operating-system service or 0. The virtual machine hands one to
// every module's start entry; the bootstrap builds its own for the virtual
// machine when the ORB loads the module.
#ifndef KOV_RUNTIME_MACHINE_INTERFACE_H
#define KOV_RUNTIME_MACHINE_INTERFACE_H

#include <cstddef>
#include <cstdint>

extern "C" {

// Service signatures. "text" is a NUL-terminated byte string; n counts
// characters (the destination holds n + 1 bytes). 16-bit results travel in a
// full register: callers look at the low 16 bits only.
typedef uint32_t (*KovVtmComparerChainesFn)(const char* a, const char* b);
typedef uint32_t (*KovVtmComparerChainesNFn)(const char* a, const char* b, uint32_t n);
// The count sits between destination and source, unlike strncpy; under the rule above the
// destination needs n + 1 bytes.
typedef void (*KovVtmCopierChaineFn)(char* destination, uint32_t n, const char* source);
typedef uint32_t (*KovVtmLongueurChaineFn)(const char* text);
// Same argument order and n + 1 byte rule as CopierChaine.
typedef void (*KovVtmConcatenerChaineFn)(char* destination, uint32_t n, const char* source);
// Bounded formatting: (destination, size, format, six argument words).
typedef int32_t (*KovVtmFormaterFn)(char* destination, uint32_t size, const char* format,
                                    uint32_t a1, uint32_t a2, uint32_t a3, uint32_t a4,
                                    uint32_t a5, uint32_t a6);
// Takes no size: the caller's buffer must already have room for whatever the service writes.
typedef void (*KovVtmAjouterExtensionFn)(char* text);
// The out buffer also comes with no size.
typedef void (*KovVtmNomBibliothequeFn)(const char* name, char* out);
// error_text follows the n + 1 byte rule; the returned handle is what FermerBibliotheque and
// LireSymbole take.
typedef void* (*KovVtmOuvrirBibliothequeFn)(const char* path, char* error_text, uint32_t n);
typedef void (*KovVtmFermerBibliothequeFn)(void* handle);
typedef void* (*KovVtmLireSymboleFn)(void* handle, const char* name);
typedef uint32_t (*KovVtmFichierExisteFn)(const char* path);
// The data-segment declarations in runtime/module_records.h ask for memory class 2.
typedef void* (*KovVtmAllouerMemoireFn)(uint32_t memory_class, uint32_t byte_count);
// Byte count of a block obtained from KovVtmAllouerMemoire (stand-in word +120).
typedef uint32_t (*KovVtmTailleMemoireFn)(const void* block);
typedef void (*KovVtmAfficherFn)(const char* text);
typedef const char* (*KovVtmLireVariableFn)(const char* name);
// Shared by the four directory services at +172 .. +184; as with AjouterExtension, the buffer
// carries no size.
typedef uint32_t (*KovVtmLireRepertoireFn)(char* buffer);

// The runtime reads this record by byte offset, so field order and widths are fixed: named slots
// hold a typed service, while each LibreN word or array is untyped and only keeps the slots after
// it in place, N being its byte offset.
struct typkovvtmmachineinterface_1_1_0 {
    KovVtmComparerChainesFn KovVtmComparerChaines;        // +0
    void* Libre4;                                         // +4
    void* Libre8;                                         // +8
    KovVtmComparerChainesNFn KovVtmComparerChainesN;      // +12
    void* Libre16;                                        // +16
    void* Libre20;                                        // +20
    KovVtmCopierChaineFn KovVtmCopierChaine;              // +24
    void* Libre28;                                        // +28
    KovVtmLongueurChaineFn KovVtmLongueurChaine;          // +32
    void* Libre36;                                        // +36
    KovVtmConcatenerChaineFn KovVtmConcatenerChaine;      // +40
    void* Libre44;                                        // +44
    KovVtmFormaterFn KovVtmFormater;                      // +48
    // Nine words: 52 + 9 × 4 = 88, which places AjouterExtension right after.
    void* Libre52[9];                                     // +52 .. +84
    KovVtmAjouterExtensionFn KovVtmAjouterExtension;      // +88
    KovVtmNomBibliothequeFn KovVtmNomBibliothequeNt;      // +92
    KovVtmNomBibliothequeFn KovVtmNomBibliotheque;        // +96
    KovVtmOuvrirBibliothequeFn KovVtmOuvrirBibliotheque;  // +100
    KovVtmFermerBibliothequeFn KovVtmFermerBibliotheque;  // +104
    KovVtmLireSymboleFn KovVtmLireSymbole;                // +108
    KovVtmFichierExisteFn KovVtmFichierExiste;            // +112
    KovVtmAllouerMemoireFn KovVtmAllouerMemoire;          // +116
    // Unused by the runtime's own record; the stand-in puts its block-size
    // service here so that the Java bridge can learn a byte block's length.
    KovVtmTailleMemoireFn KovVtmTailleMemoire;            // +120
    // Six words: 124 + 6 × 4 = 148, where Afficher sits.
    void* Libre124[6];                                    // +124 .. +144
    KovVtmAfficherFn KovVtmAfficher;                      // +148
    void* Libre152;                                       // +152
    void* Libre156;                                       // +156
    KovVtmLireVariableFn KovVtmLireVariable;              // +160
    void* Libre164;                                       // +164
    void* Libre168;                                       // +168
    // The four directory slots take the record's last four words; 184 + 4 = 188 bytes, the size
    // asserted below.
    KovVtmLireRepertoireFn KovVtmLireHome;                // +172
    KovVtmLireRepertoireFn KovVtmLirePath;                // +176
    KovVtmLireRepertoireFn KovVtmLireNls;                 // +180
    KovVtmLireRepertoireFn KovVtmLireLangue;              // +184
};

}  // extern "C"

// Every slot is one 4-byte word only on a 32-bit build; with 8-byte pointers each offset would
// double, e.g. AllouerMemoire would move from 116 to 232.
static_assert(sizeof(void*) == 4, "the runtime boundary is 32-bit: build with -m32");
// 47 words × 4 bytes = 188; a word added at the end fails here even though every named offset
// below still holds.
static_assert(sizeof(typkovvtmmachineinterface_1_1_0) == 188, "47 words");
// Each check pins one named slot; a Libre array resized or a slot moved breaks the first check
// after it, naming the slot that shifted.
static_assert(offsetof(typkovvtmmachineinterface_1_1_0, KovVtmComparerChaines) == 0, "");
static_assert(offsetof(typkovvtmmachineinterface_1_1_0, KovVtmComparerChainesN) == 12, "");
static_assert(offsetof(typkovvtmmachineinterface_1_1_0, KovVtmCopierChaine) == 24, "");
static_assert(offsetof(typkovvtmmachineinterface_1_1_0, KovVtmLongueurChaine) == 32, "");
static_assert(offsetof(typkovvtmmachineinterface_1_1_0, KovVtmConcatenerChaine) == 40, "");
static_assert(offsetof(typkovvtmmachineinterface_1_1_0, KovVtmFormater) == 48, "");
static_assert(offsetof(typkovvtmmachineinterface_1_1_0, KovVtmAjouterExtension) == 88, "");
static_assert(offsetof(typkovvtmmachineinterface_1_1_0, KovVtmNomBibliothequeNt) == 92, "");
static_assert(offsetof(typkovvtmmachineinterface_1_1_0, KovVtmNomBibliotheque) == 96, "");
static_assert(offsetof(typkovvtmmachineinterface_1_1_0, KovVtmOuvrirBibliotheque) == 100, "");
static_assert(offsetof(typkovvtmmachineinterface_1_1_0, KovVtmFermerBibliotheque) == 104, "");
static_assert(offsetof(typkovvtmmachineinterface_1_1_0, KovVtmLireSymbole) == 108, "");
static_assert(offsetof(typkovvtmmachineinterface_1_1_0, KovVtmFichierExiste) == 112, "");
static_assert(offsetof(typkovvtmmachineinterface_1_1_0, KovVtmAllouerMemoire) == 116, "");
// 120 = 116 + 4: no free word lies between the allocator and the block-size service.
static_assert(offsetof(typkovvtmmachineinterface_1_1_0, KovVtmTailleMemoire) == 120, "");
// 148 = 124 + 6 × 4, which checks Libre124's length.
static_assert(offsetof(typkovvtmmachineinterface_1_1_0, KovVtmAfficher) == 148, "");
static_assert(offsetof(typkovvtmmachineinterface_1_1_0, KovVtmLireVariable) == 160, "");
// The last four asserted slots run 172, 176, 180, 184 with no gap.
static_assert(offsetof(typkovvtmmachineinterface_1_1_0, KovVtmLireHome) == 172, "");
static_assert(offsetof(typkovvtmmachineinterface_1_1_0, KovVtmLirePath) == 176, "");
static_assert(offsetof(typkovvtmmachineinterface_1_1_0, KovVtmLireNls) == 180, "");
static_assert(offsetof(typkovvtmmachineinterface_1_1_0, KovVtmLireLangue) == 184, "");

#endif
