/*
 * Serves the control interface that lets a client drive the process's runtime: read or clear its
 * call log, switch tracing, make a named call raise or answer from a queue, and build business
 * objects and kernel values. Every operation goes through standin::runtime(), so all control
 * objects share one runtime.
 */
#include "standin_control.h"

#include "servants/core/registry.h"
#include "standin/crb/references.h"
#include "standin/krnsc/kernel_values.h"
#include "standin/runtime.h"

namespace {

class ControlServant : public POA_StandInControl {
public:
    // The servant holds its own duplicate of the ORB, which orb_ releases when the servant goes.
    explicit ControlServant(CORBA::ORB_ptr orb) : orb_(CORBA::ORB::_duplicate(orb)) {}

    char* Log() override { return CORBA::string_dup(standin::runtime().log.text().c_str()); }
    void ClearLog() override { standin::runtime().log.clear(); }
    void SetTracing(CORBA::Boolean on) override { standin::runtime().set_tracing(on); }
    void RaiseAt(const char* call, CORBA::Long skip) override { standin::runtime().raise_at(call, skip); }
    void Script(const char* call, CORBA::ULong result) override {
        standin::runtime().script.queue(call, result);
    }
    // Creates a business object in the runtime's store, designates a local KovVmValeur to it and
    // hands that to the factory registered for the type number; the factory's result is the
    // returned reference.
    CORBA::Object_ptr NewBusinessObject(CORBA::Short type_number) override {
        standin::Runtime& rt = standin::runtime();
        KovVmValeur object;
        standin::ObjectStore::designate(&object, rt.objects.create_business(type_number));
        auto factory = reinterpret_cast<KovBizSCFabrique>(rt.factories.at(type_number));
        return factory(&object);
    }
    void SetDiscriminant(CORBA::ULong object_number, CORBA::Octet value) override {
        // An unknown object number is ignored.
        if (standin::RuntimeObject* object = standin::runtime().objects.find(object_number))
            object->data[33] = value;
    }
    IKovKrnObjeto_ptr NewKernelValue(CORBA::Short kernel_type, const char* text) override {
        CORBA::Object_var reference = standin::new_kernel_value(kernel_type, text);
        return IKovKrnObjeto::_narrow(reference);
    }
    void Shutdown() override { orb_->shutdown(false); }

private:
    CORBA::ORB_var orb_;
};

}  // namespace

StandInControl_ptr make_standin_control(CORBA::ORB_ptr orb) {
    auto* control = new ControlServant(orb);
    // _this activates the servant; dropping the creation reference leaves its lifetime to the
    // POA's reference.
    StandInControl_ptr reference = control->_this();
    control->_remove_ref();
    return reference;
}
