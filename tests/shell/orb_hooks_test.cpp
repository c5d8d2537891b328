// The ORB module hooks, run against the real bootstrap and the stand-in
// virtual machine's library under the build's KOV_HOME tree. The stand-in
// runtime inside that library is the one this test process links (the test
// exports its symbols), so its call log is visible here.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <thread>

#include "KovBiz.hh"
#include "servants/module_servant.h"
#include "shell/bootstrap/vm_bootstrap.h"
#include "standin/crb/references.h"

#include "case_names.h"
#include "module_fixture.h"
#include "shell/orb_hooks.h"

namespace {

class OrbHooksTest : public ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        setenv("KOV_HOME", KOV_STANDIN_HOME, 1);
    }

    // Runs f with standard output captured; returns what it wrote.
    template <class F>
    std::string captured_output(F f) {
        testing::internal::CaptureStdout();
        f();
        return testing::internal::GetCapturedStdout();
    }
};

class RefusedVersionTest : public OrbHooksTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(RefusedVersionTest, RefusesAndDoesNothingElse) {
    int result = -1;
    const std::string output = captured_output([&] { result = mico_module_init(GetParam()); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(output, "");
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(KovBizSCIntTrtKovKrn, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Init, RefusedVersionTest,
                         ::testing::Values("2.3.11", "1.3.0", "4.3.0", "3.2.1", "4.2", "4.20.1",
                                           "4-2.1", "", " 4.2.5"),
                         kov::testing::NamedAfterText());

TEST_F(OrbHooksTest, NullVersionIsRefused) { EXPECT_EQ(mico_module_init(nullptr), 0); }

TEST_F(OrbHooksTest, BootstrapFailureMakesInitFailAfterItsMessage) {
    unsetenv("KOV_HOME");
    int result = -1;
    const std::string output = captured_output([&] { result = mico_module_init("4.2.5"); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(output, "Error KovVtm-1 : Can't read KOV_HOME.\n\n");
    EXPECT_TRUE(calls().empty());
}

TEST_F(OrbHooksTest, VirtualMachineFailureMakesInitFailWithoutRecordingACount) {
    rt.script.queue("KovNlsInitialiserModule", 0);  // the module's start fails
    EXPECT_EQ(mico_module_init("4.2.5"), 0);
    EXPECT_TRUE(rt.log.contains("KovVtmMainEx"));
    EXPECT_TRUE(rt.log.contains("KovNlsInitialiserModule"));
    rt.log.clear();
    mico_module_exit();
    EXPECT_TRUE(calls().empty()) << rt.log.text();
}

TEST_F(OrbHooksTest, StartCallbackNamesThisModule) {
    char buffer[64] = {};
    typkovvtmmoduleademarrer* record = KovBizSCLireModuleADemarrer(buffer, &rt.machine_interface);
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(buffer, "KovBiz");
    EXPECT_STREQ(record->NomModule, "KovBiz");
    EXPECT_EQ(record->DemarrerModule, &KovBizSCDemarrerModule);
    EXPECT_EQ(record->TypeModule, 8u);
    const auto* bytes = reinterpret_cast<const unsigned char*>(record);
    for (size_t i = 7; i < 52; ++i) EXPECT_EQ(bytes[i], 0) << i;
    for (size_t i = 60; i < 120; ++i) EXPECT_EQ(bytes[i], 0) << i;
}


TEST_F(OrbHooksTest, InitStartsTheVirtualMachineOnceThenAnswersAtOnce) {
    EXPECT_EQ(mico_module_init("4.2.5"), 1);
    EXPECT_NE(KovBizSCModule, nullptr);
    EXPECT_EQ(rt.log.matching("KovVtmMainEx").size(), 1u);
    rt.log.clear();
    EXPECT_EQ(mico_module_init("4.2.11"), 1);
    EXPECT_TRUE(calls().empty()) << rt.log.text();
}

// Exit: the count recorded at init, the count at exit, the stop's answer.
struct ExitCase {
    const char* name;
    int32_t count_at_init;
    int32_t count_at_exit;
    uint32_t stop_answer;
    bool stop_called;
    bool bindings_cleared;
};

class ExitTest : public OrbHooksTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ExitTest, StopsOnlyWhenTheObjectsAllowIt) {
    const ExitCase& c = GetParam();
    rt.module("KovCrb", 2).data.at<int32_t>(40) = c.count_at_init;
    ASSERT_EQ(mico_module_init("4.2.5"), 1);
    rt.module("KovCrb", 2).data.at<int32_t>(40) = c.count_at_exit;
    rt.log.clear();
    rt.script.queue("KovKrnSCArreterProgramme", c.stop_answer);
    mico_module_exit();
    EXPECT_EQ(rt.log.contains("KovKrnSCArreterProgramme"), c.stop_called);
    EXPECT_EQ(KovBizSCIntTrtKovCrb == nullptr, c.bindings_cleared);
    EXPECT_EQ(KovBizSCIntDonKovCrb == nullptr, c.bindings_cleared);
    EXPECT_EQ(KovBizSCIntTrtKovKrnSC == nullptr, c.bindings_cleared);
    EXPECT_EQ(KovBizSCIntDonKovKrnSC == nullptr, c.bindings_cleared);
    EXPECT_NE(KovBizSCModule, nullptr) << "exit never clears the module servant";
    if (c.bindings_cleared) {
        // Afterwards the count reads 0 and a second exit does nothing.
        EXPECT_EQ(KovBizSCLireNbObjetsCrees(), 0);
        rt.log.clear();
        mico_module_exit();
        EXPECT_TRUE(calls().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Exit, ExitTest,
    ::testing::Values(ExitCase{"InitRecordedZero", 0, 9, 1, false, false},
                      ExitCase{"FewerObjectsThanRecorded", 5, 4, 1, false, false},
                      ExitCase{"AsManyObjects", 5, 5, 1, true, true},
                      ExitCase{"MoreObjects", 5, 6, 1, true, true},
                      ExitCase{"SignedComparison", -3, -2, 1, true, true},
                      ExitCase{"StopRefused", 5, 5, 0, true, false},
                      ExitCase{"StopRefusedInTheLow16Bits", 5, 5, 0x10000, true, false}),
    kov::testing::NamedAfterRow());

TEST_F(OrbHooksTest, ExitBeforeAnyInitDoesNothing) {
    mico_module_exit();
    EXPECT_TRUE(calls().empty());
}

// The runtime stops the module after the exit hook stopped the program and
// cleared the bindings: with the start word still 1, the stop finds the
// kernel's server module and the bridge unbound and calls nothing through
// them.
TEST_F(OrbHooksTest, StopAfterExitCallsNothingThroughTheClearedBindings) {
    rt.module("KovCrb", 2).data.at<int32_t>(40) = 1;
    ASSERT_EQ(mico_module_init("4.2.5"), 1);
    rt.script.queue("KovKrnSCArreterProgramme", 1);
    mico_module_exit();
    ASSERT_EQ(KovBizSCIntTrtKovKrnSC, nullptr);
    ASSERT_EQ(KovBizSCIntTrtKovCrb, nullptr);
    ASSERT_NE(KovBizSCModule, nullptr);
    ASSERT_NE(KovBizSCIntDonPro, nullptr);
    rt.log.clear();
    KovVtmTerminerModules(0);
    EXPECT_TRUE(rt.log.contains("KovVtmTerminerModulesEx")) << rt.log.text();
    expect_stop_undid_nothing();
    EXPECT_EQ(KovBizSCModule, nullptr);
}

// The exit hook clears the bindings while an ORB thread is inside a call: the
// call, held in a runtime slot by a stand-in hook, runs to its end on what it
// read at its entry, with its result or its failure value, and its frames
// balanced. Each row holds its call where more runtime calls follow, through
// bindings a second read would now find null. A forwarded operation has no
// such point: its one runtime call is the last thing it does.
struct CallInFlight {
    const char* name;
    const char* held_in;  // the runtime call the hook holds the thread in
    std::function<void(IKovBizICategoria_ptr)> call;
};

class ExitDuringACall : public OrbHooksTest, public ::testing::WithParamInterface<CallInFlight> {};

TEST_P(ExitDuringACall, TheCallEndsOnWhatItReadAtItsEntry) {
    const CallInFlight& c = GetParam();
    rt.module("KovCrb", 2).data.at<int32_t>(40) = 1;
    ASSERT_EQ(mico_module_init("4.2.5"), 1);
    PortableServer::POAManager_var manager = standin::root_adapter()->the_POAManager();
    manager->activate();
    KovVmValeur object;
    standin::ObjectStore::designate(&object, rt.objects.create_business(2));
    using Factory = CORBA::Object_ptr (*)(KovVmValeur*);
    CORBA::Object_var reference = reinterpret_cast<Factory>(rt.factories.at(2))(&object);
    IKovBizICategoria_var category = IKovBizICategoria::_narrow(reference);
    ASSERT_FALSE(CORBA::is_nil(category));
    rt.set_tracing(true);

    std::promise<void> inside;
    std::promise<void> exited;
    std::shared_future<void> exit_done = exited.get_future().share();
    rt.on_call(c.held_in, [&inside, exit_done] {
        inside.set_value();
        exit_done.wait();
    });
    size_t frames_left = 1;
    std::thread caller([&] {
        c.call(category);
        void* ctx = rt.current_context();
        frames_left = ctx ? rt.frame_depth(ctx) : 0;
    });
    inside.get_future().wait();
    mico_module_exit();
    const bool cleared = KovBizSCIntTrtKovCrb == nullptr && KovBizSCIntDonKovCrb == nullptr &&
                         KovBizSCIntTrtKovKrnSC == nullptr;
    exited.set_value();
    caller.join();
    rt.on_call(c.held_in, [] {});
    EXPECT_TRUE(cleared) << "the exit hook stopped the program and cleared the bindings";
    EXPECT_EQ(frames_left, 0u) << rt.log.text();
    EXPECT_EQ(rt.log.error_count(), 0u) << rt.log.text();
}

INSTANTIATE_TEST_SUITE_P(
    Exit, ExitDuringACall,
    ::testing::Values(
        CallInFlight{"Getter", "KovBizClasse108+140",
                     [](IKovBizICategoria_ptr category) { (void)category->Estado(); }},
        CallInFlight{"Setter", "KovBizClasse108+136",
                     [](IKovBizICategoria_ptr category) { category->Estado(7); }},
        CallInFlight{"Creation", "KovBizClasse112+4",
                     [](IKovBizICategoria_ptr) {
                         IKovBizICategoria_var made = KovBizSCModule->ICategoria1();
                     }}),
    kov::testing::NamedAfterRow());

}  // namespace
