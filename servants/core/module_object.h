// What the module servant CKovBiz (generated: servants/module_servant.h) is
// made of besides its IDL operations: its fields, its construction, and the
// class objects and module object it hands out.
#ifndef KOV_SERVANTS_CORE_MODULE_OBJECT_H
#define KOV_SERVANTS_CORE_MODULE_OBJECT_H

#include <cstdint>

#include "KovKrn.hh"
#include "runtime/bindings.h"
#include "servants/core/call_protocol.h"
#include "servants/core/servant.h"

namespace kov::servants {

// The module servant's fields, in order. It has no typed reference and no
// object cell.
struct ModuleFields {
    CORBA::Object_ptr ObjetCorba = CORBA::Object::_nil();  // from _this(), once constructed
    PortableServer::ServantBase* ObjetServant = nullptr;
    std::uintptr_t ObjetKov = 0;  // the servant's own address
};

// The runtime tables the module servant's operations need.
inline bool module_bindings_bound() {
    return KovBizSCIntTrtKovCrb && KovBizSCIntDonKovCrb && KovBizSCIntTrtKovOms;
}

// The constructor: the bridge is told of the servant, then _this() activates
// it with the ORB (nil stays nil). An ORB exception leaves to unit 99, which
// then has no module servant.
template <class Servant>
void construct_module(Servant& servant, ModuleFields& fields) {
    fields.ObjetServant = &servant;
    fields.ObjetKov = reinterpret_cast<std::uintptr_t>(&servant);
    if (module_bindings_bound())
        call<crb::ModuleCree>(KovBizSCIntTrtKovCrb, protocol::detail::task_context(),
                              static_cast<void*>(&servant));
    CORBA::Object_ptr reference = servant._this();
    if (reference && !CORBA::is_nil(reference)) fields.ObjetCorba = reference;
}

// Class attribute N: a new reference to the class's registration word (nil
// before registration), after an entry trace; no exit, no error frame.
IKovKrnTipo_ptr class_object(const char16_t* trace, int type_number);

// KovBiz(): the same for the module's own registration.
IKovKrnModulo_ptr module_object(const char16_t* trace);

}  // namespace kov::servants

#endif
