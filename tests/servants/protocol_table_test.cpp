// The call protocol over IDL kind x path x tracing: each row runs one accessor
// and checks the whole sequence of runtime calls, the trace texts, the error
// code, the value returned or written, and that no error frame stays open.
//
// Rows, with the values of the business classes' tables:
//   object       IObjetoNegocio.VersionNegocio   table 108, get +100 / set +96, kernel type 2
//   enumeration  IObjetoNegocio.Estado           table 108, get +140 / set +136
//   long         IArticulo.Contingente_PorPedazo_Cantidad
//                                                table 164, get +100 / set +96, case 1
//                                                "PorPedazo", selector +160
//   double       IImpuestos.Tarifa               table 648, get +92 / set +88
//   boolean      the protocol's truth-value kind on the one-byte pair of Estado
// All but the last run through the generated servants. No core class has a
// truth-value attribute, so that row calls the protocol itself.
#include <cstring>
#include <functional>
#include <iterator>
#include <tuple>

#include "servant_fixture.h"

namespace {

using kov::protocol::Access;

enum class Path { Success, RuntimeError, RefusedConversion };

struct Row {
    const char* name;
    int type_number;  // class of the object #1 the servant stands for
    // Prepares the stored value; runs the accessor and returns what it gave
    // (a getter) or what the object holds afterwards (a setter).
    std::function<void(ServantTest&)> prepare;
    std::function<std::string(ServantTest&, CORBA::Object_ptr self)> run;
    Calls on_success;         // with tracing on
    std::string slot;         // the class-table call a runtime error is raised in
    std::string result;       // on success
    std::string failure;      // after code 13 (and code 1 for an object getter)
    bool converts_a_result;   // an object getter: the only kind whose result is converted
};

std::string text(CORBA::Object_ptr reference) { return ServantTest::designated(reference); }

// Object #1 is the business object, #2 the value stored or passed.
const Calls kObjectGetter = {
    "KovOmsContexteCourant()",
    R"~(KovCrbTracerDebut(ctx1, u"IObjetoNegocio.VersionNegocio()", null))~",
    "KovKrnEmpilerCadreErreur(ctx1)",
    "KovCrbObjetVersValeur(out, ref#1)",
    "KovBizClasse108+100(ctx1, out, #1)",
    "KovKrnSCKovType2_get()",
    "KovCrbValeurVersObjet(ctx1, out, #2, kernel type 2)",
    "KovKrnDepilerCadreErreur(ctx1)",
    "KovCrbTracerFin(ctx1, 0)",
};
const Calls kObjectSetter = {
    "KovOmsContexteCourant()",
    R"~(KovCrbTracerDebut(ctx1, u"IObjetoNegocio.VersionNegocio(%lx)", ref#2))~",
    "KovKrnEmpilerCadreErreur(ctx1)",
    "KovCrbObjetVersValeur(out, ref#1)",
    "KovCrbObjetVersValeur(out, ref#2)",
    "KovBizClasse108+96(ctx1, #1, #2)",
    "KovKrnDepilerCadreErreur(ctx1)",
    "KovCrbTracerFin(ctx1, 0)",
};
const Calls kEnumerationGetter = {
    "KovOmsContexteCourant()",
    R"~(KovCrbTracerDebut(ctx1, u"IObjetoNegocio.Estado()", null))~",
    "KovKrnEmpilerCadreErreur(ctx1)",
    "KovCrbObjetVersValeur(out, ref#1)",
    "KovBizClasse108+140(ctx1, #1)",
    "KovKrnDepilerCadreErreur(ctx1)",
    "KovCrbTracerFin(ctx1, 0)",
};
const Calls kEnumerationSetter = {
    "KovOmsContexteCourant()",
    R"~(KovCrbTracerDebut(ctx1, u"IObjetoNegocio.Estado(%x)", 0xc8))~",
    "KovKrnEmpilerCadreErreur(ctx1)",
    "KovCrbObjetVersValeur(out, ref#1)",
    "KovBizClasse108+136(ctx1, #1, 200)",
    "KovKrnDepilerCadreErreur(ctx1)",
    "KovCrbTracerFin(ctx1, 0)",
};
const Calls kBooleanGetter = {
    "KovOmsContexteCourant()",
    R"~(KovCrbTracerDebut(ctx1, u"IObjetoNegocio.Verdad()", null))~",
    "KovKrnEmpilerCadreErreur(ctx1)",
    "KovCrbObjetVersValeur(out, ref#1)",
    "KovBizClasse108+140(ctx1, #1)",
    "KovKrnDepilerCadreErreur(ctx1)",
    "KovCrbTracerFin(ctx1, 0)",
};
const Calls kBooleanSetter = {
    "KovOmsContexteCourant()",
    R"~(KovCrbTracerDebut(ctx1, u"IObjetoNegocio.Verdad(%x)", 0x1))~",
    "KovKrnEmpilerCadreErreur(ctx1)",
    "KovCrbObjetVersValeur(out, ref#1)",
    "KovBizClasse108+136(ctx1, #1, 1)",
    "KovKrnDepilerCadreErreur(ctx1)",
    "KovCrbTracerFin(ctx1, 0)",
};
const Calls kLongGetter = {
    "KovOmsContexteCourant()",
    R"~(KovCrbTracerDebut(ctx1, u"IArticulo.Cantidad()", null))~",
    "KovKrnEmpilerCadreErreur(ctx1)",
    "KovCrbObjetVersValeur(out, ref#1)",
    "KovKrnLireOctet(ctx1, #1, 33)",
    "KovBizClasse164+160(1)",
    R"~(KovKrnVerifierVariante(ctx1, 1, 1, u"PorPedazo"))~",
    "KovBizClasse164+100(ctx1, #1)",
    "KovKrnDepilerCadreErreur(ctx1)",
    "KovCrbTracerFin(ctx1, 0)",
};
const Calls kLongSetter = {
    "KovOmsContexteCourant()",
    R"~(KovCrbTracerDebut(ctx1, u"IArticulo.Cantidad(%ld)", -7))~",
    "KovKrnEmpilerCadreErreur(ctx1)",
    "KovCrbObjetVersValeur(out, ref#1)",
    "KovKrnLireOctet(ctx1, #1, 33)",
    "KovBizClasse164+160(1)",
    R"~(KovKrnVerifierVariante(ctx1, 1, 1, u"PorPedazo"))~",
    "KovBizClasse164+96(ctx1, #1, -7)",
    "KovKrnDepilerCadreErreur(ctx1)",
    "KovCrbTracerFin(ctx1, 0)",
};
const Calls kDoubleGetter = {
    "KovOmsContexteCourant()",
    R"~(KovCrbTracerDebut(ctx1, u"IImpuestos.Tarifa()", null))~",
    "KovKrnEmpilerCadreErreur(ctx1)",
    "KovCrbObjetVersValeur(out, ref#1)",
    "KovBizClasse648+92(ctx1, #1)",
    "KovKrnDepilerCadreErreur(ctx1)",
    "KovCrbTracerFin(ctx1, 0)",
};
const Calls kDoubleSetter = {
    "KovOmsContexteCourant()",
    R"~(KovCrbTracerDebut(ctx1, u"IImpuestos.Tarifa(%lf)", 12.5))~",
    "KovKrnEmpilerCadreErreur(ctx1)",
    "KovCrbObjetVersValeur(out, ref#1)",
    "KovBizClasse648+88(ctx1, #1, 12.5)",
    "KovKrnDepilerCadreErreur(ctx1)",
    "KovCrbTracerFin(ctx1, 0)",
};

CKovBizIObjetoNegocio* business_object(ServantTest& t, CORBA::Object_ptr self) {
    return t.servant_of<CKovBizIObjetoNegocio>(self);
}
CKovBizIArticulo* article(ServantTest& t, CORBA::Object_ptr self) {
    return t.servant_of<CKovBizIArticulo>(self);
}
CKovBizIImpuestos* taxes(ServantTest& t, CORBA::Object_ptr self) {
    return t.servant_of<CKovBizIImpuestos>(self);
}

void put_text_value(ServantTest&) {
    CORBA::Object_var text = standin::new_kernel_value(standin::kCaracter, "v1");  // #2
}

const Row kRows[] = {
    {"ObjectGetter", 1,
     [](ServantTest& t) {
         put_text_value(t);
         t.pair(1, 108, 96).object = 2;
     },
     [](ServantTest& t, CORBA::Object_ptr self) {
         IKovKrnCaracter_var result = business_object(t, self)->VersionNegocio();
         return text(result.in());
     },
     kObjectGetter, "KovBizClasse108+100", "ref#2", "nil", true},
    {"ObjectSetter", 1, put_text_value,
     [](ServantTest& t, CORBA::Object_ptr self) {
         CORBA::Object_var value = standin::kernel_reference(2, standin::kCaracter);
         IKovKrnCaracter_var typed = IKovKrnCaracter::_narrow(value);
         business_object(t, self)->VersionNegocio(typed.in());
         return standin::ObjectStore::describe_number(t.pair(1, 108, 96).object);
     },
     kObjectSetter, "KovBizClasse108+96", "#2", "nil", false},
    {"EnumerationGetter", 1, [](ServantTest& t) { t.pair(1, 108, 136).bytes[0] = 200; },
     [](ServantTest& t, CORBA::Object_ptr self) {
         return std::to_string(business_object(t, self)->Estado());
     },
     kEnumerationGetter, "KovBizClasse108+140", "200", "0", false},
    {"EnumerationSetter", 1, [](ServantTest&) {},
     [](ServantTest& t, CORBA::Object_ptr self) {
         business_object(t, self)->Estado(200);
         return std::to_string(t.pair(1, 108, 136).bytes[0]);
     },
     kEnumerationSetter, "KovBizClasse108+136", "200", "0", false},
    {"BooleanGetter", 1, [](ServantTest& t) { t.pair(1, 108, 136).bytes[0] = 1; },
     [](ServantTest&, CORBA::Object_ptr self) {
         const bool value = kov::protocol::read<kov::protocol::Boolean>(
             self, Access{u"IObjetoNegocio.Verdad()", 108, 140});
         return std::string(value ? "true" : "false");
     },
     kBooleanGetter, "KovBizClasse108+140", "true", "false", false},
    {"BooleanSetter", 1, [](ServantTest&) {},
     [](ServantTest& t, CORBA::Object_ptr self) {
         kov::protocol::write<kov::protocol::Boolean>(
             self, Access{u"IObjetoNegocio.Verdad(%x)", 108, 136}, true);
         return std::to_string(t.pair(1, 108, 136).bytes[0]);
     },
     kBooleanSetter, "KovBizClasse108+136", "1", "0", false},
    {"LongGetter", 8,
     [](ServantTest& t) {
         t.object(1).data[33] = 1;  // in case 1
         const int32_t minus_seven = -7;
         std::memcpy(t.pair(1, 164, 96).bytes, &minus_seven, 4);
     },
     [](ServantTest& t, CORBA::Object_ptr self) {
         return std::to_string(article(t, self)->Contingente_PorPedazo_Cantidad());
     },
     kLongGetter, "KovBizClasse164+100", "-7", "0", false},
    {"LongSetter", 8, [](ServantTest& t) { t.object(1).data[33] = 1; },
     [](ServantTest& t, CORBA::Object_ptr self) {
         article(t, self)->Contingente_PorPedazo_Cantidad(-7);
         int32_t stored;
         std::memcpy(&stored, t.pair(1, 164, 96).bytes, 4);
         return std::to_string(stored);
     },
     kLongSetter, "KovBizClasse164+96", "-7", "0", false},
    {"DoubleGetter", 44,
     [](ServantTest& t) {
         const double rate = 12.5;
         std::memcpy(t.pair(1, 648, 88).bytes, &rate, 8);
     },
     [](ServantTest& t, CORBA::Object_ptr self) {
         return standin::format_double(taxes(t, self)->Tarifa());
     },
     kDoubleGetter, "KovBizClasse648+92", "12.5", "0", false},
    {"DoubleSetter", 44, [](ServantTest&) {},
     [](ServantTest& t, CORBA::Object_ptr self) {
         taxes(t, self)->Tarifa(12.5);
         double stored;
         std::memcpy(&stored, t.pair(1, 648, 88).bytes, 8);
         return standin::format_double(stored);
     },
     kDoubleSetter, "KovBizClasse648+88", "12.5", "0", false},
};

// The sequence a path gives, from the success sequence: a runtime error
// raised in the class-table call ends the call there with code 13 and nothing
// else; a refused result conversion writes exit 1, closes the frame and
// reports code 1. Accessors with no result to convert never ask for one.
Calls expected_calls(const Row& row, Path path) {
    if (path == Path::Success || (path == Path::RefusedConversion && !row.converts_a_result))
        return row.on_success;
    Calls calls;
    for (const std::string& line : row.on_success) {
        calls.push_back(line);
        if (path == Path::RuntimeError && line.rfind(row.slot + "(", 0) == 0) break;
        if (path == Path::RefusedConversion && line.rfind("KovCrbValeurVersObjet(", 0) == 0) break;
    }
    if (path == Path::RuntimeError) {
        calls.push_back("runtime error");
        calls.push_back("KovCrbSignalerErreur(ctx1, 13)");
    } else {
        calls.push_back("KovCrbTracerFin(ctx1, 1)");
        calls.push_back("KovKrnDepilerCadreErreur(ctx1)");
        calls.push_back("KovCrbSignalerErreur(ctx1, 1)");
    }
    return calls;
}

class ProtocolTable : public ServantTest,
                      public ::testing::WithParamInterface<std::tuple<int, Path, bool>> {};

TEST_P(ProtocolTable, RunsTheExactSequence) {
    const Row& row = kRows[std::get<0>(GetParam())];
    const Path path = std::get<1>(GetParam());
    const bool tracing = std::get<2>(GetParam());

    CORBA::Object_var self = make_object(row.type_number);
    row.prepare(*this);
    rt.set_tracing(tracing);
    if (path == Path::RuntimeError) rt.raise_at(row.slot);
    if (path == Path::RefusedConversion) rt.script.queue("KovCrbValeurVersObjet", 0x10000);
    rt.log.clear();

    std::string outcome;
    EXPECT_NO_THROW(outcome = row.run(*this, self.in()));

    const Calls expected = tracing ? expected_calls(row, path) : without_trace(expected_calls(row, path));
    EXPECT_EQ(calls(), expected);
    EXPECT_EQ(outcome, path == Path::Success ||
                               (path == Path::RefusedConversion && !row.converts_a_result)
                           ? row.result
                           : row.failure);
    EXPECT_EQ(rt.frame_depth(ctx), 0u);
}

std::string row_name(const ::testing::TestParamInfo<ProtocolTable::ParamType>& info) {
    static const char* const paths[] = {"Success", "RuntimeError", "RefusedConversion"};
    return std::string(kRows[std::get<0>(info.param)].name) + "_" +
           paths[static_cast<int>(std::get<1>(info.param))] +
           (std::get<2>(info.param) ? "_TracingOn" : "_TracingOff");
}

INSTANTIATE_TEST_SUITE_P(KindPathTracing, ProtocolTable,
                         ::testing::Combine(::testing::Range(0, static_cast<int>(std::size(kRows))),
                                            ::testing::Values(Path::Success, Path::RuntimeError,
                                                              Path::RefusedConversion),
                                            ::testing::Bool()),
                         row_name);

}  // namespace
