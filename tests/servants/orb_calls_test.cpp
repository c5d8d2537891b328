// The servants' calls made through a real ORB: built twice, once with the
// serving process being this one, once with a server in another process
// reached over IIOP on the loopback address. The serving process's call log
// is read through its stand-in control; task context names are left out of
// the comparison, since the ORB's threads get contexts of their own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "KovBiz.hh"
#include "orb_session.h"

namespace {

using Calls = std::vector<std::string>;

class OrbCalls : public ::testing::Test {
protected:
    StandInControl_var control;
    IKovBizIObjetoNegocio_var object;  // runtime object #1

    // The order matters: the ORB first, then the session, then object #1. Tracing is switched on
    // and the log cleared last, so each test starts with an empty log that excludes the object's
    // creation.
    void SetUp() override {
        session_orb();
        control = open_session();
        // Stops the test before any call is made on a nil control.
        ASSERT_FALSE(CORBA::is_nil(control));
        object = business_object<IKovBizIObjetoNegocio>(1);
        control->SetTracing(true);
        control->ClearLog();
    }
    void TearDown() override { close_session(control.in()); }

    // The serving process's calls since the last ClearLog, named contexts
    // replaced by "ctx".
    Calls log() {
        CORBA::String_var text = control->Log();
        // The regex maps each numbered context to "ctx": "KovBizClasse108+96(ctx3, #1, #2)"
        // becomes "KovBizClasse108+96(ctx, #1, #2)". Each line is one call.
        std::istringstream lines(std::regex_replace(text.in(), std::regex("ctx[0-9]+"), "ctx"));
        Calls calls;
        for (std::string line; std::getline(lines, line);) calls.push_back(line);
        return calls;
    }
    Calls matching(const std::string& prefix) {
        Calls kept;
        for (const std::string& line : log())
            if (line.rfind(prefix, 0) == 0) kept.push_back(line);
        return kept;
    }

    // A new runtime object of class N served by the module, typed.
    template <class Interface>
    typename Interface::_ptr_type business_object(short type_number) {
        CORBA::Object_var reference = control->NewBusinessObject(type_number);
        return Interface::_narrow(reference);
    }

    template <class Interface>
    typename Interface::_ptr_type kernel_value(short kernel_type, const char* text) {
        IKovKrnObjeto_var value = control->NewKernelValue(kernel_type, text);
        return Interface::_narrow(value);
    }

    static std::string described(CORBA::Object_ptr reference) {
        // A null pointer is kept apart from a nil reference, so a test can tell a missing out
        // value from a nil one.
        if (reference == nullptr) return "null pointer";
        if (CORBA::is_nil(reference)) return "nil";
        IKovKrnObjeto_var value = IKovKrnObjeto::_narrow(reference);
        CORBA::String_var text = value->Descripcion();
        return text.in();
    }
};

TEST_F(OrbCalls, ObjectAttributeSetThenReadBack) {
    IKovKrnCaracter_var version = kernel_value<IKovKrnCaracter>(2, "v1");  // #2
    object->VersionNegocio(version.in());
    IKovKrnCaracter_var back = object->VersionNegocio();
    EXPECT_EQ(described(back.in()), "v1");
    EXPECT_EQ(matching("KovBizClasse"),
              (Calls{"KovBizClasse108+96(ctx, #1, #2)", "KovBizClasse108+100(ctx, out, #1)"}));
    EXPECT_EQ(matching("KovCrbTracerDebut"),
              (Calls{R"~(KovCrbTracerDebut(ctx, u"IObjetoNegocio.VersionNegocio(%lx)", ref#2))~",
                     R"~(KovCrbTracerDebut(ctx, u"IObjetoNegocio.VersionNegocio()", null))~"}));
}

TEST_F(OrbCalls, NilArgumentIsPassedOnAndNilResultComesBackNil) {
    object->Comentario(IKovKrnCaracter::_nil());
    IKovKrnCaracter_var back = object->Comentario();
    // The nil must come back as an object reference, not as a null pointer.
    ASSERT_NE(back.in(), nullptr);
    EXPECT_TRUE(CORBA::is_nil(back.in()));
    EXPECT_EQ(matching("KovBizClasse108+152"), Calls{"KovBizClasse108+152(ctx, #1, nil)"});
    EXPECT_TRUE(matching("KovCrbSignalerErreur").empty());
}

TEST_F(OrbCalls, EnumerationSetterKeepsTheLowByte) {
    object->Estado(0x1234);
    // 0x1234 keeps its low byte 0x34, which is 52 as logged and 0x34 as read back.
    EXPECT_EQ(object->Estado(), 0x34);
    EXPECT_EQ(matching("KovBizClasse108+136"), Calls{"KovBizClasse108+136(ctx, #1, 52)"});
}

TEST_F(OrbCalls, RuntimeErrorGivesTheFailureValueAndCode13) {
    object->Estado(7);
    // Makes the next call at getter slot 140 raise, so the getter returns 0. It ends with code 13
    // and logs no TracerFin.
    control->RaiseAt("KovBizClasse108+140", 0);
    control->ClearLog();
    EXPECT_EQ(object->Estado(), 0);
    EXPECT_EQ(log().back(), "KovCrbSignalerErreur(ctx, 13)");
    EXPECT_TRUE(matching("KovCrbTracerFin").empty());
}

TEST_F(OrbCalls, RefusedConversionGivesNilAndCode1) {
    IKovKrnCaracter_var version = kernel_value<IKovKrnCaracter>(2, "v1");
    object->VersionNegocio(version.in());
    // Queues result 0 for the next conversion. The getter then gives nil, and its last three calls
    // carry code 1.
    control->Script("KovCrbValeurVersObjet", 0);
    control->ClearLog();
    IKovKrnCaracter_var back = object->VersionNegocio();
    ASSERT_NE(back.in(), nullptr);
    EXPECT_TRUE(CORBA::is_nil(back.in()));
    const Calls calls = log();
    EXPECT_EQ(Calls(calls.end() - 3, calls.end()),
              (Calls{"KovCrbTracerFin(ctx, 1)", "KovKrnDepilerCadreErreur(ctx)",
                     "KovCrbSignalerErreur(ctx, 1)"}));
}

TEST_F(OrbCalls, DoublesCrossUnchanged) {
    IKovBizIImpuestos_var taxes = business_object<IKovBizIImpuestos>(44);
    for (double value : {-0.5, std::numeric_limits<double>::infinity(),
                         -std::numeric_limits<double>::infinity(),
                         std::numeric_limits<double>::quiet_NaN(), 12.5}) {
        taxes->Tarifa(value);
        const double back = taxes->Tarifa();
        // memcmp compares bit patterns, so NaN, which never equals itself under ==, and the sign
        // of each infinity are checked exactly.
        EXPECT_EQ(std::memcmp(&back, &value, sizeof value), 0) << value;
    }
    EXPECT_EQ(matching("KovCrbTracerDebut(ctx, u\"IImpuestos.Tarifa(%lf)\"").front(),
              R"~(KovCrbTracerDebut(ctx, u"IImpuestos.Tarifa(%lf)", -0.5))~");
}

TEST_F(OrbCalls, LongOfAVariantInAndOutOfItsCase) {
    IKovBizIArticulo_var article = business_object<IKovBizIArticulo>(8);  // #2
    // Object #2 is put in case 1, so the variant's accessors are served.
    control->SetDiscriminant(2, 1);                                        // case 1
    article->Contingente_PorPedazo_Cantidad(-7);
    EXPECT_EQ(article->Contingente_PorPedazo_Cantidad(), -7);
    control->SetDiscriminant(2, 4);
    control->ClearLog();
    EXPECT_EQ(article->Contingente_PorPedazo_Cantidad(), 0);  // out of its case
    // Out of its case, getter slot 100 of table 164 is never called.
    EXPECT_TRUE(matching("KovBizClasse164+100").empty());
    EXPECT_EQ(log().back(), "KovCrbSignalerErreur(ctx, 13)");
}

TEST_F(OrbCalls, TheAmountsFieldsCrossUnchanged) {
    IKovBizTCantidad_var amount = business_object<IKovBizTCantidad>(45);
    amount->Modernidad(300);
    // 300 keeps its low byte, 44.
    EXPECT_EQ(amount->Modernidad(), 44);
    const double quiet_nan_with_payload = [] {
        // A quiet NaN carrying payload bits, to check that the payload also crosses unchanged.
        const uint64_t bits = 0x7FF8000000000123ull;
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }();
    for (double value : {-0.5, std::numeric_limits<double>::infinity(),
                         -std::numeric_limits<double>::infinity(), quiet_nan_with_payload}) {
        amount->Cantidad(value);
        const double back = amount->Cantidad();
        EXPECT_EQ(std::memcmp(&back, &value, sizeof value), 0) << value;
    }
}

TEST_F(OrbCalls, OutParametersOfEnumerarCaracteristicas) {
    IKovKrnTipo_var tipo;
    CORBA::Boolean indicador = false;
    IKovKrnCaracter_var nombre, texto;
    IKovKrnCaracter_var next =
        object->EnumerarCaracteristicas(3, tipo.out(), indicador, nombre.out(), texto.out());
    EXPECT_EQ(described(next.in()), "siguiente 3");
    EXPECT_EQ(described(tipo.in()), "tipo 3");
    EXPECT_TRUE(indicador);
    EXPECT_EQ(described(nombre.in()), "nombre 3");
    EXPECT_EQ(described(texto.in()), "texto 3");
    // The log holds only the kernel routine's call, with self ref#1 and the index 3.
    EXPECT_EQ(log(), Calls{"KovKrnSCEnumerarCaracteristicas(ref#1, 3)"});
}

TEST_F(OrbCalls, OutParametersStayNilWhenTheKernelWritesNone) {
    control->Script("KovKrnSCEnumerarCaracteristicas.writes", 0);
    control->Script("KovKrnSCEnumerarCaracteristicas", 0);
    IKovKrnTipo_var tipo;
    CORBA::Boolean indicador = true;
    IKovKrnCaracter_var nombre, texto;
    IKovKrnCaracter_var next =
        object->EnumerarCaracteristicas(0, tipo.out(), indicador, nombre.out(), texto.out());
    EXPECT_EQ(described(next.in()), "nil");
    EXPECT_EQ(described(tipo.in()), "nil");
    // indicador started true and comes back false.
    EXPECT_FALSE(indicador);
    EXPECT_EQ(described(nombre.in()), "nil");
    EXPECT_EQ(described(texto.in()), "nil");
}

TEST_F(OrbCalls, CopiarPassesTheLowByte) {
    IKovKrnDeposito_var store = kernel_value<IKovKrnDeposito>(14, "almacen");  // #2
    control->ClearLog();
    // 258 is 0x102, whose low byte 2 is what the kernel routine receives.
    IKovKrnObjeto_var copy = object->Copiar(store.in(), 258);
    EXPECT_EQ(described(copy.in()), "copia de ref#1");
    EXPECT_EQ(log(), Calls{"KovKrnSCCopiar(ref#1, ref#2, 2)"});
}

TEST_F(OrbCalls, OperatorsAndEsCasoDe) {
    IKovKrnBoleano_var same = object->Igual(object.in());
    EXPECT_EQ(described(same.in()), "true");
    IKovKrnBoleano_var different = object->Diferente(object.in());
    EXPECT_EQ(described(different.in()), "false");
    object->Afectar(IKovBizIObjetoNegocio::_nil());
    EXPECT_EQ(matching("KovBizClasse108+12"), Calls{"KovBizClasse108+12(ctx, #1, nil)"});
    // Afectar with nil reaches slot 12 with nil, and then relinks ref#1 to runtime object #1.
    EXPECT_EQ(matching("KovCrbLierObjet"), Calls{"KovCrbLierObjet(ref#1, #1)"});
    IKovKrnTipo_var type = object->EsCasoDe();
    EXPECT_EQ(described(type.in()), "type 1");
}

TEST_F(OrbCalls, ObjetKovIsStableAndUntraced) {
    const CORBA::ULongLong first = object->ObjetKov();
    EXPECT_NE(first, 0u);
    EXPECT_EQ(object->ObjetKov(), first);
    // ObjetKov logs no call at all, traced or not.
    EXPECT_TRUE(log().empty());
}

}  // namespace
