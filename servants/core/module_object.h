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
inline bool module_bindings_bound(const protocol::Tables& t) {
    return t.crb && t.crb_data && t.oms;
}

// The constructor: _this() activates the servant with the ORB; only a servant
// that got its reference is made known to the bridge, so that the bridge never
// keeps the address of a servant that its maker had to destroy again. With no
// reference (no ORB in the process, or its adapter going down) the servant
// stays unknown to the bridge and unit 99 destroys it.
template <class Servant>
void construct_module(Servant& servant, ModuleFields& fields) noexcept {
    fields.ObjetServant = &servant;
    fields.ObjetKov = reinterpret_cast<std::uintptr_t>(&servant);
    fields.ObjetCorba = this_reference(servant);
    if (!designates(fields.ObjetCorba)) return;
    const protocol::Tables t = protocol::tables();
    if (module_bindings_bound(t))
        call<crb::ModuleCree>(t.crb, protocol::detail::task_context(t),
                              static_cast<void*>(&servant));
}

// The destructor: the servant's reference goes with it.
inline void release_module_reference(ModuleFields& fields) noexcept {
    release_reference(fields.ObjetCorba);
    fields.ObjetCorba = CORBA::Object::_nil();
}

// Class attribute N: a new reference to the class's registration word (nil
// before registration), after an entry trace; no exit, no error frame.
IKovKrnTipo_ptr class_object(const char16_t* trace, int type_number);

// KovBiz(): the same for the module's own registration.
IKovKrnModulo_ptr module_object(const char16_t* trace);

}  // namespace kov::servants

#endif
