// The module started by the stand-in runtime the way the virtual machine
// starts it, in a process whose ORB listens on the loopback address with its
// adapter active, so that a call on one of the module's objects runs in the
// thread that makes it, as the ORB's threads run them in a server.
#ifndef KOV_TESTS_CONCURRENCY_STARTED_MODULE_H
#define KOV_TESTS_CONCURRENCY_STARTED_MODULE_H

#include <gtest/gtest.h>
#include <omniORB4/CORBA.h>

#include <string>

#include "KovBiz.hh"
#include "shell/module.h"
#include "standin/crb/references.h"
#include "standin/runtime.h"

class StartedModule : public ::testing::Test {
protected:
    standin::Runtime& rt = standin::runtime();

    void SetUp() override {
        static CORBA::ORB_var orb = [] {
            int argc = 3;
            char arg0[] = "concurrency_tests", arg1[] = "-ORBendPoint", arg2[] = "giop:tcp:127.0.0.1:";
            char* argv[] = {arg0, arg1, arg2, nullptr};
            return CORBA::ORB_init(argc, argv);
        }();
        PortableServer::POAManager_var manager = standin::root_adapter()->the_POAManager();
        manager->activate();
        rt.log.recording = true;
        ASSERT_NE(rt.load(KovBizSCDemarrerModule, 3), nullptr);
        rt.bind_all_data();
        rt.set_start_word(1);
        ASSERT_EQ(rt.start(), 1);
        rt.log.clear();
    }

    void TearDown() override {
        EXPECT_TRUE(standin::trapped_slots().empty()) << standin::trapped_slots().front();
        EXPECT_EQ(rt.log.error_count(), 0u) << "the stand-in told of faults on standard error";
    }

    // A new runtime object of class N and a reference to it, from the factory
    // registered for the class, as the runtime has servants made.
    CORBA::Object_ptr new_object(int type_number, KovVmValeur* value = nullptr) {
        KovVmValeur local;
        KovVmValeur* object = value ? value : &local;
        standin::ObjectStore::designate(object, rt.objects.create_business(type_number));
        return servant_for(object, type_number);
    }
    // The factory of class N run for an existing runtime object.
    CORBA::Object_ptr servant_for(KovVmValeur* object, int type_number) {
        using Factory = CORBA::Object_ptr (*)(KovVmValeur*);
        return reinterpret_cast<Factory>(rt.factories.at(type_number))(object);
    }
    IKovBizICategoria_ptr new_category() {
        CORBA::Object_var reference = new_object(2);
        return IKovBizICategoria::_narrow(reference);
    }
    // The text of a kernel value (a truth value answers "true" or "false").
    static std::string text_of(IKovKrnObjeto_ptr value) {
        if (CORBA::is_nil(value)) return "nil";
        CORBA::String_var text = value->Descripcion();
        return text.in();
    }
};

#endif
