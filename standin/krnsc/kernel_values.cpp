#include "standin/krnsc/kernel_values.h"

#include <atomic>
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

std::atomic<size_t> live_servants{0};

template <class Skeleton>
class KernelValue : public Skeleton {
public:
    explicit KernelValue(uint32_t object) : object_(object) { ++live_servants; }
    ~KernelValue() override { --live_servants; }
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

// A servant activated in the root adapter, with the reference it answers to.
// The stand-in keeps one servant reference of its own until it releases it.
struct Served {
    PortableServer::ServantBase* servant = nullptr;
    CORBA::Object_ptr reference = nullptr;  // owned
};

template <class Skeleton>
Served activate(uint32_t object) {
    auto* servant = new KernelValue<Skeleton>(object);
    try {
        return Served{servant, servant->_this()};
    } catch (...) {
        servant->_remove_ref();
        throw;
    }
}

Served make_servant(uint32_t object, int kernel_type) {
    switch (kernel_type) {
#define KOV_CASE(N, Interface) \
    case N:                    \
        return activate<POA_##Interface>(object);
        KOV_KERNEL_INTERFACES(KOV_CASE)
#undef KOV_CASE
    }
    return Served{nullptr, CORBA::Object::_nil()};
}

// Deactivates the servant (when the adapter still serves) and gives up the
// stand-in's own reference to it, and the reference it kept.
void release(const Served& served) {
    if (served.servant == nullptr) return;
    deactivate(served.reference);
    CORBA::release(served.reference);
    served.servant->_remove_ref();
}

// Every servant made, by (object, kernel interface). Any ORB thread may ask;
// servants are made outside the lock (the ORB activates them).
class ServedValues {
public:
    CORBA::Object_ptr reference(uint32_t object, int kernel_type) {
        const std::pair<uint32_t, int> key{object, kernel_type};
        {
            std::lock_guard<std::mutex> guard(mutex_);
            auto found = served_.find(key);
            if (found != served_.end()) return CORBA::Object::_duplicate(found->second.reference);
        }
        const Served made = make_servant(object, kernel_type);
        if (made.servant == nullptr) return CORBA::Object::_nil();
        std::unique_lock<std::mutex> guard(mutex_);
        auto [kept, inserted] = served_.emplace(key, made);
        CORBA::Object_ptr answer = CORBA::Object::_duplicate(kept->second.reference);
        guard.unlock();
        if (inserted)
            references().bind(made.reference, object);
        else
            release(made);  // another thread made one meanwhile: that one serves
        return answer;
    }

    void release_all() {
        std::map<std::pair<uint32_t, int>, Served> released;
        {
            std::lock_guard<std::mutex> guard(mutex_);
            released.swap(served_);
        }
        for (const auto& [key, served] : released) release(served);
    }

private:
    std::mutex mutex_;
    std::map<std::pair<uint32_t, int>, Served> served_;
};

// The table is never destroyed (an ORB thread may still ask at exit); its
// servants are released at exit by `ReleasedAtExit`, made just after the ORB
// library's own state, so they go while that state still stands.
ServedValues& served_values() {
    static ServedValues* values = new ServedValues();
    struct ReleasedAtExit {
        ~ReleasedAtExit() { values->release_all(); }
    };
    static ReleasedAtExit released_at_exit;
    return *values;
}

}  // namespace

CORBA::Object_ptr kernel_reference(uint32_t object, int kernel_type) {
    return served_values().reference(object, kernel_type);
}

void release_kernel_values() { served_values().release_all(); }

size_t live_kernel_values() { return live_servants.load(); }

CORBA::Object_ptr new_kernel_value(int kernel_type, const std::string& description) {
    return kernel_reference(runtime().objects.create_kernel(kernel_type, description), kernel_type);
}

}  // namespace standin
