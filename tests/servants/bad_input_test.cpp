// Bad input and a broken runtime: runtime errors at every step end as code 13
// and the failure value, never as a crash or a C++ exception; unbound tables
// make a servant return its failure value without calling the runtime.
#include <functional>

#include "servant_fixture.h"

namespace {

using kov::protocol::Access;
using kov::protocol::FieldAccess;

// ---------------------------------------------------------------- runtime errors at every step

struct Step {
    // Used only as the test instance's name, through the lambda given to INSTANTIATE_TEST_SUITE_P.
    const char* name;
    // The runtime call to make fail. The test counts the log lines that begin with this name
    // followed by "(", so the name must match the logged call exactly.
    const char* raise_at;
    // With skip 1 the first call of that name passes and the second raises, so the test expects
    // two matching log lines.
    int skip;  // earlier calls of that name that pass
    // Runs the operation on the servant and renders its outcome as text. Operations with no result
    // return "-", so for them only the log checks can tell anything.
    std::function<std::string(CKovBizIObjetoNegocio*)> call;
    // The text the call must return once the error is raised: "nil" for a reference result, "0"
    // for a number.
    const char* failure;
};

// Renders a returned reference the way the fixture designates it, so results compare as text with
// the rows' failure values.
std::string text_of(CORBA::Object_ptr reference) { return ServantTest::designated(reference); }

// The narrowed reference is a new one that the caller owns; each caller keeps it in a _var so it
// is released.
IKovKrnCaracter_ptr some_text() {
    CORBA::Object_var reference = standin::new_kernel_value(standin::kCaracter, "t");
    return IKovKrnCaracter::_narrow(reference);
}

// SetterArgument and IgualOther skip one KovCrbObjetVersValeur call, so the error lands on the
// second conversion of the call rather than the first.
const Step kSteps[] = {
    {"GetterSelf", "KovCrbObjetVersValeur", 0,
     [](CKovBizIObjetoNegocio* s) {
         IKovKrnCaracter_var r = s->VersionNegocio();
         return text_of(r.in());
     },
     "nil"},
    {"GetterResultConversion", "KovCrbValeurVersObjet", 0,
     [](CKovBizIObjetoNegocio* s) {
         IKovKrnCaracter_var r = s->Comentario();
         return text_of(r.in());
     },
     "nil"},
    {"SetterArgument", "KovCrbObjetVersValeur", 1,
     [](CKovBizIObjetoNegocio* s) {
         IKovKrnCaracter_var v = some_text();
         s->Comentario(v.in());
         return std::string("-");
     },
     "-"},
    {"AfectarBinding", "KovCrbLierObjet", 0,
     [](CKovBizIObjetoNegocio* s) {
         // Even a nil argument must reach KovCrbLierObjet, since the test expects exactly one
         // logged call of it.
         s->Afectar(IKovBizIObjetoNegocio::_nil());
         return std::string("-");
     },
     "-"},
    {"IgualOther", "KovCrbObjetVersValeur", 1,
     [](CKovBizIObjetoNegocio* s) {
         IKovKrnBoleano_var r = s->Igual(IKovBizIObjetoNegocio::_nil());
         return text_of(r.in());
     },
     "nil"},
    {"DiferenteComparison", "KovBizClasse108+20", 0,
     [](CKovBizIObjetoNegocio* s) {
         IKovKrnBoleano_var r = s->Diferente(IKovBizIObjetoNegocio::_nil());
         return text_of(r.in());
     },
     "nil"},
    {"EnumerationGetter", "KovBizClasse108+140", 0,
     [](CKovBizIObjetoNegocio* s) { return std::to_string(s->Estado()); }, "0"},
};

class RuntimeErrorAtStep : public ServantTest, public ::testing::WithParamInterface<Step> {};

// One instance per row of kSteps.
TEST_P(RuntimeErrorAtStep, EndsWithCode13AndTheFailureValue) {
    CORBA::Object_var reference = make_object(1);
    auto* servant = servant_of<CKovBizIObjetoNegocio>(reference.in());
    // Armed only after the servant exists, so making the object cannot trip the rule. Clearing the
    // log afterwards leaves only the call's own runtime calls.
    rt.raise_at(GetParam().raise_at, GetParam().skip);
    rt.log.clear();
    std::string result;
    // If an exception escaped, result would stay empty and the failure check below would fail as
    // well.
    EXPECT_NO_THROW(result = GetParam().call(servant));
    // rfind at position 0 is a prefix test: it counts log lines starting with the raised name and
    // "(". With skip 0 exactly one is expected.
    int reached = 0;
    for (const std::string& line : calls())
        if (line.rfind(std::string(GetParam().raise_at) + "(", 0) == 0) ++reached;
    EXPECT_EQ(reached, GetParam().skip + 1);
    EXPECT_EQ(result, GetParam().failure);
    // Error 13 must be the very last runtime call, so nothing runs after the error is signalled.
    EXPECT_EQ(calls().back(), "KovCrbSignalerErreur(ctx1, 13)") << rt.log.text();
    // No trace end may be logged for a call ended by a runtime error.
    EXPECT_EQ(rt.log.matching("KovCrbTracerFin").size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Each, RuntimeErrorAtStep, ::testing::ValuesIn(kSteps),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- unbound tables

enum Need : unsigned {
    // One bit per table, so an operation's needs are an OR of bits and a single AND against a
    // binding's bit decides the expected outcome.
    kOms = 1,
    kKrn = 2,
    kCrb = 4,
    kCrbData = 8,
    kBiz = 16,
    kKrnSC = 32,
};

struct Binding {
    const char* name;
    // Address of the module's global table pointer. The test saves it, nulls it through this
    // pointer and restores it.
    void** global;
    Need need;
};
const Binding kBindings[] = {
    {"CorbaBridgeTable", &KovBizSCIntTrtKovCrb, kCrb},
    {"CorbaBridgeData", &KovBizSCIntDonKovCrb, kCrbData},
    {"KernelTable", &KovBizSCIntTrtKovKrn, kKrn},
    {"ObjectManagerTable", &KovBizSCIntTrtKovOms, kOms},
    {"BusinessTable", &KovBizSCIntTrtKovBiz, kBiz},
    {"KernelServerModuleTable", &KovBizSCIntTrtKovKrnSC, kKrnSC},
};

struct Operation {
    const char* name;
    unsigned needs;
    // The servant under test, and a second object's reference to destroy.
    std::function<std::string(ServantTest&, CKovBizIObjetoNegocio*, CORBA::Object_ptr)> call;
    const char* failure;
};

// The five tables the protocol accessors need; rows that also need the kernel server module's
// table add kKrnSC.
const unsigned kProtocol = kOms | kKrn | kCrb | kCrbData | kBiz;

// A row whose needs lack a binding's bit must still reach the runtime with that table unbound. For
// example, FieldGetter leaves out kBiz, so with BusinessTable null it still makes runtime calls.
const Operation kOperations[] = {
    {"ObjectGetter", kProtocol | kKrnSC,
     [](ServantTest&, CKovBizIObjetoNegocio* s, CORBA::Object_ptr) {
         IKovKrnCaracter_var r = s->VersionNegocio();
         return text_of(r.in());
     },
     "nil"},
    {"EnumerationSetter", kProtocol,
     [](ServantTest& t, CKovBizIObjetoNegocio* s, CORBA::Object_ptr) {
         s->Estado(9);
         // Reads back the stored bytes the setter writes. When the setter bails out, the first
         // byte is still 0, which is the failure text.
         return std::to_string(t.pair(1, 108, 136).bytes[0]);
     },
     "0"},
    {"Afectar", kProtocol,
     [](ServantTest&, CKovBizIObjetoNegocio* s, CORBA::Object_ptr) {
         s->Afectar(IKovBizIObjetoNegocio::_nil());
         return std::string("-");
     },
     "-"},
    {"Igual", kProtocol | kKrnSC,
     [](ServantTest&, CKovBizIObjetoNegocio* s, CORBA::Object_ptr) {
         IKovKrnBoleano_var r = s->Igual(IKovBizIObjetoNegocio::_nil());
         return text_of(r.in());
     },
     "nil"},
    {"FieldGetter", kOms | kKrn | kCrb | kCrbData,
     [](ServantTest&, CKovBizIObjetoNegocio* s, CORBA::Object_ptr) {
         return standin::format_double(kov::protocol::read_field<kov::protocol::Double>(
             s->ObjetInterface(), FieldAccess{u"TCantidad.Cantidad()", 0}));
     },
     "0"},
    {"ForwardedCopiar", kKrnSC,
     [](ServantTest&, CKovBizIObjetoNegocio* s, CORBA::Object_ptr) {
         // The forwarded operations and EsCasoDe need only kKrnSC, so every other unbound table
         // leaves them calling the runtime.
         IKovKrnObjeto_var r = s->Copiar(IKovKrnDeposito::_nil(), 1);
         return text_of(r.in());
     },
     "nil"},
    {"ForwardedCreadoPorElServidor", kKrnSC,
     [](ServantTest&, CKovBizIObjetoNegocio* s, CORBA::Object_ptr) { return std::to_string(s->CreadoPorElServidor()); },
     "0"},
    {"EsCasoDe", kKrnSC,
     [](ServantTest&, CKovBizIObjetoNegocio* s, CORBA::Object_ptr) {
         IKovKrnTipo_var r = s->EsCasoDe();
         return text_of(r.in());
     },
     "nil"},
    {"Factory", kOms | kKrn | kCrb,
     [](ServantTest& t, CKovBizIObjetoNegocio*, CORBA::Object_ptr) {
         KovVmValeur object;
         // Builds a runtime value designating a new business object and hands it to the module's
         // factory; the failure is a nil reference.
         standin::ObjectStore::designate(&object, t.rt.objects.create_business(1));
         CORBA::Object_var r = KovBizSCCreerIObjetoNegocio(&object);
         return text_of(r.in());
     },
     "nil"},
    {"Destructor", kOms | kKrn | kCrb,
     [](ServantTest&, CKovBizIObjetoNegocio*, CORBA::Object_ptr victim) {
         // Uses the second object made by the test, so the servant under test stays active while
         // this row runs.
         PortableServer::ObjectId_var id = standin::root_adapter()->reference_to_id(victim);
         standin::root_adapter()->deactivate_object(id.in());
         return std::string("-");
     },
     "-"},
};

class UnboundTable
    : public ServantTest,
      public ::testing::WithParamInterface<std::tuple<Binding, Operation>> {};

TEST_P(UnboundTable, OperationsThatNeedItReturnTheirFailureValueWithNoRuntimeCall) {
    const Binding& binding = std::get<0>(GetParam());
    const Operation& operation = std::get<1>(GetParam());
    CORBA::Object_var reference = make_object(1);
    auto* servant = servant_of<CKovBizIObjetoNegocio>(reference.in());
    CORBA::Object_var victim = make_object(1);  // #2, for the destructor row
    // EXPECT checks do not leave the test early, so the restore at the end is reached after a
    // failed check, and later tests find the global bound.
    void* const saved = *binding.global;
    *binding.global = nullptr;
    rt.log.clear();

    std::string result;
    EXPECT_NO_THROW(result = operation.call(*this, servant, victim.in()));
    // Needed: the servant must bail out before any runtime call. Not needed: the operation must
    // still reach the runtime, which shows that the table is checked only where it is used.
    if (operation.needs & binding.need) {
        EXPECT_TRUE(calls().empty()) << rt.log.text();
        EXPECT_EQ(result, operation.failure);
    } else {
        EXPECT_FALSE(calls().empty());
    }
    *binding.global = saved;
}

// Every binding crossed with every operation, 6 × 10 = 60 instances, each named binding_operation.
INSTANTIATE_TEST_SUITE_P(
    BindingByOperation, UnboundTable,
    ::testing::Combine(::testing::ValuesIn(kBindings), ::testing::ValuesIn(kOperations)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

// ---------------------------------------------------------------- after the module stopped

// What the ORB module's exit leaves: the CORBA bridge's table and data block
// and the kernel server module's table unbound. A servant still reached by a
// client returns its failure value with no runtime call, whatever its kind.
struct LateCall {
    const char* name;
    // Passed to make_object to choose which kind of object, and so which servant class, the row
    // runs on.
    int type_number;
    std::function<std::string(CORBA::Object_ptr)> call;
    const char* failure;
};

// Each row reaches a different kind of accessor, through a different object type, with the same
// three tables unbound.
const LateCall kLateCalls[] = {
    {"VariantGetterOfTheOwnGroup", 20,
     [](CORBA::Object_ptr self) {
         IKovBizIOfertaDescontada_var offer = IKovBizIOfertaDescontada::_narrow(self);
         IKovBizTCantidad_var r = offer->ClaseDelDescuento_ArregloDelDescuento_Descuento();
         return text_of(r.in());
     },
     "nil"},
    {"VariantDoubleGetter", 20,
     [](CORBA::Object_ptr self) {
         IKovBizIOfertaDescontada_var offer = IKovBizIOfertaDescontada::_narrow(self);
         return standin::format_double(offer->ClaseDelDescuento_DescuentoProporcional_Porciento());
     },
     "0"},
    {"InheritedVariantSetter", 16,
     [](CORBA::Object_ptr self) {
         IKovBizIContrato_var contract = IKovBizIContrato::_narrow(self);
         contract->ClaseDeLaTransaccion_Venta_ContactosClientes(IKovKrnIColeccion::_nil());
         return std::string("-");
     },
     "-"},
    {"DiscriminantSetter", 20,
     [](CORBA::Object_ptr self) {
         // reference_to_servant hands back the servant with one more reference; _remove_ref
         // returns it at once, while the adapter still holds its own.
         PortableServer::ServantBase* base = standin::root_adapter()->reference_to_servant(self);
         base->_remove_ref();
         dynamic_cast<CKovBizIOfertaDescontada*>(base)->ClaseDelDescuento(2);
         return std::string("-");
     },
     "-"},
    {"TruthGetter", 37,
     [](CORBA::Object_ptr self) {
         IKovBizIMoratoria_var moratorium = IKovBizIMoratoria::_narrow(self);
         // A failing truth getter must answer false.
         return std::string(moratorium->EsDiscutible() ? "true" : "false");
     },
     "false"},
    {"InheritedObjectGetter", 32,
     [](CORBA::Object_ptr self) {
         IKovBizIFactura_var invoice = IKovBizIFactura::_narrow(self);
         IKovBizIHorarioDebido_var r = invoice->HorarioDebido();
         return text_of(r.in());
     },
     "nil"},
    {"InheritedEnumerationGetter", 43,
     [](CORBA::Object_ptr self) {
         IKovBizICompaniaSocio_var partner = IKovBizICompaniaSocio::_narrow(self);
         return std::to_string(partner->ClaseDeLaCompania());
     },
     "0"},
    {"Igual", 27,
     [](CORBA::Object_ptr self) {
         IKovBizIPersonalSocio_var partner = IKovBizIPersonalSocio::_narrow(self);
         IKovKrnBoleano_var r = partner->Igual(partner.in());
         return text_of(r.in());
     },
     "nil"},
};

class AfterTheModuleStopped : public ServantTest, public ::testing::WithParamInterface<LateCall> {};

TEST_P(AfterTheModuleStopped, AServantReturnsItsFailureValueWithNoRuntimeCall) {
    CORBA::Object_var self = make_object(GetParam().type_number);
    // The three globals named above. The other tables stay bound, so a servant has to bail out on
    // one of these three.
    void** const unbound[] = {&KovBizSCIntTrtKovCrb, &KovBizSCIntDonKovCrb, &KovBizSCIntTrtKovKrnSC};
    void* saved[3];
    // The comma expression saves each pointer before clearing it; the loop at the end puts them
    // back in the same order.
    for (int i = 0; i < 3; ++i) saved[i] = *unbound[i], *unbound[i] = nullptr;
    rt.log.clear();
    std::string result;
    EXPECT_NO_THROW(result = GetParam().call(self.in()));
    EXPECT_EQ(result, GetParam().failure);
    EXPECT_TRUE(calls().empty()) << rt.log.text();
    for (int i = 0; i < 3; ++i) *unbound[i] = saved[i];
}

INSTANTIATE_TEST_SUITE_P(Each, AfterTheModuleStopped, ::testing::ValuesIn(kLateCalls),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
