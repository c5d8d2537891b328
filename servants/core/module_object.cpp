#include "servants/core/module_object.h"

#include "servants/core/registry.h"

namespace kov::servants {
namespace {

// Entry trace only, then a new reference to a registration word the runtime
// wrote (a reference or 0); the word itself stays the module's.
template <class Interface>
typename Interface::_ptr_type registration(const protocol::Tables& t, const char16_t* trace,
                                           KovTypeHandle word) {
    protocol::detail::trace_entry(t, protocol::detail::task_context(t), trace, nullptr);
    return Interface::_unchecked_narrow(static_cast<CORBA::Object_ptr>(word));
}

}  // namespace

IKovKrnTipo_ptr class_object(const char16_t* trace, int type_number) {
    const protocol::Tables t = protocol::tables();
    if (!module_bindings_bound(t)) return IKovKrnTipo::_nil();
    return registration<IKovKrnTipo>(t, trace, registry::registered_type(type_number));
}

IKovKrnModulo_ptr module_object(const char16_t* trace) {
    const protocol::Tables t = protocol::tables();
    if (!module_bindings_bound(t)) return IKovKrnModulo::_nil();
    typkovbizscpro* const pro = load_binding(KovBizSCIntDonPro);
    return registration<IKovKrnModulo>(t, trace, pro ? pro->KovBizSCTypeModule : nullptr);
}

}  // namespace kov::servants
