/*
 * Holds the shared out-of-line parts of every business servant: ending its registration with the
 * bridge, releasing references, undoing a servant whose factory failed, and the common operations
 * forwarded to the kernel's CORBA server module. unregister_servant runs its bridge call inside an
 * error frame. discard_servant first drops the factory's bound reference, then deactivates the
 * servant and drops the factory's hold. The forwarded operations read the server module binding on
 * every call and turn each reference into a word with reference_word. They type each word that
 * comes back and answer nil, false or 0 when the module is unbound.
 */
#include "servants/core/servant.h"

namespace kov::servants {

using protocol::reference_word;

void unregister_servant(CORBA::Object_ptr interface_reference) {
    // The tables are read once and handed to every helper, so the whole call works on one reading
    // of the bindings.
    const protocol::Tables t = protocol::tables();
    // Without the object manager, kernel and bridge tables the bridge is not told; the caller
    // still releases its references.
    if (!factory_bindings_bound(t)) return;
    const KovOmsContexte ctx = protocol::detail::task_context(t);
    // The frame is closed only after ServantDetruit returns; a bridge call that unwinds leaves
    // through the frame instead, and destruction goes on.
    protocol::detail::in_frame(t, ctx, [&] {
        call<crb::ServantDetruit>(t.crb, ctx, reference_word(interface_reference));
        protocol::detail::close_frame(t, ctx);
    });
}

void release_reference(CORBA::Object_ptr reference) noexcept {
    // A null pointer is never passed to CORBA::release.
    if (reference) CORBA::release(reference);
}

void discard_servant(PortableServer::ServantBase* servant, CORBA::Object_ptr own_reference,
                     CORBA::Object_ptr bound_reference) noexcept {
    // The bound reference is dropped first, even for a null servant, because the factory takes it
    // before it knows whether the servant is kept.
    release_reference(bound_reference);
    if (servant == nullptr) return;
    // Only a servant that _this() activated has an object to deactivate.
    if (own_reference && !CORBA::is_nil(own_reference)) {
        try {
            // reference_to_id and deactivate_object can throw when the object is no longer active
            // or the adapter is gone; each such case ends in the empty catch.
            PortableServer::POA_var adapter = servant->_default_POA();
            PortableServer::ObjectId_var id = adapter->reference_to_id(own_reference);
            adapter->deactivate_object(id.in());
        } catch (...) {
            // Already gone from its adapter: nothing to undo there.
        }
    }
    // Drops the hold taken by new; once the adapter has let go as well, the servant is destroyed.
    servant->_remove_ref();
}

// ---------------------------------------------------------------- forwarded

namespace {

// A reference the kernel's server module handed over, typed; 0 becomes nil.
template <class Interface>
typename Interface::_ptr_type typed(KovObjetReference word) {
    return protocol::Object<Interface>::from_runtime(word);
}

// The kernel's server module, read once per forwarded call.
inline void* server_module() { return load_binding(KovBizSCIntTrtKovKrnSC); }

// A boolean or an enumeration goes as its low byte widened to a word.
inline KovMot byte_word(unsigned value) { return static_cast<KovMot>(value & 0xFFu); }

}  // namespace

IKovKrnTipo_ptr EsCasoDe(CORBA::Object_ptr self) {
    // The binding is read per call, so a module bound or unbound later is seen by the next call.
    void* const module = server_module();
    if (!module) return IKovKrnTipo::_nil();
    return typed<IKovKrnTipo>(call<krnsc::EsCasoDe>(module, reference_word(self)));
}

CORBA::Boolean Iguales(CORBA::Object_ptr self, IKovKrnObjeto_ptr objeto) {
    void* const module = server_module();
    if (!module) return false;
    // Only the low byte of the module's word carries the answer, so a word of 0x100 reads as
    // false.
    return low8(call<krnsc::Iguales>(module, reference_word(self),
                                     reference_word(objeto))) != 0;
}

void Convertir(CORBA::Object_ptr self, IKovKrnObjeto_ptr objeto) {
    void* const module = server_module();
    if (!module) return;
    call<krnsc::Convertir>(module, reference_word(self), reference_word(objeto));
}

CORBA::Long CreadoPorElServidor(CORBA::Object_ptr self) {
    void* const module = server_module();
    if (!module) return 0;
    return call<krnsc::CreadoPorElServidor>(module, reference_word(self));
}

CORBA::Long CreadoPorElProceso(CORBA::Object_ptr self) {
    void* const module = server_module();
    if (!module) return 0;
    return call<krnsc::CreadoPorElProceso>(module, reference_word(self));
}

IKovKrnDeposito_ptr CreoEnElDeposito(CORBA::Object_ptr self) {
    void* const module = server_module();
    if (!module) return IKovKrnDeposito::_nil();
    return typed<IKovKrnDeposito>(
        call<krnsc::CreoEnElDeposito>(module, reference_word(self)));
}

IKovKrnObjeto_ptr Copiar(CORBA::Object_ptr self, IKovKrnDeposito_ptr deposito,
                         CORBA::UShort modo) {
    void* const module = server_module();
    if (!module) return IKovKrnObjeto::_nil();
    // modo goes through byte_word, so only its low 8 bits reach the module: a modo of 0x0102
    // arrives as 2.
    return typed<IKovKrnObjeto>(call<krnsc::Copiar>(module, reference_word(self),
                                                    reference_word(deposito), byte_word(modo)));
}

void Exportar(CORBA::Object_ptr self) {
    void* const module = server_module();
    if (!module) return;
    call<krnsc::Exportar>(module, reference_word(self));
}

IKovKrnObjeto_ptr LeerCaracteristica(CORBA::Object_ptr self, IKovKrnCaracter_ptr nombre) {
    void* const module = server_module();
    if (!module) return IKovKrnObjeto::_nil();
    return typed<IKovKrnObjeto>(call<krnsc::LeerCaracteristica>(
        module, reference_word(self), reference_word(nombre)));
}

void EscribirCaracteristica(CORBA::Object_ptr self, IKovKrnCaracter_ptr nombre,
                            IKovKrnObjeto_ptr valor) {
    void* const module = server_module();
    if (!module) return;
    call<krnsc::EscribirCaracteristica>(module, reference_word(self),
                                        reference_word(nombre), reference_word(valor));
}

IKovKrnObjeto_ptr IncrementarDecrementarCaracteristica(CORBA::Object_ptr self,
                                                       IKovKrnCaracter_ptr nombre,
                                                       CORBA::Boolean indicador1,
                                                       CORBA::Boolean indicador2) {
    void* const module = server_module();
    if (!module) return IKovKrnObjeto::_nil();
    // Each flag goes as a whole word holding 0 or 1.
    return typed<IKovKrnObjeto>(call<krnsc::IncrementarDecrementarCaracteristica>(
        module, reference_word(self), reference_word(nombre),
        byte_word(indicador1 ? 1 : 0), byte_word(indicador2 ? 1 : 0)));
}

void SuprimirCaracteristica(CORBA::Object_ptr self, IKovKrnCaracter_ptr nombre) {
    void* const module = server_module();
    if (!module) return;
    call<krnsc::SuprimirCaracteristica>(module, reference_word(self),
                                        reference_word(nombre));
}

IKovKrnCaracter_ptr EnumerarCaracteristicas(CORBA::Object_ptr self, CORBA::Long posicion,
                                            IKovKrnTipo_out tipo, CORBA::Boolean& indicador,
                                            IKovKrnCaracter_out nombre,
                                            IKovKrnCaracter_out texto) {
    // The four out-values start as nil, false, nil, nil, whatever the kernel writes.
    KovObjetReference tipo_word = nullptr;
    // The kernel writes the flag as one byte; any nonzero byte reads as true.
    uint8_t indicador_byte = 0;
    KovObjetReference nombre_word = nullptr;
    KovObjetReference texto_word = nullptr;
    KovObjetReference result = nullptr;
    // With the module unbound no call is made, and the result and out-values keep their starting
    // values.
    if (void* const module = server_module())
        result = call<krnsc::EnumerarCaracteristicas>(module, reference_word(self),
                                                      posicion, &tipo_word, &indicador_byte,
                                                      &nombre_word, &texto_word);
    // The out-values are assigned after the call in both cases, so the caller receives all four
    // whether or not the module was reached.
    tipo = typed<IKovKrnTipo>(tipo_word);
    indicador = indicador_byte != 0;
    nombre = typed<IKovKrnCaracter>(nombre_word);
    texto = typed<IKovKrnCaracter>(texto_word);
    return typed<IKovKrnCaracter>(result);
}

}  // namespace kov::servants
