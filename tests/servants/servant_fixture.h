// Servants against the stand-in runtime, in one process with an ORB on the
// loopback address. The module's bindings point at the stand-in's tables as
// start would leave them, and the 45 classes are registered with their
// factories as the class registry does. Every test runs in its own process,
// so runtime objects are numbered from #1 in each.
#ifndef KOV_TESTS_SERVANTS_SERVANT_FIXTURE_H
#define KOV_TESTS_SERVANTS_SERVANT_FIXTURE_H

#include <gtest/gtest.h>
#include <omniORB4/CORBA.h>

#include <string>
#include <vector>

#include "servants/accounting_servants.h"
#include "servants/class_registry.h"
#include "servants/core/call_protocol.h"
#include "servants/core_servants.h"
#include "servants/documents_servants.h"
#include "servants/parties_servants.h"
#include "runtime/bindings.h"
#include "standin/crb/references.h"
#include "standin/krnsc/kernel_values.h"
#include "standin/runtime.h"
#include "standin_binding.h"

using Calls = std::vector<std::string>;

// The process's ORB, listening on the loopback address only, its root
// adapter active.
inline CORBA::ORB_ptr test_orb() {
    static CORBA::ORB_ptr orb = [] {
        int argc = 3;
        char arg0[] = "servant_tests", arg1[] = "-ORBendPoint", arg2[] = "giop:tcp:127.0.0.1:";
        char* argv[] = {arg0, arg1, arg2, nullptr};
        CORBA::ORB_ptr made = CORBA::ORB_init(argc, argv);
        PortableServer::POAManager_var manager = standin::root_adapter()->the_POAManager();
        manager->activate();
        return made;
    }();
    return orb;
}

// Helpers are public: test tables call them from their rows.
class ServantTest : public ::testing::Test {
public:
    standin::Runtime& rt = standin::runtime();
    void* ctx = nullptr;  // the test thread's task context, "ctx1"

    void SetUp() override {
        test_orb();
        bind_module_to_standin();
        ctx = rt.create_context();
        rt.set_tracing(true);
        rt.log.clear();
    }

    void TearDown() override {
        EXPECT_TRUE(standin::trapped_slots().empty())
            << "a slot the servants must not use was called: " << standin::trapped_slots().front();
        EXPECT_EQ(rt.frame_depth(ctx), 0u) << "an error frame was left open";
        for (const std::string& line : rt.log.lines())
            EXPECT_EQ(line.rfind("ERROR", 0), std::string::npos) << line;
    }

    const std::vector<std::string>& calls() const { return rt.log.lines(); }

    // A new business object of class N and the servant its factory builds for
    // it, as the runtime has servants made: returns the reference.
    CORBA::Object_ptr make_object(int type_number, KovVmValeur* value = nullptr) {
        KovVmValeur local;
        KovVmValeur* object = value ? value : &local;
        standin::ObjectStore::designate(object, rt.objects.create_business(type_number));
        auto factory = reinterpret_cast<KovBizSCFabrique>(rt.factories.at(type_number));
        return factory(object);
    }

    // The servant object behind one of the process's own references.
    template <class Servant>
    Servant* servant_of(CORBA::Object_ptr reference) {
        PortableServer::ServantBase* base = standin::root_adapter()->reference_to_servant(reference);
        base->_remove_ref();  // the adapter keeps it alive
        return dynamic_cast<Servant*>(base);
    }

    // A kernel value (a text, a date...) and a typed reference to it.
    template <class Interface>
    typename Interface::_ptr_type kernel_value(int kernel_type, const std::string& text) {
        CORBA::Object_var reference = standin::new_kernel_value(kernel_type, text);
        return Interface::_narrow(reference);
    }

    // The runtime object a reference designates, as the stand-in describes it.
    static std::string designated(CORBA::Object_ptr reference) {
        if (reference == nullptr) return "null pointer";
        return standin::references().describe(reference);
    }

    // A request for an operation the interface does not declare: the ORB answers
    // BAD_OPERATION, kept in the request's environment.
    static bool refused_as_unknown(CORBA::Object_ptr self, const std::string& operation) {
        CORBA::Request_var request = self->_request(operation.c_str());
        request->set_return_type(CORBA::_tc_Object);
        try {
            request->invoke();
        } catch (const CORBA::BAD_OPERATION&) {
            return true;
        }
        CORBA::Exception* raised = request->env()->exception();
        return raised && CORBA::BAD_OPERATION::_downcast(raised);
    }

    standin::RuntimeObject& object(uint32_t number) { return *rt.objects.find(number); }
    standin::StoredValue& pair(uint32_t number, uint32_t table, uint32_t setter) {
        return object(number).attributes[{table, setter}];
    }

    // The expected calls with tracing off: the same, without the trace calls.
    static Calls without_trace(const Calls& calls) {
        Calls kept;
        for (const std::string& line : calls)
            if (line.rfind("KovCrbTracer", 0) != 0) kept.push_back(line);
        return kept;
    }
};

#endif
