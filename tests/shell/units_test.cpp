// The module's units: class registration, marshallers, the module servant,
// class referencing, the object count and the program stop.
#include <omniORB4/CORBA.h>

#include "case_names.h"
#include "module_fixture.h"
#include "shell/marshallers.h"
#include "standin/crb/references.h"
#include "standin/krnsc/kernel_values.h"

namespace {

using Calls = std::vector<std::string>;

using UnitsTest = ModuleTest;

// Start word 1 must register classes 1 to 45, in that order. Class n must be the nth registration
// call, with its own number and the "factory" argument. The handle that call gave is stored in
// slot n-1 of KovBizSCTypeClasse: class 7's handle is in slot 6.
TEST_F(UnitsTest, StartWordOneRegistersThe45ClassesInOrderWithTheirFactories) {
    load();
    ASSERT_EQ(rt.start(), 1);
    const Calls registered = rt.log.matching("KovKrnSCEnregistrerClasse");
    ASSERT_EQ(registered.size(), 45u);
    for (int n = 1; n <= 45; ++n) {
        // For n = 7 the expected log entry is KovKrnSCEnregistrerClasse(7, "factory").
        EXPECT_EQ(registered[n - 1], "KovKrnSCEnregistrerClasse(" + std::to_string(n) + ", \"factory\")");
        EXPECT_EQ(KovBizSCIntDonPro->KovBizSCTypeClasse[n - 1], rt.type_registration(n)) << n;
    }
    // Each class handle is read with the global context just before its registration.
    const Calls getters = rt.log.matching("KovBizLireClasse");
    ASSERT_EQ(getters.size(), 45u);
    std::ostringstream global;
    global << rt.global_context();
    // getters[6] is the seventh getter call. The expected global context is printed through the
    // same ostream pointer formatting as the log, so both sides match character for character.
    EXPECT_EQ(getters[6], "KovBizLireClasse7(" + global.str() + ")");
}

TEST_F(UnitsTest, RefusedRegistrationOfClass7StopsUnit1AndTheStart) {
    load();
    // The first six answers of 1 accept classes 1 to 6, so the seventh queued answer is the one
    // class 7 gets.
    for (int n = 1; n <= 6; ++n) rt.script.queue("KovKrnSCEnregistrerClasse", 1);
    rt.script.queue("KovKrnSCEnregistrerClasse", 0x10000);  // low 16 bits 0: refused
    // Only the low 16 bits of the start result are checked, the same part of the word that decides
    // the refusal answer.
    EXPECT_EQ(rt.start() & 0xFFFF, 0);
    // There are exactly 7 registration calls: the unit stops at class 7's refusal and never asks
    // for class 8.
    EXPECT_EQ(rt.log.matching("KovKrnSCEnregistrerClasse").size(), 7u);
    for (int n = 1; n <= 6; ++n)
        EXPECT_EQ(KovBizSCIntDonPro->KovBizSCTypeClasse[n - 1], rt.type_registration(n)) << n;
    // Slot 6 stays null too, even though class 7's registration call was made, because the refused
    // answer is not kept as a handle.
    for (int n = 7; n <= 45; ++n) EXPECT_EQ(KovBizSCIntDonPro->KovBizSCTypeClasse[n - 1], nullptr) << n;
    EXPECT_FALSE(rt.log.contains("KovKrnSCEnregistrerModule")) << "unit 99 is not reached";
}

// After a successful start, the start word becomes 2. Units 1 and 99 are then started and undone
// directly: each start returns 1 and none of them logs a call.
TEST_F(UnitsTest, StartWordNotOneMakesTheUnitsCallNothing) {
    load();
    ASSERT_EQ(rt.start(), 1);
    rt.set_start_word(2);
    // The log is cleared here so that only the direct unit calls below are checked, not the
    // start's.
    rt.log.clear();
    EXPECT_EQ(KovBizSCInitialiser1(), 1);
    EXPECT_EQ(KovBizSCInitialiser99(), 1);
    KovBizSCTerminer99();
    KovBizSCTerminer1();
    EXPECT_TRUE(calls().empty()) << rt.log.text();
}

// Each marshaller global must hold exactly what rt.marshaller(module, n) gave. That is the value
// from that module's nth getter: 24 kernel, 12 system, 2 network and 6 security getters, 44 in
// all.
TEST_F(UnitsTest, MarshallerGlobalsHoldWhatEachGetterAtItsOffsetGave) {
    load();
    ASSERT_EQ(rt.start(), 1);
    struct Expected {
        void* global;
        const char* module;
        int n;
    };
    const Expected expected[] = {
        {_marshaller_IKovKrnBinario, "KovKrnSC", 1}, {_marshaller_IKovKrnCaracter, "KovKrnSC", 2},
        {_marshaller_IKovKrnFecha, "KovKrnSC", 3}, {_marshaller_IKovKrnNumeroEntero, "KovKrnSC", 4},
        {_marshaller_IKovKrnEnumerado, "KovKrnSC", 5}, {_marshaller_IKovKrnExcepcion, "KovKrnSC", 6},
        {_marshaller_IKovKrnObjeto, "KovKrnSC", 7}, {_marshaller_IKovKrnVerdadero, "KovKrnSC", 8},
        {_marshaller_IKovKrnTipo, "KovKrnSC", 9}, {_marshaller_IKovKrnLista, "KovKrnSC", 10},
        {_marshaller_IKovKrnReferencia, "KovKrnSC", 11}, {_marshaller_IKovKrnArsenal, "KovKrnSC", 12},
        {_marshaller_IKovKrnArbolBinario, "KovKrnSC", 13}, {_marshaller_IKovKrnDeposito, "KovKrnSC", 14},
        {_marshaller_IKovKrnModulo, "KovKrnSC", 15}, {_marshaller_IKovKrnLlamada, "KovKrnSC", 16},
        {_marshaller_IKovKrnTransaccion, "KovKrnSC", 17}, {_marshaller_IKovKrnOcteto, "KovKrnSC", 18},
        {_marshaller_IKovKrnIMotorDeIteracion, "KovKrnSC", 19},
        {_marshaller_IKovKrnIColeccion, "KovKrnSC", 20},
        {_marshaller_IKovKrnIEspacioMedicion, "KovKrnSC", 21},
        {_marshaller_IKovKrnIAlgebraComutativa, "KovKrnSC", 22},
        {_marshaller_IKovKrnICuerpoComutativo, "KovKrnSC", 23},
        {_marshaller_IKovKrnBoleano, "KovKrnSC", 24},
        {_marshaller_IKovSysFicheroAlistado, "KovSysSC", 1},
        {_marshaller_IKovSysProcesoEnumero, "KovSysSC", 2},
        {_marshaller_IKovSysUnidadAlistada, "KovSysSC", 3}, {_marshaller_IKovSysTarea, "KovSysSC", 4},
        {_marshaller_IKovSysSincronizacion, "KovSysSC", 5},
        {_marshaller_IKovSysFilaDeEspera, "KovSysSC", 6}, {_marshaller_IKovSysTrabajo, "KovSysSC", 7},
        {_marshaller_IKovSysArchivo, "KovSysSC", 8}, {_marshaller_IKovSysSegmento, "KovSysSC", 9},
        {_marshaller_IKovSysPeriodoCalendario, "KovSysSC", 10},
        {_marshaller_IKovSysCalendario, "KovSysSC", 11}, {_marshaller_IKovSysIFlujo, "KovSysSC", 12},
        {_marshaller_IKovNetIMedio, "KovNetSC", 1}, {_marshaller_IKovNetServidor, "KovNetSC", 2},
        {_marshaller_IKovSecUsuario, "KovSecSC", 1}, {_marshaller_IKovSecPapel, "KovSecSC", 2},
        {_marshaller_IKovSecHabilitaciones, "KovSecSC", 3},
        {_marshaller_IKovSecHabilitacionElemental, "KovSecSC", 4},
        {_marshaller_IKovSecCuotas, "KovSecSC", 5}, {_marshaller_IKovSecCuotaElemental, "KovSecSC", 6},
    };
    for (const Expected& e : expected)
        EXPECT_EQ(e.global, rt.marshaller(e.module, e.n)) << e.module << " " << e.n;
    // Fetched in the listed order: kernel, system, network, security.
    const Calls names = call_names();
    // Returns the index of the first call name that begins with prefix. rfind(prefix, 0) == 0 is a
    // starts-with test. If no name matches, it returns names.size().
    auto first = [&](const std::string& prefix) {
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i].rfind(prefix, 0) == 0) return i;
        return names.size();
    };
    // If neither module's getter was called, both sides are names.size() and the strict comparison
    // fails, so a module whose getters are never fetched also fails the test.
    EXPECT_LT(first("KovKrnSCMarshaller"), first("KovSysSCMarshaller"));
    EXPECT_LT(first("KovSysSCMarshaller"), first("KovNetSCMarshaller"));
    EXPECT_LT(first("KovNetSCMarshaller"), first("KovSecSCMarshaller"));
}

TEST_F(UnitsTest, ModuleServantIsCreatedAndRegisteredThenReleasedAtStop) {
    load();
    ASSERT_EQ(rt.start(), 1);
    ASSERT_NE(KovBizSCModule, nullptr);
    std::ostringstream registration;
    // The expected registration carries the address of the KovBizSCTypeModule slot and a pointer 4
    // bytes past the start of KovBiz's data area 2. If that data starts at 0x1000, the second
    // argument prints as 0x1004.
    registration << "KovKrnSCEnregistrerModule("
                 << static_cast<const void*>(&KovBizSCIntDonPro->KovBizSCTypeModule) << ", "
                 << static_cast<const void*>(static_cast<char*>(rt.module("KovBiz", 2).data.address()) + 4)
                 << ")";
    EXPECT_EQ(rt.log.matching("KovKrnSCEnregistrerModule"), (Calls{registration.str()}));
    EXPECT_EQ(KovBizSCIntDonPro->KovBizSCTypeModule, rt.module_registration());

    std::ostringstream module_servant;
    module_servant << static_cast<const void*>(KovBizSCModule);
    const std::string told = rt.log.matching("KovCrbModuleCree").front();
    // The last ", "-separated argument of the first KovCrbModuleCree entry, up to its closing
    // parenthesis, must be the KovBizSCModule pointer itself.
    EXPECT_EQ(told.substr(told.rfind(", ") + 2), module_servant.str() + ")")
        << "the bridge is told of the module servant itself";
    rt.log.clear();
    rt.stop();
    // Unit 99's undoing, then unit 1's.
    const Calls names = call_names();
    // The stop makes 47 calls: 2 from unit 99 (unregistering the module, then releasing its
    // servant), followed by one class unregistration for each of the 45 classes from unit 1.
    ASSERT_EQ(names.size(), 2u + 45u);
    EXPECT_EQ(names[0], "KovKrnSCDesenregistrerModule");
    EXPECT_EQ(names[1], "KovCrbLibererServant");
    const std::string released = rt.log.matching("KovCrbLibererServant").front();
    EXPECT_EQ(released.substr(released.rfind(", ") + 2), module_servant.str() + ")");
    for (size_t i = 2; i < 47; ++i) EXPECT_EQ(names[i], "KovKrnSCDesenregistrerClasse");
    // The stop also clears KovBizSCModule, which is the state the Unit99Unbound tests rely on.
    EXPECT_EQ(KovBizSCModule, nullptr);
}

// The module registration is refused through its low 16 bits, so start fails. The servant made
// before that call is not released.
TEST_F(UnitsTest, RefusedModuleRegistrationFailsUnit99AndKeepsTheServant) {
    load();
    rt.script.queue("KovKrnSCEnregistrerModule", 0x10000);
    EXPECT_EQ(rt.start() & 0xFFFF, 0);
    EXPECT_NE(KovBizSCModule, nullptr);
}

// With no ORB, unit 99 makes the start fail before the module is registered, and KovBizSCModule
// stays null.
TEST_F(ModuleTestWithoutOrb, Unit99FailsCleanly) {
    load();
    EXPECT_EQ(rt.start() & 0xFFFF, 0);
    EXPECT_EQ(KovBizSCModule, nullptr);
    EXPECT_FALSE(rt.log.contains("KovKrnSCEnregistrerModule"));
    // The servant that could not be activated is gone: the bridge must not
    // know its address.
    EXPECT_TRUE(standin::references().module_servants.empty()) << rt.log.text();
}

TEST_F(UnitsTest, TheBridgeKnowsTheModuleServantFromStartToStop) {
    load();
    ASSERT_EQ(rt.start(), 1);
    ASSERT_NE(KovBizSCModule, nullptr);
    EXPECT_EQ(standin::references().module_servants.size(), 1u);
    // The bridge's table is keyed by the servant's address: exactly one entry, and it is the one
    // for KovBizSCModule.
    EXPECT_EQ(standin::references().module_servants.count(standin::address_key(KovBizSCModule)), 1u);
    rt.stop();
    EXPECT_TRUE(standin::references().module_servants.empty());
}

// A stop with start word 1 after a start that failed binding the kernel's
// server-module table: units 1 and 99 never ran, and their undoing calls
// nothing through the table left null.
TEST_F(UnitsTest, StopAfterAStartThatFailedOnTheServerModuleTableCallsNothingThroughIt) {
    load();
    // The withheld entry is put in place after load and before rt.start, so the start runs without
    // KovKrn's table 8.
    rt.withheld_tables.insert({"KovKrn", 8});
    ASSERT_EQ(rt.start() & 0xFFFF, 0);
    ASSERT_EQ(KovBizSCIntTrtKovKrnSC, nullptr);
    ASSERT_NE(KovBizSCIntDonPro, nullptr) << "the registration block is bound: only the table is missing";
    rt.log.clear();
    rt.stop();
    expect_stop_undid_nothing();
}

// What unit 99 needs to register the module, unbound when it runs: it fails
// before it makes a module servant.
struct Unit99Unbound {
    // Used by NamedAfterRow to name the test case.
    const char* name;
    // The address of the global that the test sets to null before calling unit 99.
    void** binding;
};

class Unit99UnboundTest : public ModuleTest, public ::testing::WithParamInterface<Unit99Unbound> {};

// A full start and stop runs first, leaving KovBizSCModule null. Then one binding is cleared and
// unit 99 is called directly: it must return 0, create no servant and make no registration.
TEST_P(Unit99UnboundTest, FailsAndLeavesNoModuleServant) {
    load();
    ASSERT_EQ(rt.start(), 1);
    rt.stop();
    ASSERT_EQ(KovBizSCModule, nullptr);
    *GetParam().binding = nullptr;
    rt.log.clear();
    EXPECT_EQ(KovBizSCInitialiser99(), 0);
    EXPECT_EQ(KovBizSCModule, nullptr);
    EXPECT_TRUE(standin::references().module_servants.empty());
    EXPECT_FALSE(rt.log.contains("KovCrbModuleCree")) << rt.log.text();
    EXPECT_FALSE(rt.log.contains("KovKrnSCEnregistrerModule")) << rt.log.text();
}

// Each row clears a different global. KovBizSCIntDonPro has its own pointer type, so its address
// is cast to void** to fit the row.
INSTANTIATE_TEST_SUITE_P(
    Unit99, Unit99UnboundTest,
    ::testing::Values(
        Unit99Unbound{"RegistrationBlock", reinterpret_cast<void**>(&KovBizSCIntDonPro)},
        Unit99Unbound{"BusinessModuleData", &KovBizSCIntDonKovBiz},
        Unit99Unbound{"KernelServerModule", &KovBizSCIntTrtKovKrnSC}),
    kov::testing::NamedAfterRow());

// With nothing loaded, the object count reads 0, the program stop returns 1, and neither makes any
// call.
TEST_F(ModuleTest, ObjectCountAndProgramStopBeforeAnyBinding) {
    EXPECT_EQ(KovBizSCLireNbObjetsCrees(), 0);
    EXPECT_EQ(KovBizSCArreterProgramme(), 1);
    EXPECT_TRUE(calls().empty());
}

TEST_F(UnitsTest, ObjectCountAndProgramStopOnceBound) {
    load();
    ASSERT_EQ(rt.start(), 1);
    // Offset 40 of KovCrb's data area 2 holds the count. Writing -5 there shows that the reader
    // returns that signed 32-bit value.
    rt.module("KovCrb", 2).data.at<int32_t>(40) = -5;
    EXPECT_EQ(KovBizSCLireNbObjetsCrees(), -5);
    struct Case {
        uint32_t stopped;
        int32_t expected;
    };
    // The stop's answer is read as a signed 16-bit value from its low bits. 1 gives 1 and 0xFFFF
    // gives -1. 0x10000 has low bits 0, so it gives 0. 0x18000 has low bits 0x8000, so it gives
    // -32768.
    for (const Case c : {Case{1, 1}, Case{0xFFFF, -1}, Case{0x10000, 0}, Case{0x18000, -32768}}) {
        rt.script.queue("KovKrnSCArreterProgramme", c.stopped);
        EXPECT_EQ(KovBizSCArreterProgramme(), c.expected) << c.stopped;
    }
}

// One case: the phase set after the start, the answer queued for the bridge, the result expected
// from KovBizSCReferencerClasses, and whether the bridge must be called.
struct ReferencingPhase {
    const char* name;
    int32_t phase;
    uint32_t bridge_answer;
    uint32_t expected;
    bool bridge_called;
};

class ReferencerClassesTest : public ModuleTest,
                              public ::testing::WithParamInterface<ReferencingPhase> {};

TEST_P(ReferencerClassesTest, ActsOnlyInPhase3) {
    const ReferencingPhase& p = GetParam();
    load(2);
    ASSERT_EQ(rt.start(), 1);
    rt.set_phase(p.phase);
    rt.log.clear();
    rt.script.queue("KovCrbReferencerClasses", p.bridge_answer);
    // Outside phase 3 the result is 1 and the bridge is not called. In phase 3 the bridge's answer
    // decides: 1 gives 1, and 0 or 0x10000 (low 16 bits 0) gives 0.
    EXPECT_EQ(KovBizSCReferencerClasses(), p.expected);
    EXPECT_EQ(rt.log.contains("KovCrbReferencerClasses"), p.bridge_called);
}

INSTANTIATE_TEST_SUITE_P(Units, ReferencerClassesTest,
                         ::testing::Values(ReferencingPhase{"Phase1", 1, 0, 1, false},
                                           ReferencingPhase{"Phase2", 2, 0, 1, false},
                                           ReferencingPhase{"Phase4", 4, 0, 1, false},
                                           ReferencingPhase{"Phase3Accepted", 3, 1, 1, true},
                                           ReferencingPhase{"Phase3Refused", 3, 0, 0, true},
                                           ReferencingPhase{"Phase3RefusedInTheLow16Bits", 3,
                                                            0x10000, 0, true}),
                         kov::testing::NamedAfterRow());

// The stand-in owns the kernel servants it made for the registrations and
// frees them all when released, as it does at exit, with or without an ORB
// that still serves.
TEST_F(UnitsTest, StandInFreesTheKernelServantsOfTheRegistrations) {
    load();
    ASSERT_EQ(rt.start(), 1);
    rt.stop();
    // The stop does not free the kernel values. At least 46 remain, one per class registration
    // plus the module's, and the check allows for more.
    EXPECT_GE(standin::live_kernel_values(), 46u) << "45 classes and the module";
    standin::release_kernel_values();
    // Releasing frees every live kernel value, not only those made by this test's start.
    EXPECT_EQ(standin::live_kernel_values(), 0u);
}

TEST_F(ModuleTestWithoutOrb, StandInFreesTheKernelServantsItCouldNotActivate) {
    load();
    EXPECT_EQ(rt.start() & 0xFFFF, 0);
    // No kernel value is left live after a start without an ORB.
    EXPECT_EQ(standin::live_kernel_values(), 0u)
        << "with no ORB no registration servant is activated, and none is kept";
}

}  // namespace
