#include "standin/krnsc/kernel_values.h"

#include <map>
#include <mutex>
#include <utility>

#include "standin/crb/references.h"
#include "standin/runtime.h"

namespace standin {
namespace {

// The kernel's interfaces in the order of its type getters.
#define KOV_KERNEL_INTERFACES(X)                                                             \
    X(1, IKovKrnBinario) X(2, IKovKrnCaracter) X(3, IKovKrnFecha) X(4, IKovKrnNumeroEntero) \
    X(5, IKovKrnEnumerado) X(6, IKovKrnExcepcion) X(7, IKovKrnObjeto)                       \
    X(8, IKovKrnVerdadero) X(9, IKovKrnTipo) X(10, IKovKrnLista) X(11, IKovKrnReferencia)   \
    X(12, IKovKrnArsenal) X(13, IKovKrnArbolBinario) X(14, IKovKrnDeposito)                 \
    X(15, IKovKrnModulo) X(16, IKovKrnLlamada) X(17, IKovKrnTransaccion)                    \
    X(18, IKovKrnOcteto) X(19, IKovKrnIMotorDeIteracion) X(20, IKovKrnIColeccion)           \
    X(21, IKovKrnIEspacioMedicion) X(22, IKovKrnIAlgebraComutativa)                         \
    X(23, IKovKrnICuerpoComutativo) X(24, IKovKrnBoleano)

template <class Skeleton>
class KernelValue : public Skeleton {
public:
    explicit KernelValue(uint32_t object) : object_(object) {}
    char* Descripcion() override {
        RuntimeObject* object = runtime().objects.find(object_);
        return CORBA::string_dup(object ? object->description.c_str() : "");
    }

private:
    uint32_t object_;
};

void deactivate(CORBA::Object_ptr reference) {
    try {
        PortableServer::ObjectId_var id = root_adapter()->reference_to_id(reference);
        root_adapter()->deactivate_object(id.in());
    } catch (const CORBA::Exception&) {
    }
}

template <class Skeleton>
CORBA::Object_ptr activate(uint32_t object) {
    auto* servant = new KernelValue<Skeleton>(object);
    CORBA::Object_ptr reference = servant->_this();
    servant->_remove_ref();  // the adapter holds it from now on
    return reference;
}

CORBA::Object_ptr make_servant(uint32_t object, int kernel_type) {
    switch (kernel_type) {
#define KOV_CASE(N, Interface) \
    case N:                    \
        return activate<POA_##Interface>(object);
        KOV_KERNEL_INTERFACES(KOV_CASE)
#undef KOV_CASE
    }
    return CORBA::Object::_nil();
}

}  // namespace

// One servant per (object, kernel interface), made on first need. Any ORB
// thread may ask; the servant is made outside the lock (the ORB activates it).
CORBA::Object_ptr kernel_reference(uint32_t object, int kernel_type) {
    static std::mutex mutex;
    static auto* served = new std::map<std::pair<uint32_t, int>, CORBA::Object_ptr>();  // owned
    const std::pair<uint32_t, int> key{object, kernel_type};
    {
        std::lock_guard<std::mutex> guard(mutex);
        auto found = served->find(key);
        if (found != served->end()) return CORBA::Object::_duplicate(found->second);
    }
    CORBA::Object_ptr made = make_servant(object, kernel_type);
    std::lock_guard<std::mutex> guard(mutex);
    auto [kept, inserted] = served->emplace(key, made);
    if (inserted) {
        references().bind(made, object);
    } else {
        // Another thread made one meanwhile: that one serves, this one goes.
        deactivate(made);
        CORBA::release(made);
    }
    return CORBA::Object::_duplicate(kept->second);
}

CORBA::Object_ptr new_kernel_value(int kernel_type, const std::string& description) {
    return kernel_reference(runtime().objects.create_kernel(kernel_type, description), kernel_type);
}

}  // namespace standin
