// The servant object and its factory, the destructor, ObjetKov, and the
// operations forwarded to the kernel's CORBA server module.
#include <algorithm>
#include <functional>
#include <iterator>
#include <sstream>

#include "case_names.h"
#include "failing_activation.h"
#include "failing_allocation.h"
#include "heap.h"
#include "oracle/registry.h"
#include "servant_fixture.h"

namespace {

using ServantObject = ServantTest;

std::string address_text(const void* address) {
    std::ostringstream out;
    out << address;
    return out.str();
}

// ---------------------------------------------------------------- factory

TEST_F(ServantObject, FactoryBuildsRegistersAdoptsBindsAndReturnsANewReference) {
    KovVmValeur object;
    // The object is designated before the log is cleared, so its creation is not among the calls
    // compared below. Each test runs in its own process, so this is runtime object #1.
    standin::ObjectStore::designate(&object, rt.objects.create_business(1));  // #1
    rt.log.clear();
    // The factory is called directly rather than through make_object, so that the log holds only
    // the factory's own calls.
    CORBA::Object_var reference = KovBizSCCreerIObjetoNegocio(&object);

    // servant_of gives back the adapter's extra reference at once. The pointer stays usable only
    // while the servant is still active.
    auto* servant = servant_of<CKovBizIObjetoNegocio>(reference.in());
    ASSERT_NE(servant, nullptr);
    // The fresh reference given to KovCrbLierObjet designates nothing yet.
    EXPECT_EQ(calls(), (Calls{
                           "KovOmsContexteCourant()",
                           "KovKrnEmpilerCadreErreur(ctx1)",
                           "KovOmsInitialiserCellule(" + address_text(servant->AdresseObjetKov()) + ")",
                           "KovCrbServantCree(ctx1, ref?)",
                           "KovOmsAdopterObjet(ctx1, #1)",
                           "KovCrbLierObjet(ref?, #1)",
                           "KovKrnDepilerCadreErreur(ctx1)",
                       }));
    // Before KovCrbLierObjet the log shows the reference as "ref?". After it, the same reference
    // designates object #1.
    EXPECT_EQ(designated(reference.in()), "ref#1");
    EXPECT_TRUE(reference->_is_a("IDL:IKovBizIObjetoNegocio:1.0"));
    // The interface reference must be registered with the bridge. The CORBA and interface
    // references must both match the one the factory returned, and ObjetServant must be the
    // servant itself.
    EXPECT_TRUE(standin::references().is_registered(servant->ObjetInterface()));
    EXPECT_TRUE(reference->_is_equivalent(servant->ObjetCorba()));
    EXPECT_TRUE(reference->_is_equivalent(servant->ObjetInterface()));
    EXPECT_EQ(servant->ObjetServant(), static_cast<PortableServer::ServantBase*>(servant));
    // ObjetKov is the servant's address, widened as the ObjetKovWidening tests show.
    EXPECT_EQ(servant->ObjetKov(),
              kov::servants::widen_with_sign(reinterpret_cast<std::uintptr_t>(servant)));
}

TEST_F(ServantObject, FactoryWritesNoTraceEvenWithTracingOn) {
    // SetUp already turns tracing on; setting it again makes plain that the missing KovCrbTracer
    // call is not because tracing was off.
    rt.set_tracing(true);
    CORBA::Object_var reference = make_object(1);
    EXPECT_FALSE(rt.log.contains("KovCrbTracer"));
}

TEST_F(ServantObject, EachOfTheFortyFiveFactoriesBuildsTheServantOfItsInterface) {
    for (const oracle::RegisteredClass& c : oracle::kRegistry) {
        // Each pass creates exactly one runtime object. So object #N matches type number N only if
        // the registry lists its type numbers from 1 upward with no gaps.
        CORBA::Object_var reference = make_object(c.type_number);  // object #N
        const std::string interface = std::string("IKovBiz") + c.name;
        EXPECT_TRUE(reference->_is_a(("IDL:" + interface + ":1.0").c_str())) << c.name;
        PortableServer::ServantBase* servant =
            standin::root_adapter()->reference_to_servant(reference.in());
        ASSERT_NE(servant, nullptr) << c.name;
        // The most derived repository id must be the class's own interface. A factory that built
        // an ancestor's servant would still pass the _is_a check above, but not this one.
        EXPECT_STREQ(servant->_mostDerivedRepoId(), ("IDL:" + interface + ":1.0").c_str());
        servant->_remove_ref();
        EXPECT_EQ(designated(reference.in()), "ref#" + std::to_string(c.type_number)) << c.name;
    }
}

// A runtime error anywhere in the factory's frame: code 13, nil, and the
// half-built servant is deactivated and destroyed. Its destructor tells the
// bridge of its end once the bridge was told of the servant (an error raised
// by that call included: the bridge may have recorded it first).
struct UnwoundStep {
    // Row name, used to name the test instance.
    const char* name;
    const char* raised_by;
    // Whether KovCrbServantDetruit must appear in the log after the unwinding.
    bool bridge_told_of_the_end;
};

class FactoryUnwound : public ServantTest, public ::testing::WithParamInterface<UnwoundStep> {};

TEST_P(FactoryUnwound, ReportsCode13ReturnsNilAndDestroysTheServant) {
    const UnwoundStep& step = GetParam();
    KovVmValeur object;
    standin::ObjectStore::designate(&object, rt.objects.create_business(1));
    // The error is armed before the log is cleared. Only the factory's own calls then come after
    // it.
    rt.raise_at(step.raised_by);
    rt.log.clear();
    CORBA::Object_ptr result = KovBizSCCreerIObjetoNegocio(&object);
    // A nil result must be a nil object the ORB can handle, not a null pointer.
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(CORBA::is_nil(result));
    const Calls& all = calls();
    auto raised = std::find(all.begin(), all.end(), "runtime error");
    ASSERT_NE(raised, all.end()) << rt.log.text();
    // The "runtime error" line must come directly after the call named in the row, and the code-13
    // report directly after it. So the error is reported once, at the point where it was raised.
    EXPECT_EQ(std::prev(raised)->rfind(std::string(step.raised_by) + "(", 0), 0u) << rt.log.text();
    EXPECT_EQ(*std::next(raised), "KovCrbSignalerErreur(ctx1, 13)");
    EXPECT_EQ(rt.log.contains("KovCrbServantDetruit"), step.bridge_told_of_the_end) << rt.log.text();
    // The half-built servant must leave no registration behind, whichever step failed.
    EXPECT_TRUE(standin::references().registered_servants.empty());
    // An unwound creation reports only code 13, never also the failed-creation code 3.
    EXPECT_FALSE(rt.log.contains("KovCrbSignalerErreur(ctx1, 3)"));
}

// Only the cell step comes before KovCrbServantCree, so only that row expects no
// KovCrbServantDetruit. In the BridgeRegistration row the error comes from KovCrbServantCree
// itself, and the end is still reported.
INSTANTIATE_TEST_SUITE_P(AtEachStep, FactoryUnwound,
                         ::testing::Values(UnwoundStep{"ObjectCell", "KovOmsInitialiserCellule", false},
                                           UnwoundStep{"BridgeRegistration", "KovCrbServantCree", true},
                                           UnwoundStep{"Adoption", "KovOmsAdopterObjet", true},
                                           UnwoundStep{"Binding", "KovCrbLierObjet", true}),
                         kov::testing::NamedAfterRow());

// A creation that fails before the runtime hears of the servant: the frame
// opened and closed, then code 3.
const Calls kFailedCreation{
    "KovOmsContexteCourant()",
    "KovKrnEmpilerCadreErreur(ctx1)",
    "KovKrnDepilerCadreErreur(ctx1)",
    "KovCrbSignalerErreur(ctx1, 3)",
};

TEST_F(ServantObject, FailedAllocationClosesTheFrameReportsCode3AndReturnsNil) {
    KovVmValeur object;
    standin::ObjectStore::designate(&object, rt.objects.create_business(1));
    rt.log.clear();
    // The expected calls stop before KovOmsInitialiserCellule. So the allocation that fails here
    // is the one made before the cell is set up, and no servant exists to unwind.
    fail_next_nothrow_allocation();
    CORBA::Object_ptr result = KovBizSCCreerIObjetoNegocio(&object);
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(CORBA::is_nil(result));
    EXPECT_EQ(calls(), kFailedCreation);
}

// Creations of a servant for object #1 that fail before the runtime hears of
// the servant, `make_it_fail` arranging each failure: the first is checked
// call by call (code 3, nil, no servant registered), then 400 more must leave
// no block on the heap, so no discarded servant stays behind.
void expect_failed_creations_leave_nothing(ServantTest& test, const std::function<void()>& make_it_fail) {
    KovVmValeur object;
    standin::ObjectStore::designate(&object, test.rt.objects.create_business(1));
    test.rt.log.clear();
    // This runs before the log is checked. For the refused-reference rows, the arming must come
    // after the log clear so the first round is the one that fails.
    make_it_fail();
    CORBA::Object_ptr result = KovBizSCCreerIObjetoNegocio(&object);
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(CORBA::is_nil(result));
    EXPECT_EQ(test.calls(), kFailedCreation);
    EXPECT_TRUE(standin::references().registered_servants.empty());

    // Log recording is turned off so the 400 rounds do not grow the log itself and count as leaked
    // bytes.
    test.rt.log.recording = false;
    constexpr int kRounds = 400;
    const long grown = kov::testing::heap_growth(
        [&] {
            make_it_fail();
            // The nil each round returns is released too, so only what the factory leaves behind
            // is measured.
            CORBA::release(KovBizSCCreerIObjetoNegocio(&object));
        },
        kRounds);
    // The budget grows with the number of rounds. A servant or adapter entry kept on each failure
    // would add its size 400 times and go past the budget.
    EXPECT_LT(grown, kRounds * kov::testing::kBytesPerRoundAllowed)
        << kRounds << " failed creations left " << grown << " bytes on the heap";
}

// The ORB will not activate the new servant (it was destroyed before the
// call, its adapters with it): the factory reports a failed creation, code 3,
// and returns nil; the runtime never hears of the servant, which is gone.
TEST_F(ServantObject, FactoryWhoseServantCannotBeActivatedReportsCode3AndRegistersNothing) {
    // The ORB is destroyed for good, and later rounds need no arming because the failure stays.
    // This is only possible because each test runs in its own process, so no other test reuses the
    // static ORB that test_orb holds.
    test_orb()->destroy();
    expect_failed_creations_leave_nothing(*this, [] {});
}

// The constructor took its two references, then the ORB refuses one of the
// factory's own (its adapter going down in between): code 3 and nil, and the
// bridge hears of the servant neither being made nor ending; the servant is
// destroyed and nothing stays behind.
struct RefusedFactoryReference {
    const char* name;
    // Counts _this calls within one creation. The factory's own are the 3rd and 4th.
    size_t nth_this;  // the constructor's are the 1st and 2nd
};

class FactoryReferenceRefused : public ServantTest,
                                public ::testing::WithParamInterface<RefusedFactoryReference> {};

TEST_P(FactoryReferenceRefused, ReportsCode3AndTellsTheBridgeNothing) {
    const size_t nth = GetParam().nth_this;
    // fail_this_reference arms a refusal of the nth _this call before each creation.
    expect_failed_creations_leave_nothing(*this, [nth] { fail_this_reference(nth); });
    // The count is checked so that a row whose refusal never happened cannot pass on an empty log.
    ASSERT_GE(this_references_asked(), nth) << "the refusal was not reached";
    EXPECT_FALSE(rt.log.contains("KovCrbServantCree")) << rt.log.text();
    EXPECT_FALSE(rt.log.contains("KovCrbServantDetruit")) << rt.log.text();
}

INSTANTIATE_TEST_SUITE_P(Factory, FactoryReferenceRefused,
                         ::testing::Values(RefusedFactoryReference{"TheOneItBinds", 3},
                                           RefusedFactoryReference{"TheOneItReturns", 4}),
                         kov::testing::NamedAfterRow());

// ---------------------------------------------------------------- destructor

void deactivate(CORBA::Object_ptr reference) {
    PortableServer::ObjectId_var id = standin::root_adapter()->reference_to_id(reference);
    // Deactivating through the root adapter drops the adapter's hold on the servant. The tests
    // below expect the destructor's calls to be in the log as soon as this returns.
    standin::root_adapter()->deactivate_object(id.in());
}

TEST_F(ServantObject, DestructorUnregistersTheServantUnderAFrame) {
    CORBA::Object_var reference = make_object(1);
    rt.log.clear();
    deactivate(reference.in());
    EXPECT_EQ(calls(), (Calls{
                           "KovOmsContexteCourant()",
                           "KovKrnEmpilerCadreErreur(ctx1)",
                           "KovCrbServantDetruit(ctx1, ref#1)",
                           "KovKrnDepilerCadreErreur(ctx1)",
                       }));
    EXPECT_TRUE(standin::references().registered_servants.empty());
}

TEST_F(ServantObject, DestructorUnwoundReportsCode13AndTheServantIsStillDestroyed) {
    CORBA::Object_var reference = make_object(1);
    rt.raise_at("KovCrbServantDetruit");
    rt.log.clear();
    deactivate(reference.in());
    // The expected log has no KovKrnDepilerCadreErreur: the error leaves the frame without that
    // call. TearDown still requires a frame depth of zero, so the unwinding must close it another
    // way.
    EXPECT_EQ(calls(), (Calls{
                           "KovOmsContexteCourant()",
                           "KovKrnEmpilerCadreErreur(ctx1)",
                           "KovCrbServantDetruit(ctx1, ref#1)",
                           "runtime error",
                           "KovCrbSignalerErreur(ctx1, 13)",
                       }));
    // ObjectNotActive shows the servant was deactivated even though its destructor was cut short.
    EXPECT_THROW(standin::root_adapter()->reference_to_servant(reference.in()),
                 PortableServer::POA::ObjectNotActive);
}

// ---------------------------------------------------------------- ObjetKov

TEST(ObjetKovWidening, KeepsAnAddressWithItsTopBitClear) {
    // With bit 31 clear, the high 32 bits stay zero.
    EXPECT_EQ(kov::servants::widen_with_sign(0x7FFFFFF0u), 0x7FFFFFF0ull);
}

TEST(ObjetKovWidening, SetsTheHigh32BitsOfAnAddressWithItsTopBitSet) {
    // 0x80001234 has bit 31 set, so the high 32 bits become all ones, giving 0xFFFFFFFF80001234.
    EXPECT_EQ(kov::servants::widen_with_sign(0x80001234u), 0xFFFFFFFF80001234ull);
}

TEST_F(ServantObject, ObjetKovIsTheServantsAddressWithNoRuntimeCall) {
    CORBA::Object_var reference = make_object(1);
    auto* servant = servant_of<CKovBizIObjetoNegocio>(reference.in());
    rt.log.clear();
    // Only the low 32 bits are compared. They must be exactly the servant's address.
    EXPECT_EQ(static_cast<uint32_t>(servant->ObjetKov()), reinterpret_cast<uint32_t>(servant));
    // ObjetKov touches no runtime: it needs no context, frame or trace.
    EXPECT_TRUE(calls().empty());
}

// ---------------------------------------------------------------- forwarded operations
//
// Object #1 is the servant's, #2 a text, #3 a store; no context, no trace, no
// frame; the arguments reach the kernel's server module as the IDL gave them
// (a boolean or an unsigned short as its low byte).

struct Forwarded {
    const char* name;
    // Calls one operation on the servant and turns its result into text. "-" is used for
    // operations that return nothing.
    std::function<std::string(CKovBizIObjetoNegocio*, ServantTest&)> call;
    // The single log line expected. Arguments are shown as the kernel's server module received
    // them.
    const char* logged;
    const char* result;
};

IKovKrnCaracter_ptr text(ServantTest&) {
    // Designates runtime object #2, which the test body creates before any row runs, typed as a
    // text.
    CORBA::Object_var reference = standin::kernel_reference(2, standin::kCaracter);
    return IKovKrnCaracter::_narrow(reference);
}
IKovKrnObjeto_ptr object2(ServantTest&) {
    // The same object #2, typed as a plain kernel object for the operations that take one.
    CORBA::Object_var reference = standin::kernel_reference(2, standin::kObjeto);
    return IKovKrnObjeto::_narrow(reference);
}
std::string described(CORBA::Object_ptr reference) {
    if (reference == nullptr) return "null pointer";
    if (CORBA::is_nil(reference)) return "nil";
    IKovKrnObjeto_var value = IKovKrnObjeto::_narrow(reference);
    CORBA::String_var text = value->Descripcion();
    return text.in();
}

const Forwarded kForwarded[] = {
    {"EsCasoDe", [](CKovBizIObjetoNegocio* s, ServantTest&) {
         IKovKrnTipo_var r = s->EsCasoDe();
         return described(r.in());
     },
     "KovKrnSCEsCasoDe(ref#1)", "type 1"},
    {"Iguales", [](CKovBizIObjetoNegocio* s, ServantTest& t) {
         IKovKrnObjeto_var o = object2(t);
         return std::string(s->Iguales(o.in()) ? "true" : "false");
     },
     "KovKrnSCIguales(ref#1, ref#2)", "false"},
    {"Convertir", [](CKovBizIObjetoNegocio* s, ServantTest& t) {
         IKovKrnObjeto_var o = object2(t);
         s->Convertir(o.in());
         return std::string("-");
     },
     "KovKrnSCConvertir(ref#1, ref#2)", "-"},
    {"CreadoPorElServidor",
     [](CKovBizIObjetoNegocio* s, ServantTest&) { return std::to_string(s->CreadoPorElServidor()); },
     "KovKrnSCCreadoPorElServidor(ref#1)", "1001"},
    {"CreadoPorElProceso",
     [](CKovBizIObjetoNegocio* s, ServantTest&) { return std::to_string(s->CreadoPorElProceso()); },
     "KovKrnSCCreadoPorElProceso(ref#1)", "2002"},
    {"CreoEnElDeposito", [](CKovBizIObjetoNegocio* s, ServantTest&) {
         IKovKrnDeposito_var r = s->CreoEnElDeposito();
         return described(r.in());
     },
     "KovKrnSCCreoEnElDeposito(ref#1)", "deposito"},
    {"Copiar", [](CKovBizIObjetoNegocio* s, ServantTest&) {
         CORBA::Object_var d = standin::new_kernel_value(standin::kDeposito, "d");  // #3
         IKovKrnDeposito_var deposito = IKovKrnDeposito::_narrow(d);
         // 258 is 0x0102. Only its low byte, 2, reaches the kernel, as the expected line shows.
         IKovKrnObjeto_var r = s->Copiar(deposito.in(), 258);
         return described(r.in());
     },
     "KovKrnSCCopiar(ref#1, ref#3, 2)", "copia de ref#1"},
    {"Exportar", [](CKovBizIObjetoNegocio* s, ServantTest&) {
         s->Exportar();
         return std::string("-");
     },
     "KovKrnSCExportar(ref#1)", "-"},
    {"LeerCaracteristica", [](CKovBizIObjetoNegocio* s, ServantTest& t) {
         IKovKrnCaracter_var name = text(t);
         IKovKrnObjeto_var r = s->LeerCaracteristica(name.in());
         return described(r.in());
     },
     "KovKrnSCLeerCaracteristica(ref#1, ref#2)", "nil"},
    {"EscribirCaracteristica", [](CKovBizIObjetoNegocio* s, ServantTest& t) {
         IKovKrnCaracter_var name = text(t);
         s->EscribirCaracteristica(name.in(), IKovKrnObjeto::_nil());
         return std::string("-");
     },
     "KovKrnSCEscribirCaracteristica(ref#1, ref#2, nil)", "-"},
    {"IncrementarDecrementarCaracteristica", [](CKovBizIObjetoNegocio* s, ServantTest& t) {
         IKovKrnCaracter_var name = text(t);
         // The two booleans reach the kernel as 1 and 0.
         IKovKrnObjeto_var r = s->IncrementarDecrementarCaracteristica(name.in(), true, false);
         return described(r.in());
     },
     "KovKrnSCIncrementarDecrementarCaracteristica(ref#1, ref#2, 1, 0)", "incremento"},
    {"SuprimirCaracteristica", [](CKovBizIObjetoNegocio* s, ServantTest& t) {
         IKovKrnCaracter_var name = text(t);
         s->SuprimirCaracteristica(name.in());
         return std::string("-");
     },
     "KovKrnSCSuprimirCaracteristica(ref#1, ref#2)", "-"},
    {"EnumerarCaracteristicas", [](CKovBizIObjetoNegocio* s, ServantTest&) {
         IKovKrnTipo_var tipo;
         CORBA::Boolean indicador = false;
         IKovKrnCaracter_var nombre, texto;
         // The out values start nil and are filled by the kernel's answer for index 4. The
         // expected text shows all four of them and the return value.
         IKovKrnCaracter_var r = s->EnumerarCaracteristicas(4, tipo.out(), indicador, nombre.out(),
                                                            texto.out());
         return described(r.in()) + " / " + described(tipo.in()) + ", " +
                (indicador ? "true" : "false") + ", " + described(nombre.in()) + ", " +
                described(texto.in());
     },
     "KovKrnSCEnumerarCaracteristicas(ref#1, 4)",
     "siguiente 4 / tipo 4, true, nombre 4, texto 4"},
};

class ForwardedOperation : public ServantTest, public ::testing::WithParamInterface<Forwarded> {};

TEST_P(ForwardedOperation, GoesToTheKernelServerModuleUntracedWithNoContextOrFrame) {
    CORBA::Object_var reference = make_object(1);
    // Created after #1, so it is #2, the object text() and object2() designate.
    CORBA::Object_var value = standin::new_kernel_value(standin::kCaracter, "nombre");  // #2
    auto* servant = servant_of<CKovBizIObjetoNegocio>(reference.in());
    // Tracing is on, yet the single expected line shows no trace, context or frame call for any
    // forwarded operation.
    rt.set_tracing(true);
    rt.log.clear();
    std::string result;
    // Any CORBA or C++ exception escaping the forwarding fails the row instead of aborting the
    // suite.
    EXPECT_NO_THROW(result = GetParam().call(servant, *this));
    EXPECT_EQ(calls(), Calls{GetParam().logged});
    EXPECT_EQ(result, GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(Each, ForwardedOperation, ::testing::ValuesIn(kForwarded),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServantObject, IgualesReturnsTheLowByteOfTheKernelsAnswer) {
    CORBA::Object_var reference = make_object(1);
    auto* servant = servant_of<CKovBizIObjetoNegocio>(reference.in());
    // 0x100 is nonzero, but its low byte is 0, so the answer must be false.
    rt.script.queue("KovKrnSCIguales", 0x100);
    EXPECT_FALSE(servant->Iguales(IKovKrnObjeto::_nil()));
    // 0x101 has low byte 1, so the answer is true.
    rt.script.queue("KovKrnSCIguales", 0x101);
    EXPECT_TRUE(servant->Iguales(IKovKrnObjeto::_nil()));
}

TEST_F(ServantObject, CopiarPassesTheLowByteOfItsUnsignedShort) {
    CORBA::Object_var reference = make_object(1);
    rt.log.clear();
    IKovKrnObjeto_var copy =
        servant_of<CKovBizIObjetoNegocio>(reference.in())->Copiar(IKovKrnDeposito::_nil(), 0x0102);
    EXPECT_EQ(calls(), Calls{"KovKrnSCCopiar(ref#1, nil, 2)"});
}

TEST_F(ServantObject, EnumerarCaracteristicasOutValuesStartAsNilFalseNilNil) {
    CORBA::Object_var reference = make_object(1);
    // The kernel is told to write none of the out values, so they keep whatever the servant set
    // before forwarding.
    rt.script.set_default("KovKrnSCEnumerarCaracteristicas.writes", 0);
    rt.script.set_default("KovKrnSCEnumerarCaracteristicas", 0);
    IKovKrnTipo_var tipo;
    // It starts true so that the false seen afterwards can only come from the servant resetting
    // it.
    CORBA::Boolean indicador = true;
    IKovKrnCaracter_var nombre, texto;
    IKovKrnCaracter_var result = servant_of<CKovBizIObjetoNegocio>(reference.in())
                                     ->EnumerarCaracteristicas(0, tipo.out(), indicador,
                                                               nombre.out(), texto.out());
    for (CORBA::Object_ptr out : {static_cast<CORBA::Object_ptr>(result.in()),
                                  static_cast<CORBA::Object_ptr>(tipo.in()),
                                  static_cast<CORBA::Object_ptr>(nombre.in()),
                                  static_cast<CORBA::Object_ptr>(texto.in())}) {
        ASSERT_NE(out, nullptr);
        EXPECT_TRUE(CORBA::is_nil(out));
    }
    EXPECT_FALSE(indicador);
}

// A 0 word from the kernel's server module is a nil reference, never a null
// pointer handed to the ORB.
TEST_F(ServantObject, ZeroWordResultsOfForwardedOperationsBecomeNil) {
    CORBA::Object_var reference = make_object(1);
    auto* servant = servant_of<CKovBizIObjetoNegocio>(reference.in());
    // Each of these operations returns a 0 word from the kernel.
    for (const char* call : {"KovKrnSCEsCasoDe", "KovKrnSCCreoEnElDeposito", "KovKrnSCCopiar",
                             "KovKrnSCIncrementarDecrementarCaracteristica"})
        rt.script.set_default(call, 0);
    IKovKrnTipo_var tipo = servant->EsCasoDe();
    IKovKrnDeposito_var deposito = servant->CreoEnElDeposito();
    IKovKrnObjeto_var copia = servant->Copiar(IKovKrnDeposito::_nil(), 1);
    IKovKrnObjeto_var incremento =
        servant->IncrementarDecrementarCaracteristica(IKovKrnCaracter::_nil(), false, true);
    for (CORBA::Object_ptr out :
         {static_cast<CORBA::Object_ptr>(tipo.in()), static_cast<CORBA::Object_ptr>(deposito.in()),
          static_cast<CORBA::Object_ptr>(copia.in()), static_cast<CORBA::Object_ptr>(incremento.in())}) {
        ASSERT_NE(out, nullptr);
        EXPECT_TRUE(CORBA::is_nil(out));
    }
}

TEST_F(ServantObject, CharacteristicWrittenThroughTheKernelReadsBack) {
    CORBA::Object_var reference = make_object(1);
    auto* servant = servant_of<CKovBizIObjetoNegocio>(reference.in());
    IKovKrnCaracter_var name = kernel_value<IKovKrnCaracter>(standin::kCaracter, "color");
    IKovKrnObjeto_var value = kernel_value<IKovKrnObjeto>(standin::kObjeto, "rojo");
    servant->EscribirCaracteristica(name.in(), value.in());
    IKovKrnObjeto_var back = servant->LeerCaracteristica(name.in());
    EXPECT_EQ(described(back.in()), "rojo");
    servant->SuprimirCaracteristica(name.in());
    IKovKrnObjeto_var gone = servant->LeerCaracteristica(name.in());
    EXPECT_EQ(described(gone.in()), "nil");
}

}  // namespace
