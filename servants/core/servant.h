// What every business servant shares: its fields, its construction and
// destruction, its factory, ObjetKov, and the operations forwarded to the
// kernel's CORBA server module. Generated servant classes call into these.
#ifndef KOV_SERVANTS_CORE_SERVANT_H
#define KOV_SERVANTS_CORE_SERVANT_H

#include <setjmp.h>

#include <cstdint>
#include <new>

#include "KovKrn.hh"
#include "runtime/runtime_interface.h"
#include "servants/core/call_protocol.h"
#include "runtime/bindings.h"

namespace kov::servants {

// The fields of a servant, in order. The servant owns both references.
template <class Interface>
struct ServantFields {
    CORBA::Object_ptr ObjetCorba = CORBA::Object::_nil();        // from a first _this()
    typename Interface::_ptr_type ObjetInterface = Interface::_nil();  // from a second
    PortableServer::ServantBase* ObjetServant = nullptr;
    std::uintptr_t ObjetKov = 0;  // the servant's own address
    KovVmValeur Cellule{};        // the object cell, initialised by the object manager
    // Whether the bridge was told of the servant (KovCrbServantCree called):
    // only then is it told of the servant's end.
    bool KnownToBridge = false;
};

// ObjetKov: the address taken as a signed 32-bit integer, widened with its sign.
inline CORBA::ULongLong widen_with_sign(std::uintptr_t address) {
    return static_cast<CORBA::ULongLong>(
        static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(address))));
}

// A new reference to the servant from _this(), which activates it in its
// default adapter on first use; nil when the ORB gives none.
template <class Servant>
typename Servant::Interface::_ptr_type this_reference(Servant& servant) noexcept {
    try {
        auto reference = servant._this();
        return reference ? reference : Servant::Interface::_nil();
    } catch (...) {
        return Servant::Interface::_nil();
    }
}

void release_reference(CORBA::Object_ptr reference) noexcept;

// Whether a reference from this_reference designates an object (it is never
// a null pointer; nil is the ORB's nil).
inline bool designates(CORBA::Object_ptr reference) {
    return reference != nullptr && !reference->_NP_is_nil();
}

// The constructor's part: the ORB's only. The runtime calls of construction
// (object cell, registration with the bridge) run in the factory's frame.
// A servant holds both references or neither: when the ORB gives no second
// one, the first is dropped, and the factory sees a servant not activated.
template <class Servant, class Interface>
void take_references(Servant& servant, ServantFields<Interface>& fields) noexcept {
    fields.ObjetCorba = this_reference(servant);
    fields.ObjetInterface = this_reference(servant);
    if (!designates(fields.ObjetCorba) || !designates(fields.ObjetInterface)) {
        release_reference(fields.ObjetInterface);
        fields.ObjetInterface = Interface::_nil();
    }
    fields.ObjetServant = &servant;
    fields.ObjetKov = reinterpret_cast<std::uintptr_t>(&servant);
}

// The destructor's runtime part: unregisters the servant from the bridge under
// an error frame (code 13 when unwound; destruction goes on either way).
// A servant its factory discarded before telling the bridge of it (not
// activated, or its factory's own references refused) is unknown to the
// bridge, which is not told of its end either.
void unregister_servant(CORBA::Object_ptr interface_reference);

template <class Interface>
void unregister_and_release(ServantFields<Interface>& fields) noexcept {
    if (fields.KnownToBridge) unregister_servant(fields.ObjetInterface);
    release_reference(fields.ObjetInterface);
    release_reference(fields.ObjetCorba);
    fields.ObjetInterface = Interface::_nil();
    fields.ObjetCorba = CORBA::Object::_nil();
}

// Undoes a servant whose factory was unwound: deactivates it and drops the
// factory's hold, which destroys it.
void discard_servant(PortableServer::ServantBase* servant, CORBA::Object_ptr own_reference,
                     CORBA::Object_ptr bound_reference) noexcept;

// The runtime tables a factory or a destructor needs.
inline bool factory_bindings_bound(const protocol::Tables& t) { return t.oms && t.krn && t.crb; }

// The factory of servant class Servant: given the runtime object that needs a
// servant, builds it, registers it, hands the object to the object manager,
// binds the servant's reference to it and returns a new reference, which the
// caller owns. Code 13 and nil when unwound; code 3 and nil when the servant
// cannot be allocated or the ORB will not activate it (its adapter or the ORB
// going down): such a servant is destroyed before the runtime hears of it.
// No trace.
template <class Servant>
CORBA::Object_ptr create_servant(KovVmValeur* objet) {
    namespace detail = protocol::detail;
    using protocol::reference_word;
    const protocol::Tables t = protocol::tables();
    if (!factory_bindings_bound(t)) return CORBA::Object::_nil();
    const KovOmsContexte ctx = detail::task_context(t);
    // Written inside the frame and read after an unwinding: kept in memory.
    Servant* volatile servant = nullptr;
    CORBA::Object_ptr volatile bound_reference = nullptr;
    CORBA::Object_ptr volatile result = nullptr;
    detail::in_frame(
        t, ctx,
        [&] {
            servant = new (std::nothrow) Servant();
            // The two fresh references (the one bound, the one returned) are
            // taken before the runtime hears of the servant, so that a servant
            // the ORB will not activate is never registered nor bound.
            if (servant != nullptr) {
                bound_reference = this_reference(*servant);
                result = this_reference(*servant);
            }
            if (servant == nullptr || !designates(servant->ObjetInterface()) ||
                !designates(bound_reference) || !designates(result)) {
                // Cleaned up before the report, which could leave through a frame.
                if (servant) discard_servant(servant, servant->ObjetCorba(), bound_reference);
                release_reference(result);
                result = nullptr;
                detail::close_frame(t, ctx);
                detail::report(t, ctx, 3);
                return;
            }
            call<oms::InitialiserCellule>(t.oms, servant->AdresseObjetKov());
            // Set before the call: a bridge that raises may have recorded the
            // servant already, so the destructor tells it of the end.
            servant->fields_.KnownToBridge = true;
            call<crb::ServantCree>(t.crb, ctx, reference_word(servant->ObjetInterface()));
            call<oms::AdopterObjet>(t.oms, ctx, objet);
            call<crb::LierObjet>(t.crb, reference_word(bound_reference), objet);
            detail::close_frame(t, ctx);
            release_reference(bound_reference);
            // From here the object adapter holds the servant: deactivating it destroys it.
            servant->_remove_ref();
        },
        [&] {
            if (servant) discard_servant(servant, servant->ObjetCorba(), bound_reference);
            release_reference(result);
            result = nullptr;
        });
    return result ? result : CORBA::Object::_nil();
}

// ---------------------------------------------------------------- forwarded
// EsCasoDe and the first twelve common operations: handed to the kernel's
// CORBA server module with the servant's interface reference; no context, no
// trace, no frame. Every 0 word the module hands back becomes nil.
IKovKrnTipo_ptr EsCasoDe(CORBA::Object_ptr self);
CORBA::Boolean Iguales(CORBA::Object_ptr self, IKovKrnObjeto_ptr objeto);
void Convertir(CORBA::Object_ptr self, IKovKrnObjeto_ptr objeto);
CORBA::Long CreadoPorElServidor(CORBA::Object_ptr self);
CORBA::Long CreadoPorElProceso(CORBA::Object_ptr self);
IKovKrnDeposito_ptr CreoEnElDeposito(CORBA::Object_ptr self);
IKovKrnObjeto_ptr Copiar(CORBA::Object_ptr self, IKovKrnDeposito_ptr deposito, CORBA::UShort modo);
void Exportar(CORBA::Object_ptr self);
IKovKrnObjeto_ptr LeerCaracteristica(CORBA::Object_ptr self, IKovKrnCaracter_ptr nombre);
void EscribirCaracteristica(CORBA::Object_ptr self, IKovKrnCaracter_ptr nombre,
                            IKovKrnObjeto_ptr valor);
IKovKrnObjeto_ptr IncrementarDecrementarCaracteristica(CORBA::Object_ptr self,
                                                       IKovKrnCaracter_ptr nombre,
                                                       CORBA::Boolean indicador1,
                                                       CORBA::Boolean indicador2);
void SuprimirCaracteristica(CORBA::Object_ptr self, IKovKrnCaracter_ptr nombre);
IKovKrnCaracter_ptr EnumerarCaracteristicas(CORBA::Object_ptr self, CORBA::Long posicion,
                                            IKovKrnTipo_out tipo, CORBA::Boolean& indicador,
                                            IKovKrnCaracter_out nombre,
                                            IKovKrnCaracter_out texto);

}  // namespace kov::servants

#endif
