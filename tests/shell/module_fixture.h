// A module loaded into the stand-in runtime the way the virtual machine loads
// it. Every test runs in its own process (one ctest entry per test), so the
// module's static state starts fresh each time.
#ifndef KOV_TESTS_SHELL_MODULE_FIXTURE_H
#define KOV_TESTS_SHELL_MODULE_FIXTURE_H

#include <gtest/gtest.h>
#include <omniORB4/CORBA.h>

#include <string>
#include <vector>

#include "runtime/bindings.h"
#include "shell/interface_table.h"
#include "shell/module.h"
#include "shell/units.h"
#include "standin/runtime.h"

class ModuleTest : public ::testing::Test {
protected:
    standin::Runtime& rt = standin::runtime();

    // The module servant is a CORBA servant: starting the module needs an ORB
    // in the process (listening on the loopback address only).
    void SetUp() override {
        rt.log.recording = true;  // the tests read the runtime conversation
        static CORBA::ORB_var orb = [] {
            int argc = 3;
            char arg0[] = "module_test", arg1[] = "-ORBendPoint", arg2[] = "giop:tcp:127.0.0.1:";
            char* argv[] = {arg0, arg1, arg2, nullptr};
            return CORBA::ORB_init(argc, argv);
        }();
    }

    // Loads the module, delivers every data block and sets the start word.
    void load(uint32_t start_word = 1, uint32_t module_number = 3) {
        ASSERT_NE(rt.load(KovBizSCDemarrerModule, module_number), nullptr);
        rt.bind_all_data();
        rt.set_start_word(start_word);
        rt.log.clear();
    }

    void TearDown() override {
        EXPECT_TRUE(standin::trapped_slots().empty())
            << "the module called a slot it must not use: " << standin::trapped_slots().front();
    }

    // After a stop that had nothing it could undo (the tables it would call
    // through unbound, or nothing registered): no class or module
    // unregistered, no servant released, no frame left open, no runtime error.
    void expect_stop_undid_nothing() {
        EXPECT_FALSE(rt.log.contains("KovKrnSCDesenregistrerModule")) << rt.log.text();
        EXPECT_FALSE(rt.log.contains("KovKrnSCDesenregistrerClasse")) << rt.log.text();
        EXPECT_FALSE(rt.log.contains("KovCrbLibererServant")) << rt.log.text();
        EXPECT_EQ(rt.frame_depth(rt.global_context()), 0u);
        EXPECT_EQ(rt.log.error_count(), 0u) << rt.log.text();
    }

    // The calls the module made, each as "Name(args)".
    const std::vector<std::string>& calls() const { return rt.log.lines(); }
    std::vector<std::string> call_names() const { return rt.log.names(); }
};

// The same, in a process where no ORB was ever initialised.
class ModuleTestWithoutOrb : public ModuleTest {
protected:
    void SetUp() override { rt.log.recording = true; }
};

#endif
