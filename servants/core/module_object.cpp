#include "servants/core/module_object.h"

#include "servants/core/registry.h"

namespace kov::servants {
namespace {

// Entry trace only, then a new reference to a registration word the runtime
// wrote (a reference or 0); the word itself stays the module's.
template <class Interface>
typename Interface::_ptr_type registration(const char16_t* trace, KovTypeHandle word) {
    protocol::detail::trace_entry(protocol::detail::task_context(), trace, nullptr);
    return Interface::_unchecked_narrow(static_cast<CORBA::Object_ptr>(word));
}

}  // namespace

IKovKrnTipo_ptr class_object(const char16_t* trace, int type_number) {
    if (!module_bindings_bound()) return IKovKrnTipo::_nil();
    return registration<IKovKrnTipo>(trace, registry::registered_type(type_number));
}

IKovKrnModulo_ptr module_object(const char16_t* trace) {
    if (!module_bindings_bound()) return IKovKrnModulo::_nil();
    return registration<IKovKrnModulo>(
        trace, KovBizSCIntDonPro ? KovBizSCIntDonPro->KovBizSCTypeModule : nullptr);
}

}  // namespace kov::servants
