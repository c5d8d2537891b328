// Edge cases of the call protocol: variant attributes out of their case,
// enumeration narrowing, truth bytes, doubles' bits, inherited attributes,
// the operators, the task context, object results of the module's types.
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>

#include "servant_fixture.h"

namespace {

using kov::protocol::Access;
using kov::protocol::VariantCase;
using kov::protocol::read;
using kov::protocol::write;

using ProtocolEdge = ServantTest;

// The article's group Contingente: selector +160 of the table at 164.
const VariantCase kPorPedazo{164, 160, 1, u"PorPedazo"};

// The selector byte picks case 2, but Dimension belongs to case 3 ("PorPeso"), so the case check
// fails before any class-table slot is called and the getter gives back 0.0.
TEST_F(ProtocolEdge, VariantGetterOutOfItsCaseEndsWithCode13AndNoSlotCall) {
    CORBA::Object_var self = make_object(8);
    // Offset 33 is the byte that KovKrnLireOctet reads. It is handed to the selector at table 164
    // +160, and the selector's answer is what the case check compares.
    object(1).data[33] = 2;  // the selector answers 2
    rt.log.clear();
    const double value = servant_of<CKovBizIArticulo>(self)->Contingente_PorPeso_Dimension();
    EXPECT_EQ(value, 0.0);
    // The sequence stops at the failed check. There is no KovKrnDepilerCadreErreur and no
    // KovCrbTracerFin; after the runtime error only code 13 is reported.
    EXPECT_EQ(calls(), (Calls{
                           "KovOmsContexteCourant()",
                           R"~(KovCrbTracerDebut(ctx1, u"IArticulo.Dimension()", null))~",
                           "KovKrnEmpilerCadreErreur(ctx1)",
                           "KovCrbObjetVersValeur(out, ref#1)",
                           "KovKrnLireOctet(ctx1, #1, 33)",
                           "KovBizClasse164+160(2)",
                           R"~(KovKrnVerifierVariante(ctx1, 2, 3, u"PorPeso"))~",
                           "runtime error",
                           "KovCrbSignalerErreur(ctx1, 13)",
                       }));
}

// The check fails before arguments are handled, so the argument object #2 is never passed to
// KovCrbObjetVersValeur. Only ref#1, the servant's own object, is converted.
TEST_F(ProtocolEdge, VariantSetterOutOfItsCaseNeverConvertsItsArgument) {
    CORBA::Object_var self = make_object(8);
    IKovKrnCaracter_var argument = kernel_value<IKovKrnCaracter>(standin::kCaracter, "x");  // #2
    // 4 is neither case 1, which Texto needs, nor any case the selector maps to 1.
    object(1).data[33] = 4;
    rt.log.clear();
    // An object attribute of case 1, a row written for this test: no core
    // class has a variant attribute of an object type.
    write<kov::protocol::Object<IKovKrnCaracter>>(
        self.in(), Access{u"IArticulo.Texto(%lx)", 164, 88, {}, kPorPedazo}, argument.in());
    EXPECT_EQ(calls(), (Calls{
                           "KovOmsContexteCourant()",
                           R"~(KovCrbTracerDebut(ctx1, u"IArticulo.Texto(%lx)", ref#2))~",
                           "KovKrnEmpilerCadreErreur(ctx1)",
                           "KovCrbObjetVersValeur(out, ref#1)",
                           "KovKrnLireOctet(ctx1, #1, 33)",
                           "KovBizClasse164+160(4)",
                           R"~(KovKrnVerifierVariante(ctx1, 4, 1, u"PorPedazo"))~",
                           "runtime error",
                           "KovCrbSignalerErreur(ctx1, 13)",
                       }));
    // The pair of slot 164+88 still holds 0, so the setter slot was never reached.
    EXPECT_EQ(pair(1, 164, 88).object, 0u);
}

// The raw byte is 200, but the queued selector answer decides the case.
TEST_F(ProtocolEdge, SelectorAnswerDecidesTheCaseNotTheByte) {
    CORBA::Object_var self = make_object(8);
    object(1).data[33] = 200;
    // 0x10003 keeps 3 in its low 16 bits, which matches case 3 ("PorPeso"), so the check passes
    // even though the byte says otherwise.
    rt.script.queue("KovBizClasse164+160", 0x10003);  // 16-bit answer 3
    rt.log.clear();
    // 261 is 0x105, so the slot receives the low byte 5, as the next expectation shows.
    servant_of<CKovBizIArticulo>(self)->Contingente_PorPeso_Unidad(261);
    EXPECT_EQ(rt.log.matching("KovKrnVerifierVariante"),
              Calls{R"~(KovKrnVerifierVariante(ctx1, 3, 3, u"PorPeso"))~"});
    EXPECT_EQ(rt.log.matching("KovBizClasse164+136"), Calls{"KovBizClasse164+136(ctx1, #1, 5)"});
}

// The discriminant setter reads no selector byte, calls no selector and checks no case. It hands
// the low byte to slot 164+152 directly.
TEST_F(ProtocolEdge, DiscriminantSetterWritesTheLowByteWithNoCaseCheck) {
    CORBA::Object_var self = make_object(8);
    object(1).data[33] = 1;
    rt.log.clear();
    // 258 is 0x102: the trace shows the whole 0x102 and the slot gets 2.
    servant_of<CKovBizIArticulo>(self)->Contingente(258);
    EXPECT_EQ(calls(), (Calls{
                           "KovOmsContexteCourant()",
                           R"~(KovCrbTracerDebut(ctx1, u"IArticulo.Contingente(%x)", 0x102))~",
                           "KovKrnEmpilerCadreErreur(ctx1)",
                           "KovCrbObjetVersValeur(out, ref#1)",
                           "KovBizClasse164+152(ctx1, #1, 2)",
                           "KovKrnDepilerCadreErreur(ctx1)",
                           "KovCrbTracerFin(ctx1, 0)",
                       }));
    EXPECT_EQ(object(1).data[33], 2);
}

// Estado(0x1234) traces the full value 0x1234, but slot 108+136 receives only the low byte 0x34,
// which is 52.
TEST_F(ProtocolEdge, EnumerationSetterPassesTheLowByteAndTracesTheWholeValue) {
    CORBA::Object_var reference = make_object(1);
    rt.log.clear();
    servant_of<CKovBizIObjetoNegocio>(reference)->Estado(0x1234);
    EXPECT_EQ(rt.log.matching("KovCrbTracerDebut"),
              Calls{R"~(KovCrbTracerDebut(ctx1, u"IObjetoNegocio.Estado(%x)", 0x1234))~"});
    EXPECT_EQ(rt.log.matching("KovBizClasse"), Calls{"KovBizClasse108+136(ctx1, #1, 52)"});
    // The pair of 108+136 holds what the setter slot stored, here 0x34.
    EXPECT_EQ(pair(1, 108, 136).bytes[0], 0x34);
}

// From the queued answer 0xABCDEFFF only the low byte 0xFF is kept. It is widened to 255 without
// sign extension.
TEST_F(ProtocolEdge, EnumerationGetterWidensTheLowByteOnly) {
    CORBA::Object_var reference = make_object(1);
    rt.script.queue("KovBizClasse108+140", 0xABCDEFFFu);
    EXPECT_EQ(servant_of<CKovBizIObjetoNegocio>(reference)->Estado(), 255);
}

// No core class has a truth-value attribute: the protocol's truth-value kind
// reads the one-byte pair of Estado.
TEST_F(ProtocolEdge, TruthByteIsTheLowByteAndAnyNonZeroByteIsTrue) {
    // The access names Verdad, but it reads the getter slot 140 of table 108, the one-byte pair
    // Estado uses.
    CORBA::Object_var self = make_object(1);
    const Access getter{u"IObjetoNegocio.Verdad()", 108, 140};
    // 0xFF00 has a low byte of 0, so the result is false even though higher bits are set.
    rt.script.queue("KovBizClasse108+140", 0xFF00u);
    EXPECT_FALSE(read<kov::protocol::Boolean>(self.in(), getter));
    // A low byte of 2 counts as true: any non-zero byte does, not just 1.
    rt.script.queue("KovBizClasse108+140", 0x2u);
    EXPECT_TRUE(read<kov::protocol::Boolean>(self.in(), getter));
}

// Each value goes through setter slot 648+88 and comes back through getter slot 648+92.
TEST_F(ProtocolEdge, DoublesTravelBitForBitBothWays) {
    CORBA::Object_var self = make_object(44);
    auto* servant = servant_of<CKovBizIImpuestos>(self);
    // NaN and -0.0 are included because == cannot check them: NaN never equals itself, and -0.0
    // compares equal to 0.0. Comparing bytes exposes any lost sign or changed payload.
    for (double value : {-0.5, 12.5, std::numeric_limits<double>::infinity(),
                         -std::numeric_limits<double>::infinity(),
                         std::numeric_limits<double>::quiet_NaN(), -0.0}) {
        servant->Tarifa(value);
        // The stored pair must hold exactly the 8 bytes of the argument.
        EXPECT_EQ(std::memcmp(pair(1, 648, 88).bytes, &value, 8), 0) << value;
        const double back = servant->Tarifa();
        EXPECT_EQ(std::memcmp(&back, &value, 8), 0) << value;
    }
}

// IUso (type 7) inherits Estado. The trace text uses the servant's own name "IUso.Estado", while
// the slot called is in table 108, where the attribute is declared.
TEST_F(ProtocolEdge, InheritedAttributeUsesTheDeclaringTableAndTheServantsOwnName) {
    CORBA::Object_var reference = make_object(7);
    rt.log.clear();
    servant_of<CKovBizIUso>(reference)->Estado(3);
    EXPECT_EQ(rt.log.matching("KovCrbTracerDebut"),
              Calls{R"~(KovCrbTracerDebut(ctx1, u"IUso.Estado(%x)", 0x3))~"});
    EXPECT_EQ(rt.log.matching("KovBizClasse"), Calls{"KovBizClasse108+136(ctx1, #1, 3)"});
}

// Afectar converts both references and assigns through IUso's own table (152+12, not 108+12). It
// then calls KovCrbLierObjet(ref#1, #1), binding the servant's reference to its object again.
TEST_F(ProtocolEdge, AfectarAssignsThroughTheOwnTableThenBindsSelfAgain) {
    CORBA::Object_var first = make_object(7);
    CORBA::Object_var second = make_object(7);  // #2
    IKovBizIUso_var other = IKovBizIUso::_narrow(second);
    rt.log.clear();
    // The trace text for assignment is "-> IUso.=(%lx)" with the argument reference.
    servant_of<CKovBizIUso>(first)->Afectar(other.in());
    EXPECT_EQ(calls(), (Calls{
                           "KovOmsContexteCourant()",
                           R"~(KovCrbTracerDebut(ctx1, u"-> IUso.=(%lx)", ref#2))~",
                           "KovKrnEmpilerCadreErreur(ctx1)",
                           "KovCrbObjetVersValeur(out, ref#1)",
                           "KovCrbObjetVersValeur(out, ref#2)",
                           "KovBizClasse152+12(ctx1, #1, #2)",
                           "KovCrbLierObjet(ref#1, #1)",
                           "KovKrnDepilerCadreErreur(ctx1)",
                           "KovCrbTracerFin(ctx1, 0)",
                       }));
}

// If the assignment slot 108+12 raises, the call ends with code 13 before the rebinding step, so
// KovCrbLierObjet never appears.
TEST_F(ProtocolEdge, AfectarUnwoundLeavesTheBindingAlone) {
    CORBA::Object_var first = make_object(1);
    CORBA::Object_var second = make_object(1);
    IKovBizIObjetoNegocio_var other = IKovBizIObjetoNegocio::_narrow(second);
    rt.raise_at("KovBizClasse108+12");
    rt.log.clear();
    servant_of<CKovBizIObjetoNegocio>(first)->Afectar(other.in());
    EXPECT_FALSE(rt.log.contains("KovCrbLierObjet"));
    EXPECT_EQ(rt.log.lines().back(), "KovCrbSignalerErreur(ctx1, 13)");
}

// Igual and Diferente call slots 108+16 and 108+20 with an out value. The result is converted to
// an object of kernel type 24, which becomes #3 on the first call.
TEST_F(ProtocolEdge, IgualAndDiferenteCompareThroughTheOwnTableAndReturnATruthObject) {
    CORBA::Object_var first = make_object(1);
    CORBA::Object_var second = make_object(1);  // #2
    IKovBizIObjetoNegocio_var other = IKovBizIObjetoNegocio::_narrow(second);
    auto* servant = servant_of<CKovBizIObjetoNegocio>(first);
    rt.log.clear();
    // The trace texts use "==" and "!=" rather than the method names.
    IKovKrnBoleano_var equal = servant->Igual(other.in());
    EXPECT_EQ(calls(), (Calls{
                           "KovOmsContexteCourant()",
                           R"~(KovCrbTracerDebut(ctx1, u"-> IObjetoNegocio.==(%lx)", ref#2))~",
                           "KovKrnEmpilerCadreErreur(ctx1)",
                           "KovCrbObjetVersValeur(out, ref#1)",
                           "KovCrbObjetVersValeur(out, ref#2)",
                           "KovBizClasse108+16(ctx1, out, #1, #2)",
                           "KovKrnSCKovType24_get()",
                           "KovCrbValeurVersObjet(ctx1, out, #3, kernel type 24)",
                           "KovKrnDepilerCadreErreur(ctx1)",
                           "KovCrbTracerFin(ctx1, 0)",
                       }));
    CORBA::String_var equal_text = equal->Descripcion();
    EXPECT_STREQ(equal_text.in(), "false");

    rt.log.clear();
    IKovKrnBoleano_var different = servant->Diferente(other.in());
    EXPECT_EQ(rt.log.matching("KovBizClasse"), Calls{"KovBizClasse108+20(ctx1, out, #1, #2)"});
    EXPECT_EQ(rt.log.matching("KovCrbTracerDebut"),
              Calls{R"~(KovCrbTracerDebut(ctx1, u"-> IObjetoNegocio.!=(%lx)", ref#2))~"});
    CORBA::String_var different_text = different->Descripcion();
    EXPECT_STREQ(different_text.in(), "true");
}

// A queued 0 makes KovCrbValeurVersObjet refuse the result.
TEST_F(ProtocolEdge, IgualRefusedConversionReportsCode1AfterClosingTheFrame) {
    CORBA::Object_var self = make_object(1);
    IKovBizIObjetoNegocio_var same = IKovBizIObjetoNegocio::_narrow(self);
    rt.script.queue("KovCrbValeurVersObjet", 0);
    rt.log.clear();
    IKovKrnBoleano_var result = servant_of<CKovBizIObjetoNegocio>(self)->Igual(same.in());
    // Even after the refusal, the caller gets a nil reference, not a null pointer.
    ASSERT_NE(result.in(), nullptr);
    EXPECT_TRUE(CORBA::is_nil(result.in()));
    const Calls& all = calls();
    // On this path the order differs from success. KovCrbTracerFin runs first with exit 1, then
    // the frame is closed, and only then is code 1 reported.
    EXPECT_EQ(Calls(all.end() - 3, all.end()),
              (Calls{"KovCrbTracerFin(ctx1, 1)", "KovKrnDepilerCadreErreur(ctx1)",
                     "KovCrbSignalerErreur(ctx1, 1)"}));
}

// With no current context, KovOmsContexteCourant answers none. The servant then calls
// KovOmsCreerContexte and uses the new ctx2 for tracing and every later call.
TEST_F(ProtocolEdge, ThreadWithoutContextHasOneCreated) {
    CORBA::Object_var reference = make_object(1);
    rt.set_current_context(nullptr);
    rt.log.clear();
    servant_of<CKovBizIObjetoNegocio>(reference)->Estado();
    const Calls& all = calls();
    ASSERT_GE(all.size(), 3u);
    EXPECT_EQ(Calls(all.begin(), all.begin() + 3),
              (Calls{"KovOmsContexteCourant()", "KovOmsCreerContexte()",
                     R"~(KovCrbTracerDebut(ctx2, u"IObjetoNegocio.Estado()", null))~"}));
    // The frame opened on the created context must be closed again, leaving depth 0.
    EXPECT_EQ(rt.frame_depth(rt.current_context()), 0u);
}

// A result of a module type (IUsuario, type 6) is converted with the class registration, logged as
// "type 6", instead of a kernel type getter.
TEST_F(ProtocolEdge, ModuleTypedResultIsConvertedWithTheClassRegistration) {
    CORBA::Object_var reference = make_object(1);
    KovVmValeur user;
    // This object is made with a servant, so converting it to a reference needs no factory.
    CORBA::Object_var user_reference = make_object(6, &user);  // #2, an IUsuario
    pair(1, 108, 104).object = 2;
    rt.log.clear();
    IKovBizIUsuario_var result = servant_of<CKovBizIObjetoNegocio>(reference)->CreadoCerca();
    EXPECT_EQ(rt.log.matching("KovCrbValeurVersObjet"),
              Calls{"KovCrbValeurVersObjet(ctx1, out, #2, type 6)"});
    // The result must designate the same object #2 and narrow to the IUsuario repository id.
    EXPECT_EQ(designated(result.in()), "ref#2");
    EXPECT_TRUE(result->_is_a("IDL:IKovBizIUsuario:1.0"));
}

// The runtime may have the servant of a result made while converting it: the
// factory's frame then opens and closes inside the getter's.
TEST_F(ProtocolEdge, ResultWithoutAServantHasOneMadeInsideTheGettersFrame) {
    // create_business makes object #2 with no servant, so converting it calls the factory.
    CORBA::Object_var reference = make_object(1);
    const uint32_t user = rt.objects.create_business(6);  // #2, no servant yet
    pair(1, 108, 120).object = user;
    rt.log.clear();
    IKovBizIUsuario_var result = servant_of<CKovBizIObjetoNegocio>(reference)->ModificadoCerca();
    EXPECT_EQ(designated(result.in()), "ref#2");
    // The factory runs inside KovCrbValeurVersObjet. It fetches the context, opens its own frame,
    // initialises the cell, reports the servant, adopts #2, binds it and closes its frame. The two
    // KovKrnDepilerCadreErreur calls in a row are the factory's and then the getter's.
    EXPECT_EQ(calls(), (Calls{
                           "KovOmsContexteCourant()",
                           R"~(KovCrbTracerDebut(ctx1, u"IObjetoNegocio.ModificadoCerca()", null))~",
                           "KovKrnEmpilerCadreErreur(ctx1)",
                           "KovCrbObjetVersValeur(out, ref#1)",
                           "KovBizClasse108+124(ctx1, out, #1)",
                           "KovCrbValeurVersObjet(ctx1, out, #2, type 6)",
                           "KovOmsContexteCourant()",
                           "KovKrnEmpilerCadreErreur(ctx1)",
                           "KovOmsInitialiserCellule(" + [&] {
                               // The cell address exists only once the servant has been made, so
                               // the expected line is built from the returned servant.
                               std::ostringstream cell;
                               cell << servant_of<CKovBizIUsuario>(result.in())->AdresseObjetKov();
                               return cell.str();
                           }() + ")",
                           "KovCrbServantCree(ctx1, ref?)",
                           "KovOmsAdopterObjet(ctx1, #2)",
                           "KovCrbLierObjet(ref?, #2)",
                           "KovKrnDepilerCadreErreur(ctx1)",
                           "KovKrnDepilerCadreErreur(ctx1)",
                           "KovCrbTracerFin(ctx1, 0)",
                       }));
}

// Once the interface table is published, the type comes through it.
void* published_user_type() { return reinterpret_cast<void*>(&published_user_type); }

// With KovBizSCIntTrtKovBizSC set, the class's type comes from its entry in the published table
// rather than from the registration.
TEST_F(ProtocolEdge, ModuleTypedResultTakesItsTypeFromThePublishedTable) {
    CORBA::Object_var reference = make_object(1);
    static IntTrtKovBizSC_1_1_0 table{};
    table.Classes[5].KovType = &published_user_type;
    KovBizSCIntTrtKovBizSC = &table;
    // The queued 0 refuses the conversion, and the nil comes from the pair, which was never set.
    rt.script.queue("KovCrbValeurVersObjet", 0);
    rt.log.clear();
    IKovBizIUsuario_var result = servant_of<CKovBizIObjetoNegocio>(reference)->CreadoCerca();
    EXPECT_EQ(rt.log.matching("KovCrbValeurVersObjet"),
              Calls{"KovCrbValeurVersObjet(ctx1, out, nil, unknown type)"});
    // The global table pointer is reset so later tests go back to the class registration.
    KovBizSCIntTrtKovBizSC = nullptr;
}

// A getter whose stored value is nil returns a nil reference and reports no error.
TEST_F(ProtocolEdge, NilValueComesBackAsANilReferenceNeverANullPointer) {
    CORBA::Object_var reference = make_object(1);  // VersionNegocio never set: nil
    IKovKrnCaracter_var result = servant_of<CKovBizIObjetoNegocio>(reference)->VersionNegocio();
    ASSERT_NE(result.in(), nullptr);
    EXPECT_TRUE(CORBA::is_nil(result.in()));
    EXPECT_FALSE(rt.log.contains("KovCrbSignalerErreur"));
}

// A nil argument takes the same path as any other: it is converted, logged as nil, and passed to
// slot 108+152.
TEST_F(ProtocolEdge, NilArgumentIsConvertedAndPassedOnLikeAnyOther) {
    CORBA::Object_var reference = make_object(1);
    rt.log.clear();
    servant_of<CKovBizIObjetoNegocio>(reference)->Comentario(IKovKrnCaracter::_nil());
    EXPECT_EQ(calls(), (Calls{
                           "KovOmsContexteCourant()",
                           R"~(KovCrbTracerDebut(ctx1, u"IObjetoNegocio.Comentario(%lx)", nil))~",
                           "KovKrnEmpilerCadreErreur(ctx1)",
                           "KovCrbObjetVersValeur(out, ref#1)",
                           "KovCrbObjetVersValeur(out, nil)",
                           "KovBizClasse108+152(ctx1, #1, nil)",
                           "KovKrnDepilerCadreErreur(ctx1)",
                           "KovCrbTracerFin(ctx1, 0)",
                       }));
}

// Identificacion reads slot 108+92 and converts its result with kernel type 1.
TEST_F(ProtocolEdge, IdentificacionIsReadOnlyAndReadsSlot92) {
    CORBA::Object_var reference = make_object(1);
    rt.log.clear();
    IKovKrnBinario_var id = servant_of<CKovBizIObjetoNegocio>(reference)->Identificacion();
    EXPECT_EQ(rt.log.matching("KovBizClasse"), Calls{"KovBizClasse108+92(ctx1, out, #1)"});
    EXPECT_EQ(rt.log.matching("KovKrnSCKovType"), Calls{"KovKrnSCKovType1_get()"});
}

}  // namespace

// ---------------------------------------------------------------- kernel field access
// The amount reads and writes its fields through the kernel: Cantidad the
// double at offset 0, Modernidad the byte at offset 8.
namespace {

// TCantidad (type 45) does not use a class-table slot for its fields. KovKrnEcrireReel gets offset
// 0, the value and a trailing 0.
TEST_F(ProtocolEdge, FieldSetterOfADoubleHandsTheKernelItsBitsAndATrailingZero) {
    CORBA::Object_var self = make_object(45);
    rt.log.clear();
    servant_of<CKovBizTCantidad>(self)->Cantidad(-0.5);
    EXPECT_EQ(calls(), (Calls{
                           "KovOmsContexteCourant()",
                           R"~(KovCrbTracerDebut(ctx1, u"TCantidad.Cantidad(%lf)", -0.5))~",
                           "KovKrnEmpilerCadreErreur(ctx1)",
                           "KovCrbObjetVersValeur(out, ref#1)",
                           "KovKrnEcrireReel(ctx1, #1, 0, -0.5, 0)",
                           "KovKrnDepilerCadreErreur(ctx1)",
                           "KovCrbTracerFin(ctx1, 0)",
                       }));
    const double expected = -0.5;
    // The first 8 bytes of object #1 must hold the bits of -0.5.
    EXPECT_EQ(std::memcmp(object(1).data, &expected, 8), 0);
}

// KovKrnLireReel reads offset 0, and the getter returns that double unchanged, including
// -infinity.
TEST_F(ProtocolEdge, FieldGetterOfADoubleReturnsTheKernelsDouble) {
    CORBA::Object_var self = make_object(45);
    const double stored = -std::numeric_limits<double>::infinity();
    std::memcpy(object(1).data, &stored, 8);
    rt.log.clear();
    const double value = servant_of<CKovBizTCantidad>(self)->Cantidad();
    EXPECT_EQ(value, stored);
    EXPECT_EQ(rt.log.matching("KovKrnLireReel"), Calls{"KovKrnLireReel(ctx1, #1, 0)"});
}

// 300 is 0x12c: the trace shows 0x12c, and KovKrnEcrireOctet writes the low byte 0x2c, which is
// 44, at offset 8.
TEST_F(ProtocolEdge, FieldSetterOfAnEnumerationWritesTheLowByteAtItsOffset) {
    CORBA::Object_var self = make_object(45);
    rt.log.clear();
    servant_of<CKovBizTCantidad>(self)->Modernidad(300);
    EXPECT_EQ(rt.log.matching("KovCrbTracerDebut"),
              Calls{R"~(KovCrbTracerDebut(ctx1, u"TCantidad.Modernidad(%x)", 0x12c))~"});
    EXPECT_EQ(rt.log.matching("KovKrnEcrireOctet"), Calls{"KovKrnEcrireOctet(ctx1, #1, 8, 44)"});
    EXPECT_EQ(object(1).data[8], 44);
}

// The kernel's answer 0x1F0 is cut to its low byte 0xF0 and widened to 240.
TEST_F(ProtocolEdge, FieldGetterOfAnEnumerationWidensTheKernelsByte) {
    CORBA::Object_var self = make_object(45);
    rt.script.queue("KovKrnLireOctet", 0x1F0);
    EXPECT_EQ(servant_of<CKovBizTCantidad>(self)->Modernidad(), 0xF0);
}

// A runtime error raised in KovKrnLireReel ends the getter with code 13 and a result of 0.0. No
// frame is closed and no trace end is logged.
TEST_F(ProtocolEdge, FieldGetterUnwoundReturnsZeroAfterCode13) {
    CORBA::Object_var self = make_object(45);
    rt.raise_at("KovKrnLireReel");
    rt.log.clear();
    EXPECT_EQ(servant_of<CKovBizTCantidad>(self)->Cantidad(), 0.0);
    EXPECT_EQ(Calls(calls().end() - 3, calls().end()),
              (Calls{"KovKrnLireReel(ctx1, #1, 0)", "runtime error", "KovCrbSignalerErreur(ctx1, 13)"}));
}

}  // namespace
