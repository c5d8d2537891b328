// The kernel's objects as CORBA objects: small servants of the kernel's IDL
// interfaces, each standing for one runtime value of the object store and
// describing it through IKovKrnObjeto::Descripcion.
#ifndef KOV_STANDIN_KRNSC_KERNEL_VALUES_H
#define KOV_STANDIN_KRNSC_KERNEL_VALUES_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "KovKrn.hh"

namespace standin {

// A new reference (the caller owns it) of kernel interface N (1 IKovKrnBinario
// ... 24 IKovKrnBoleano) to the runtime object; the same servant serves every
// reference of that object and interface. Nil when N is out of range.
CORBA::Object_ptr kernel_reference(uint32_t object, int kernel_type);

// Deactivates and frees every servant made so far (done at exit, while the
// ORB library still stands); references handed out then designate nothing.
void release_kernel_values();
// Servants of kernel values alive now.
size_t live_kernel_values();

// A new kernel value in the object store and a reference to it (owned).
CORBA::Object_ptr new_kernel_value(int kernel_type, const std::string& description);

// The kernel type numbers the servants use.
enum KernelType {
    kBinario = 1,
    kCaracter = 2,
    kFecha = 3,
    kObjeto = 7,
    kTipo = 9,
    kDeposito = 14,
    kModulo = 15,
    kLlamada = 16,
    kIColeccion = 20,
    kBoleano = 24,
};

}  // namespace standin

#endif
