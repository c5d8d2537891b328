// One row of the class registry (generated: servants/class_registry.h), by
// type number: the class's servant factory and its exported type and
// marshaller getters.
#ifndef KOV_SERVANTS_CORE_REGISTRY_H
#define KOV_SERVANTS_CORE_REGISTRY_H

#include <omniORB4/CORBA.h>

#include "runtime/bindings.h"
#include "runtime/runtime_interface.h"

typedef CORBA::Object_ptr (*KovBizSCFabrique)(KovVmValeur* objet);

namespace kov::registry {

struct ClassEntry {
    int type_number;
    KovBizSCFabrique factory;
    KovTypeHandle (*type_getter)();   // KovBizSCKovType<N>_get
    void* (*marshaller_getter)();     // KovBizSCMarshallerKovType<N>_get
};

// The registration the kernel's CORBA server module wrote for class N (an
// IKovKrnTipo reference), or 0 while the registration block is not bound.
inline KovTypeHandle registered_type(int type_number) {
    typkovbizscpro* const pro = load_binding(KovBizSCIntDonPro);
    return pro ? pro->KovBizSCTypeClasse[type_number - 1] : nullptr;
}

}  // namespace kov::registry

#endif
