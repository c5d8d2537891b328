#include "probe_servants.h"

#include "servants/class_registry.h"
#include "servants/core/call_protocol.h"
#include "standin/crb/references.h"
#include "standin/krnsc/kernel_values.h"
#include "standin/runtime.h"

using kov::protocol::Access;
using kov::protocol::VariantCase;

namespace {

// A new runtime object of class N with the servant its factory builds.
CORBA::Object_ptr new_business_object(int type_number) {
    standin::Runtime& rt = standin::runtime();
    KovVmValeur object;
    standin::ObjectStore::designate(&object, rt.objects.create_business(type_number));
    // The factory registered under the same type number builds the servant for the object.
    auto factory = reinterpret_cast<KovBizSCFabrique>(rt.factories.at(type_number));
    return factory(&object);
}

class ProbeServant : public POA_ProtocolProbe {
public:
    // Duplicated so the probe holds its own reference, which self_ releases.
    explicit ProbeServant(CORBA::Object_ptr self) : self_(CORBA::Object::_duplicate(self)) {}

    CORBA::Double Tarifa() override {
        // Getter slot 92 of table 648, paired with setter slot 88.
        return kov::protocol::read<kov::protocol::Double>(self_, Access{u"IImpuestos.Tarifa()", 648, 92});
    }
    void Tarifa(CORBA::Double value) override {
        kov::protocol::write<kov::protocol::Double>(self_, Access{u"IImpuestos.Tarifa(%lf)", 648, 88},
                                                    value);
    }
    CORBA::Long Cantidad() override {
        return kov::protocol::read<kov::protocol::Long>(
            self_, Access{u"IArticulo.Cantidad()", 164, 100, {}, kPorPedazo});
    }
    void Cantidad(CORBA::Long value) override {
        kov::protocol::write<kov::protocol::Long>(
            self_, Access{u"IArticulo.Cantidad(%ld)", 164, 96, {}, kPorPedazo}, value);
    }
    CORBA::Boolean EsDiscutible() override {
        return kov::protocol::read<kov::protocol::Boolean>(
            self_, Access{u"IMoratoria.EsDiscutible()", 548, 108});
    }
    void EsDiscutible(CORBA::Boolean value) override {
        kov::protocol::write<kov::protocol::Boolean>(
            self_, Access{u"IMoratoria.EsDiscutible(%x)", 548, 104}, value);
    }
    void Contingente(CORBA::UShort value) override {
        // Only a setter is shown for Contingente; it writes the value as an Enumeration.
        kov::protocol::write<kov::protocol::Enumeration>(
            self_, Access{u"IArticulo.Contingente(%x)", 164, 152}, value);
    }

private:
    static constexpr VariantCase kPorPedazo{164, 160, 1, u"PorPedazo"};
    CORBA::Object_var self_;
};

class ControlServant : public POA_StandInControl {
public:
    explicit ControlServant(CORBA::ORB_ptr orb) : orb_(CORBA::ORB::_duplicate(orb)) {}

    char* Log() override { return CORBA::string_dup(standin::runtime().log.text().c_str()); }
    void ClearLog() override { standin::runtime().log.clear(); }
    void SetTracing(CORBA::Boolean on) override { standin::runtime().set_tracing(on); }
    void RaiseAt(const char* call, CORBA::Long skip) override { standin::runtime().raise_at(call, skip); }
    void Script(const char* call, CORBA::ULong result) override {
        standin::runtime().script.queue(call, result);
    }
    IKovBizIObjetoNegocio_ptr NewBusinessObject() override {
        CORBA::Object_var reference = new_business_object(1);
        return IKovBizIObjetoNegocio::_narrow(reference);
    }
    ProtocolProbe_ptr NewProbe(CORBA::Short type_number) override {
        CORBA::Object_var reference = new_business_object(type_number);
        auto* probe = new ProbeServant(reference.in());
        ProtocolProbe_ptr result = probe->_this();
        // Drops the creation reference once _this has activated the servant, leaving the POA's
        // reference as the only one.
        probe->_remove_ref();
        return result;
    }
    IKovKrnObjeto_ptr NewKernelValue(CORBA::Short kernel_type, const char* text) override {
        CORBA::Object_var reference = standin::new_kernel_value(kernel_type, text);
        return IKovKrnObjeto::_narrow(reference);
    }
    // Passing false returns without waiting for requests in progress, including this one.
    void Shutdown() override { orb_->shutdown(false); }

private:
    CORBA::ORB_var orb_;
};

}  // namespace

StandInControl_ptr make_standin_control(CORBA::ORB_ptr orb) {
    auto* control = new ControlServant(orb);
    StandInControl_ptr reference = control->_this();
    // The same handover as for a probe: the POA holds the only servant reference.
    control->_remove_ref();
    return reference;
}
