// The module servant CKovBiz: class attributes, creation operations, KovBiz().
#include <functional>
#include <set>
#include <type_traits>

#include <algorithm>

#include "KovBiz.hh"
#include "case_names.h"
#include "heap.h"
#include "module_fixture.h"
#include "oracle/registry.h"
#include "servants/module_servant.h"
#include "standin/crb/references.h"
#include "standin/krnsc/kernel_values.h"

namespace {

using Calls = std::vector<std::string>;

// Fixture for the module servant: on top of the base setup it loads the module with start word 1
// and starts it. The start must answer exactly 1 and leave KovBizSCModule set; a fatal failure
// here skips the test body.
class ModuleServantTest : public ModuleTest {
protected:
    void SetUp() override {
        ModuleTest::SetUp();
        load();
        ASSERT_EQ(rt.start(), 1);
        ASSERT_NE(KovBizSCModule, nullptr);
        // The start's own runtime calls are dropped, so each test's log holds only what the
        // servant did.
        rt.log.clear();
    }
    // Writes the 16-bit word at offset 44 of the KovCrb kind-2 data block, which these tests use
    // as the tracing switch. It writes through the runtime's block, not through
    // KovBizSCIntDonKovCrb, so it still works after a test nulls that global.
    void set_tracing(bool on) { rt.module("KovCrb", 2).data.at<uint16_t>(44) = on ? 1 : 0; }
    // Returns the first logged line matching the name, or "" when there is none. A find on "" then
    // yields npos, so the expectation fails instead of indexing an empty vector.
    std::string line(const std::string& name) const {
        const Calls lines = rt.log.matching(name);
        return lines.empty() ? "" : lines.front();
    }
};

// ObjetKov is the servant's address truncated to 32 bits and sign-extended to 64. An address of
// 0x80001000 reads as int32 -2147479552 and gives 0xFFFFFFFF80001000, while 0x00401000 stays
// 0x0000000000401000. Reading it makes no runtime call.
TEST_F(ModuleServantTest, ObjetKovIsItsOwnAddressWidenedWithItsSign) {
    const auto address = reinterpret_cast<uintptr_t>(KovBizSCModule);
    const uint64_t expected =
        static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(address)));
    EXPECT_EQ(KovBizSCModule->ObjetKov(), expected);
    EXPECT_TRUE(calls().empty());
}

// IContrato reads slot 15 of KovBizSCTypeClasse, the class with type number 16 (slot = type number
// - 1, as the registry test below also indexes). It neither pushes an error frame nor traces its
// exit.
TEST_F(ModuleServantTest, ClassAttributeReturnsANewReferenceToTheRegistrationAndTracesItsEntryOnly) {
    CORBA::Object_var registration = standin::new_kernel_value(standin::kTipo, "class 16");
    KovBizSCIntDonPro->KovBizSCTypeClasse[15] = registration.in();
    set_tracing(true);
    rt.log.clear();
    // Two calls: if the first one handed out the module's own reference instead of a new one,
    // releasing it through the _var would leave the second call with a dead registration.
    for (int call = 0; call < 2; ++call) {
        // Each reference handed out is the caller's: releasing it leaves the
        // registration word alive for the next call.
        IKovKrnTipo_var type = KovBizSCModule->IContrato();
        ASSERT_FALSE(CORBA::is_nil(type));
        EXPECT_TRUE(type->_is_equivalent(registration));
    }
    EXPECT_EQ(KovBizSCIntDonPro->KovBizSCTypeClasse[15], registration.in())
        << "the registration word stays the module's";
    // With tracing on, each call logs one entry trace and no exit trace, so there are exactly two
    // KovCrbTracer lines. rfind(prefix, 0) == 0 is a starts-with test.
    const Calls traces = rt.log.matching("KovCrbTracer");
    ASSERT_EQ(traces.size(), 2u);
    EXPECT_NE(traces[0].find(R"x(u"IContrato()")x"), std::string::npos) << traces[0];
    EXPECT_EQ(traces[0].rfind("KovCrbTracerDebut", 0), 0u);
    EXPECT_EQ(traces[1].rfind("KovCrbTracerDebut", 0), 0u);
    EXPECT_FALSE(rt.log.contains("KovKrnEmpilerCadreErreur")) << "no error frame";
}

// Slot 0 belongs to IObjetoNegocio; a null slot comes back as a nil reference rather than as a
// failure.
TEST_F(ModuleServantTest, ClassAttributeBeforeRegistrationIsNil) {
    KovBizSCIntDonPro->KovBizSCTypeClasse[0] = nullptr;
    IKovKrnTipo_var type = KovBizSCModule->IObjetoNegocio();
    EXPECT_TRUE(CORBA::is_nil(type));
}

TEST_F(ModuleServantTest, ClassAttributeAndKovBizWithTheBridgeUnboundAreNilAndCallNothing) {
    set_tracing(true);
    // Tracing is switched on before the bridge block is unbound. An empty log therefore shows that
    // the null check comes ahead of even the entry trace, for a class attribute and for KovBiz()
    // alike.
    KovBizSCIntDonKovCrb = nullptr;
    rt.log.clear();
    IKovKrnTipo_var type = KovBizSCModule->TCantidad();
    IKovKrnModulo_var module = KovBizSCModule->KovBiz();
    EXPECT_TRUE(CORBA::is_nil(type));
    EXPECT_TRUE(CORBA::is_nil(module));
    EXPECT_TRUE(calls().empty()) << rt.log.text();
}

// KovBiz() hands out KovBizSCTypeModule the same way a class attribute hands out its slot: it
// traces "KovBiz()" on entry and nothing on exit.
TEST_F(ModuleServantTest, KovBizReturnsTheModuleRegistrationAndTracesKovBiz) {
    CORBA::Object_var registration = standin::new_kernel_value(standin::kModulo, "module");
    KovBizSCIntDonPro->KovBizSCTypeModule = registration.in();
    set_tracing(true);
    rt.log.clear();
    IKovKrnModulo_var module = KovBizSCModule->KovBiz();
    ASSERT_FALSE(CORBA::is_nil(module));
    EXPECT_TRUE(module->_is_equivalent(registration));
    EXPECT_NE(line("KovCrbTracerDebut").find(R"x(u"KovBiz()")x"), std::string::npos);
    EXPECT_FALSE(rt.log.contains("KovCrbTracerFin"));
}

// Creation operations: success, refused conversion, runtime error; tracing on.
struct Creation {
    const char* name;
    // Only the low 16 bits decide: the row with 0x10000 is the refused one.
    uint32_t conversion;       // scripted result of KovCrbValeurVersObjet
    bool runtime_error;        // the class table's creation entry raises
    // Whether ICategoria1 returns a non-nil reference.
    bool created;
    Calls sequence;            // runtime calls after the context, by name
    std::string trace_exit;    // the trace exit's status, "" for none
    std::string error;         // the code reported, "" for none
};

class CreationTest : public ModuleServantTest, public ::testing::WithParamInterface<Creation> {};

// ICategoria1 runs the getter sequence (entry trace, error frame, class-table entry, conversion,
// frame pop, exit trace) but has no object of its own to read from.
TEST_P(CreationTest, FollowsTheGetterProtocolWithoutSelf) {
    const Creation& c = GetParam();
    set_tracing(true);
    // Makes the creation entry at offset 4 of the class table logged as KovBizClasse112 raise a
    // runtime error.
    if (c.runtime_error) rt.raise_at("KovBizClasse112+4");
    rt.script.queue("KovCrbValeurVersObjet", c.conversion);
    rt.log.clear();
    IKovBizICategoria_var created = KovBizSCModule->ICategoria1();
    EXPECT_EQ(!CORBA::is_nil(created), c.created);

    // The module servant's own calls: contexts, and the servant factory that
    // the bridge runs inside the conversion (its own nested frame), left out.
    const std::set<std::string> left_out = {"KovOmsContexteCourant", "KovOmsCreerContexte",
                                            "runtime error", "KovOmsInitialiserCellule",
                                            "KovCrbServantCree", "KovOmsAdopterObjet",
                                            "KovCrbLierObjet"};
    // Keeps the servant's calls in order and drops the context and factory calls listed above. A
    // frame pushed and popped back to back, once more than three calls are kept, is the factory's
    // nested frame and is dropped as a pair. In the success row the kept list at that point is
    // TracerDebut, Empiler, Classe, ValeurVersObjet, Empiler, so the pair goes. The servant's own
    // frame, pushed second, is never removed.
    Calls names;
    for (const std::string& name : call_names()) {
        if (left_out.count(name)) continue;
        if (name == "KovKrnDepilerCadreErreur" && !names.empty() &&
            names.back() == "KovKrnEmpilerCadreErreur" && names.size() > 3) {
            names.pop_back();  // the factory's frame
            continue;
        }
        names.push_back(name);
    }
    EXPECT_EQ(names, c.sequence) << rt.log.text();
    EXPECT_NE(line("KovCrbTracerDebut").find(R"x(u"-> ICategoria.ICategoria()")x"), std::string::npos);
    const std::string exit = line("KovCrbTracerFin");
    // The status is the text after the last ", ", closing parenthesis included: a line ending in
    // "..., 0)" gives "0)". It is "" when no exit trace was logged.
    EXPECT_EQ(exit.empty() ? "" : exit.substr(exit.rfind(", ") + 2), c.trace_exit);
    const std::string error = line("KovCrbSignalerErreur");
    EXPECT_EQ(error.empty() ? "" : error.substr(error.rfind(", ") + 2), c.error);
}

// Success pops the frame before the exit trace, with status 0. A refused conversion traces exit 1
// before popping, then reports error 1. A runtime error in the class entry stops the sequence
// there, with no exit trace, and reports code 13.
INSTANTIATE_TEST_SUITE_P(
    ModuleServant, CreationTest,
    ::testing::Values(
        Creation{"success", 1, false, true,
                 {"KovCrbTracerDebut", "KovKrnEmpilerCadreErreur", "KovBizClasse112+4",
                  "KovCrbValeurVersObjet", "KovKrnDepilerCadreErreur", "KovCrbTracerFin"},
                 "0)", ""},
        Creation{"refused conversion", 0x10000, false, false,
                 {"KovCrbTracerDebut", "KovKrnEmpilerCadreErreur", "KovBizClasse112+4",
                  "KovCrbValeurVersObjet", "KovCrbTracerFin", "KovKrnDepilerCadreErreur",
                  "KovCrbSignalerErreur"},
                 "1)", "1)"},
        Creation{"runtime error", 1, true, false,
                 {"KovCrbTracerDebut", "KovKrnEmpilerCadreErreur", "KovBizClasse112+4",
                  "KovCrbSignalerErreur"},
                 "", "13)"}),
    kov::testing::NamedAfterRow());

// Each creatable class must reach the creation entry of its own class table exactly once, so two
// operations sharing one table would fail here.
TEST_F(ModuleServantTest, EveryCreatableClassIsCreatedWithItsOwnClassTable) {
    struct Creatable {
        const char* table;
        std::function<CORBA::Object_ptr()> create;
    };
    const Creatable creatable[] = {
        {"KovBizClasse136+4", [] { return KovBizSCModule->IIndividuo1(); }},
        {"KovBizClasse236+4", [] { return KovBizSCModule->IContrato1(); }},
        {"KovBizClasse416+4", [] { return KovBizSCModule->IPersonalSocio1(); }},
        {"KovBizClasse548+4", [] { return KovBizSCModule->IMoratoria1(); }},
        {"KovBizClasse656+4", [] { return KovBizSCModule->TCantidad1(); }},
    };
    for (const Creatable& c : creatable) {
        rt.log.clear();
        CORBA::Object_var object = c.create();
        EXPECT_FALSE(CORBA::is_nil(object)) << c.table;
        const Calls names = call_names();
        // The count is per class because the log is cleared at the top of each round.
        EXPECT_EQ(std::count(names.begin(), names.end(), c.table), 1) << rt.log.text();
    }
}

// Every class attribute and every creation operation, reached through the
// module object as a client reaches them, against the registry's table.
class ModuleServantThroughTheOrb : public ModuleServantTest {
protected:
    // Activating the root adapter's manager lets requests sent through the module's reference be
    // dispatched to the servant instead of held.
    void SetUp() override {
        ModuleServantTest::SetUp();
        PortableServer::POAManager_var manager = standin::root_adapter()->the_POAManager();
        manager->activate();
        set_tracing(true);
    }
    CORBA::Object_ptr module_object() const { return KovBizSCModule->ObjetCorba(); }
    // The operation's result, invoked by name.
    CORBA::Object_ptr invoke(const std::string& operation) {
        // A dynamic request by operation name reaches the servant as a remote client would,
        // without the static stubs. The return type must be set to Object before invoke so the
        // result can be extracted as a reference.
        CORBA::Request_var request = module_object()->_request(operation.c_str());
        request->set_return_type(CORBA::_tc_Object);
        request->invoke();
        CORBA::Object_ptr result = CORBA::Object::_nil();
        // The extraction hands over a reference of the caller's own.
        request->return_value() >>= CORBA::Any::to_object(result);
        return result;
    }
};

// Every slot is first filled with a distinct registration, so a getter reading the wrong slot
// returns a reference that is not equivalent to its own class's. IDL attribute getters are invoked
// by the name "_get_" + attribute.
TEST_F(ModuleServantThroughTheOrb, EachClassAttributeReturnsItsOwnClassRegistration) {
    // registrations[i] lines up with slot i only when the registry lists type numbers 1, 2, 3...
    // in order. The vector also keeps every registration alive for the whole test.
    std::vector<CORBA::Object_var> registrations;
    for (const oracle::RegisteredClass& c : oracle::kRegistry) {
        registrations.emplace_back(
            standin::new_kernel_value(standin::kTipo, "class " + std::to_string(c.type_number)));
        KovBizSCIntDonPro->KovBizSCTypeClasse[c.type_number - 1] = registrations.back().in();
    }
    for (const oracle::RegisteredClass& c : oracle::kRegistry) {
        rt.log.clear();
        CORBA::Object_var type = invoke(std::string("_get_") + c.name);
        ASSERT_FALSE(CORBA::is_nil(type)) << c.name;
        EXPECT_TRUE(type->_is_equivalent(registrations[c.type_number - 1])) << c.name;
        EXPECT_EQ(KovBizSCIntDonPro->KovBizSCTypeClasse[c.type_number - 1],
                  registrations[c.type_number - 1].in());
        const Calls traces = rt.log.matching("KovCrbTracer");
        ASSERT_EQ(traces.size(), 1u) << rt.log.text();
        EXPECT_EQ(traces[0].rfind("KovCrbTracerDebut", 0), 0u) << traces[0];
        EXPECT_NE(traces[0].find("u\"" + std::string(c.name) + "()\""), std::string::npos)
            << traces[0];
        EXPECT_FALSE(rt.log.contains("KovKrnEmpilerCadreErreur")) << c.name;
    }
    // 45 classes, one slot each.
    EXPECT_EQ(std::size(oracle::kRegistry), 45u);
}

// Creation operations are named after the class with a trailing "1". Each must run its own
// class-table entry once and convert with its own type number. It must hand back an object of
// interface IDL:IKovBiz<Name>:1.0 and trace "-> Name.Name()" with exit status 0.
TEST_F(ModuleServantThroughTheOrb, EachCreationUsesItsClassTableAndTypeAndReturnsItsInterface) {
    size_t creatable = 0;
    for (const oracle::RegisteredClass& c : oracle::kRegistry) {
        if (!c.creatable) continue;
        ++creatable;
        rt.log.clear();
        CORBA::Object_var made = invoke(std::string(c.name) + "1");
        ASSERT_FALSE(CORBA::is_nil(made)) << c.name << "\n" << rt.log.text();
        const std::string interface_id = std::string("IDL:IKovBiz") + c.name + ":1.0";
        EXPECT_TRUE(made->_is_a(interface_id.c_str())) << c.name;
        const Calls names = call_names();
        const std::string creation = "KovBizClasse" + std::to_string(c.class_table) + "+4";
        EXPECT_EQ(std::count(names.begin(), names.end(), creation), 1) << rt.log.text();
        const Calls conversions = rt.log.matching("KovCrbValeurVersObjet");
        ASSERT_EQ(conversions.size(), 1u) << rt.log.text();
        EXPECT_NE(conversions[0].find(", type " + std::to_string(c.type_number) + ")"),
                  std::string::npos)
            << conversions[0];
        const std::string trace = "u\"-> " + std::string(c.name) + "." + c.name + "()\"";
        EXPECT_NE(line("KovCrbTracerDebut").find(trace), std::string::npos)
            << line("KovCrbTracerDebut");
        EXPECT_NE(line("KovCrbTracerFin").find(", 0)"), std::string::npos) << rt.log.text();
    }
    // 41 of the 45 registered classes are creatable; the four without a creation operation are
    // checked against the IDL at the end of this file.
    EXPECT_EQ(creatable, 41u);
}

// With the registration block unbound, KovBiz() has no slot to read and answers nil.
TEST_F(ModuleServantTest, KovBizWithTheRegistrationBlockUnboundIsNil) {
    KovBizSCIntDonPro = nullptr;
    IKovKrnModulo_var module = KovBizSCModule->KovBiz();
    EXPECT_TRUE(CORBA::is_nil(module));
}

// A module servant made and destroyed again, as the bridge destroys it after
// stop, leaves nothing: its reference goes with it.
TEST_F(ModuleServantTest, MadeAndDestroyedLeavesNoReferenceAndNoBlock) {
    // Recording is off so that the call log's own growth does not count against the servant.
    rt.log.recording = false;
    constexpr int kRounds = 400;
    const long grown = kov::testing::heap_growth(
        [] {
            // Each round deactivates the servant's object in the root adapter and drops the
            // runtime's record of it, keyed by the servant's address. Only then does it release
            // the last servant reference, so any growth left is the servant's own.
            CKovBiz* servant = new CKovBiz();
            ASSERT_FALSE(CORBA::is_nil(servant->ObjetCorba()));
            PortableServer::ObjectId_var id =
                standin::root_adapter()->reference_to_id(servant->ObjetCorba());
            standin::root_adapter()->deactivate_object(id.in());
            standin::references().module_servants.erase(standin::address_key(servant));
            servant->_remove_ref();
        },
        kRounds);
    // The bound scales with the rounds: a fixed leak per servant of more than
    // kBytesPerRoundAllowed makes the total exceed it.
    EXPECT_LT(grown, kRounds * kov::testing::kBytesPerRoundAllowed)
        << kRounds << " module servants made and destroyed left " << grown << " bytes";
}

// The four classes without a creation operation have none in the IDL.
template <class T, class = void>
struct HasIObjetoNegocio1 : std::false_type {};
// The partial specialization is chosen only when &T::IObjetoNegocio1 is well-formed, so the trait
// is true exactly when the stub class declares that member. The other four traits work the same
// way.
template <class T>
struct HasIObjetoNegocio1<T, std::void_t<decltype(&T::IObjetoNegocio1)>> : std::true_type {};
template <class T, class = void>
struct HasIUsuario1 : std::false_type {};
template <class T>
struct HasIUsuario1<T, std::void_t<decltype(&T::IUsuario1)>> : std::true_type {};
template <class T, class = void>
struct HasICentroDeLAnaliza1 : std::false_type {};
template <class T>
struct HasICentroDeLAnaliza1<T, std::void_t<decltype(&T::ICentroDeLAnaliza1)>> : std::true_type {};
template <class T, class = void>
struct HasITransaccion1 : std::false_type {};
template <class T>
struct HasITransaccion1<T, std::void_t<decltype(&T::ITransaccion1)>> : std::true_type {};
// ICategoria1 does exist, so its trait must read true, which shows that the detection itself
// works.
template <class T, class = void>
struct HasICategoria1 : std::false_type {};
template <class T>
struct HasICategoria1<T, std::void_t<decltype(&T::ICategoria1)>> : std::true_type {};

TEST(ModuleInterface, HasNoCreationOperationForTheFourAbstractClasses) {
    EXPECT_FALSE(HasIObjetoNegocio1<_objref_IKovBiz>::value);
    EXPECT_FALSE(HasIUsuario1<_objref_IKovBiz>::value);
    EXPECT_FALSE(HasICentroDeLAnaliza1<_objref_IKovBiz>::value);
    EXPECT_FALSE(HasITransaccion1<_objref_IKovBiz>::value);
    EXPECT_TRUE(HasICategoria1<_objref_IKovBiz>::value);
    // The stub's repository id ties these checks to the IKovBiz interface.
    EXPECT_STREQ(IKovBiz::_PD_repoId, "IDL:IKovBiz:1.0");
}

}  // namespace
