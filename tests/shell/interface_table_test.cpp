// The module's interface table: publication, version test, entries, getters.
#include <cstring>

#include "KovBiz.hh"
#include "case_names.h"
#include "module_fixture.h"

namespace {

using Calls = std::vector<std::string>;

// Distinct addresses standing for registrations the runtime wrote.
unsigned char test_words[1000];

// The 45 business classes by type number.
const char* const kClassNames[45] = {
    "IObjetoNegocio", "ICategoria", "IDireccionPostal", "ICoordenadas", "IIndividuo",
    "IUsuario", "IUso", "IArticulo", "ICentroDeLAnaliza", "ICentroDeCostes",
    "ICentroDeBeneficios", "ICuentaGeneral", "IDocumento", "IDetalleDocumento", "ITransaccion",
    "IContrato", "IOrdenDeCompra", "IOrdenDeExpedicion", "IOfertaCatalogo", "IOfertaDescontada",
    "IOrganizacion", "IPersonal", "IPersonalEmpleado", "IPersonalCliente",
    "IPersonalFinanciero", "IPersonalSurtidor", "IPersonalSocio", "IDocumentoDeContabilidad",
    "IAvance", "ICredito", "IDepositoDeParaLaGarantia", "IFactura", "IEstablecimiento",
    "IDeletreado", "IHorarioDebido", "IPagoDebido", "IMoratoria", "ICompania",
    "ICompaniaCompetidor", "ICompaniaCliente", "ICompaniaFinanciero", "ICompaniaSurtidor",
    "ICompaniaSocio", "IImpuestos", "TCantidad"};

// Reads a pointer-sized word at any byte offset through memcpy, so no aligned pointer cast is
// needed.
void* word_at(const void* table, size_t offset) {
    void* word;
    std::memcpy(&word, static_cast<const char*>(table) + offset, sizeof word);
    return word;
}

uint16_t u16_at(const void* table, size_t offset) {
    uint16_t value;
    std::memcpy(&value, static_cast<const char*>(table) + offset, sizeof value);
    return value;
}

// The entry held at word(1780) of the KovKrn version-1 table; every table offset without a module
// service must equal it.
void* kernel_default_word(standin::Runtime& rt) {
    return rt.module("KovKrn", 1).table.word(1780);
}

// Start must call KovKrnPublierInterface exactly once, passing the table address, 464 and the name
// KovBizSC. A later KovBizSCLireInterface(1, 1, 0) only compares versions and returns the same
// table.
TEST_F(ModuleTest, StartPublishesTheFilledTableOnce) {
    load();
    ASSERT_EQ(rt.start(), 1);
    ASSERT_NE(KovBizSCIntTrtKovBizSC, nullptr);
    const Calls published = rt.log.matching("KovKrnPublierInterface");
    ASSERT_EQ(published.size(), 1u);
    std::ostringstream expected;
    expected << "KovKrnPublierInterface(" << static_cast<const void*>(KovBizSCIntTrtKovBizSC)
             << ", 464, u\"KovBizSC\")";
    EXPECT_EQ(published.front(), expected.str());

    rt.log.clear();
    EXPECT_EQ(KovBizSCLireInterface(1, 1, 0), KovBizSCIntTrtKovBizSC);
    // The module's own version 1.1.0 is passed first, the caller's second.
    EXPECT_EQ(calls(), (Calls{"KovVtmComparerVersion(1, 1, 0, 1, 1, 0)"}));
}

TEST_F(ModuleTest, TableHoldsVersionServicesDefaultsAndGetters) {
    load();
    ASSERT_EQ(rt.start(), 1);
    const void* table = KovBizSCIntTrtKovBizSC;
    // The first four 16-bit fields must read 1, 1, 0 and 0.
    EXPECT_EQ(u16_at(table, 0), 1);
    EXPECT_EQ(u16_at(table, 2), 1);
    EXPECT_EQ(u16_at(table, 4), 0);
    EXPECT_EQ(u16_at(table, 6), 0);
    void* const default_entry = kernel_default_word(rt);
    for (size_t offset : {8, 20, 32, 36, 40, 44, 48, 52, 56, 60, 64, 68, 72, 76, 80, 88, 92, 96, 100})
        EXPECT_EQ(word_at(table, offset), default_entry) << "offset " << offset;
    // Five offsets carry the module's own entries: 12 signal, 16 data, 24 detach, 28 attach and 84
    // type lookup.
    EXPECT_EQ(word_at(table, 12), reinterpret_cast<void*>(&KovBizSCSignaler));
    EXPECT_EQ(word_at(table, 16), reinterpret_cast<void*>(&KovBizSCLireDonnees));
    EXPECT_EQ(word_at(table, 24), reinterpret_cast<void*>(&KovBizSCDetacher));
    EXPECT_EQ(word_at(table, 28), reinterpret_cast<void*>(&KovBizSCAttacher));
    EXPECT_EQ(word_at(table, 84), reinterpret_cast<void*>(&KovBizSCTrouverType));
}

TEST_F(ModuleTest, EachGetterThroughTheTableAnswersForItsClass) {
    load();
    ASSERT_EQ(rt.start(), 1);
    for (int n = 1; n <= 45; ++n) {
        SCOPED_TRACE(kClassNames[n - 1]);
        // Registration word N of the class-registration block.
        void* registration = &test_words[n];
        // The type getter answers whatever slot n - 1 holds at call time, so setting it here is
        // enough.
        KovBizSCIntDonPro->KovBizSCTypeClasse[n - 1] = registration;
        auto type_getter = reinterpret_cast<void* (*)()>(
            word_at(KovBizSCIntTrtKovBizSC, 104 + 8 * (n - 1)));
        EXPECT_EQ(type_getter(), registration);
        auto marshaller_getter = reinterpret_cast<CORBA::TypeCode_ptr (*)()>(
            word_at(KovBizSCIntTrtKovBizSC, 108 + 8 * (n - 1)));
        CORBA::TypeCode_ptr type_code = marshaller_getter();
        ASSERT_FALSE(CORBA::is_nil(type_code));
        // The repository id is built from the class name; class 37 gives
        // IDL:IKovBizIMoratoria:1.0.
        EXPECT_EQ(std::string(type_code->id()),
                  "IDL:IKovBiz" + std::string(kClassNames[n - 1]) + ":1.0");
    }
}

// No fixture and no load: with the registration block unbound, the getters return null.
TEST(TypeGetters, AnswerZeroWhileTheRegistrationBlockIsUnbound) {
    EXPECT_EQ(KovBizSCKovType1_get(), nullptr);
    EXPECT_EQ(KovBizSCKovType45_get(), nullptr);
}

TEST_F(ModuleTest, RefusedPublicationIsRetriedOnTheNextCall) {
    // 0x10000 is refused like 0, so only the low 16 bits of the publication result decide.
    for (uint32_t refusal : {0u, 0x10000u}) {
        SCOPED_TRACE(refusal);
        load();
        ASSERT_EQ(rt.start(), 1);  // publishes
        // A fresh module cannot be had in-process, so refuse on a table
        // reset to unpublished, as after a refused first publication.
        KovBizSCIntTrtKovBizSC = nullptr;
        rt.log.clear();
        rt.script.queue("KovKrnPublierInterface", refusal);
        // A refused publication returns null, leaves the table unpublished and skips the version
        // comparison.
        EXPECT_EQ(KovBizSCLireInterface(1, 1, 0), nullptr);
        EXPECT_EQ(KovBizSCIntTrtKovBizSC, nullptr);
        EXPECT_EQ(call_names(), (Calls{"KovKrnPublierInterface"}));
        rt.log.clear();
        // The next call publishes again, accepted this time, and only then compares versions.
        void* table = KovBizSCLireInterface(1, 1, 0);
        EXPECT_NE(table, nullptr);
        EXPECT_EQ(KovBizSCIntTrtKovBizSC, table);
        EXPECT_EQ(call_names(), (Calls{"KovKrnPublierInterface", "KovVtmComparerVersion"}));
    }
}

TEST_F(ModuleTest, RefusedPublicationAtStartDoesNotFailTheStart) {
    load();
    rt.script.queue("KovKrnPublierInterface", 0);
    // Start still returns 1 when publication is refused; the table pointer just stays null.
    EXPECT_EQ(rt.start(), 1);
    EXPECT_EQ(KovBizSCIntTrtKovBizSC, nullptr);
}

TEST_F(ModuleTest, WithoutKernelTheTableIsFilledWithZerosAndTakenAsPublished) {
    ASSERT_NE(rt.load(KovBizSCDemarrerModule, 3), nullptr);  // no start: kernel unbound
    rt.log.clear();
    // With the kernel unbound, KovBizSCLireInterface publishes nothing but still hands out the
    // table after the version comparison.
    void* table = KovBizSCLireInterface(1, 1, 0);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(KovBizSCIntTrtKovBizSC, table);
    EXPECT_EQ(call_names(), (Calls{"KovVtmComparerVersion"}));
    // The default entries read as zero, yet the module's own entry at 84 is still written.
    for (size_t offset : {8, 20, 32, 80, 88, 100}) EXPECT_EQ(word_at(table, offset), nullptr);
    EXPECT_EQ(word_at(table, 84), reinterpret_cast<void*>(&KovBizSCTrouverType));
}

// Version test on every call; only the low 16 bits of the verdict count.
struct VersionCase {
    const char* name;
    int16_t major, minor, patch;
    // served says whether a table comes back, and logged is the single call expected in the log.
    uint32_t verdict;  // scripted result of the comparison
    bool served;
    const char* logged;
};

class VersionTest : public ModuleTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(VersionTest, ServesOnlyWhenTheComparisonGivesZero) {
    const VersionCase& v = GetParam();
    load();
    ASSERT_EQ(rt.start(), 1);
    rt.log.clear();
    rt.script.queue("KovVtmComparerVersion", v.verdict);
    // Only the low 16 bits of the verdict decide: 0 and 0x10000 serve, while 1 and 0xFFFF refuse.
    // A refusal does not unpublish the table.
    void* table = KovBizSCLireInterface(v.major, v.minor, v.patch);
    EXPECT_EQ(table != nullptr, v.served);
    EXPECT_EQ(calls(), (Calls{v.logged}));
    EXPECT_NE(KovBizSCIntTrtKovBizSC, nullptr) << "the table stays published";
}

// A major of -1 is logged as 4294967295, so the comparison receives it as an unsigned 32-bit
// value.
INSTANTIATE_TEST_SUITE_P(
    Interface, VersionTest,
    ::testing::Values(VersionCase{"SameVersion", 1, 1, 0, 0, true,
                                  "KovVtmComparerVersion(1, 1, 0, 1, 1, 0)"},
                      VersionCase{"NewerMinorRefused", 1, 2, 0, 1, false,
                                  "KovVtmComparerVersion(1, 1, 0, 1, 2, 0)"},
                      VersionCase{"ZeroInTheLow16Bits", 2, 0, 0, 0x10000, true,
                                  "KovVtmComparerVersion(1, 1, 0, 2, 0, 0)"},
                      VersionCase{"NegativeMajorRefused", -1, 1, 0, 0xFFFF, false,
                                  "KovVtmComparerVersion(1, 1, 0, 4294967295, 1, 0)"}),
    kov::testing::NamedAfterRow());

// A non-zero code first goes to KovSysTransmettreCode. The state read by KovKrnLireEtat (42 here)
// then goes to KovKrnSignaler with the module names, and that call's result is returned.
TEST_F(ModuleTest, SignalerPassesNonZeroCodesToTheSystemModule) {
    load();
    ASSERT_EQ(rt.start(), 1);
    int p = 0;
    for (uint32_t code : {0u, 7u}) {
        SCOPED_TRACE(code);
        rt.log.clear();
        rt.script.queue("KovKrnLireEtat", 42);
        rt.script.queue("KovKrnSignaler", 0xABCD);
        // The second argument, 99, shows in none of the logged calls.
        EXPECT_EQ(KovBizSCSignaler(&p, 99, code), 0xABCDu);
        Calls expected;
        std::ostringstream pointer;
        pointer << static_cast<const void*>(&p);
        if (code) expected.push_back("KovSysTransmettreCode(" + pointer.str() + ", 7)");
        expected.push_back("KovKrnLireEtat(" + pointer.str() + ")");
        expected.push_back("KovKrnSignaler(" + pointer.str() +
                           R"(, 42, u"KovBizSU", u"KovBiz", 0, 0, 0))");
        EXPECT_EQ(calls(), expected);
    }
}

TEST_F(ModuleTest, DataDetachAndAttachEntries) {
    load();
    ASSERT_EQ(rt.start(), 1);
    EXPECT_EQ(KovBizSCLireDonnees(), KovBizSCIntDonKovBizSC);

    std::ostringstream args;
    // Detach and attach both pass the global context and the address of the data block's
    // KovBizSCAttacheOms field.
    args << rt.global_context() << ", "
         << static_cast<const void*>(&KovBizSCIntDonKovBizSC->KovBizSCAttacheOms) << ")";
    rt.log.clear();
    rt.script.queue("KovOmsDetacher", 0x1234);
    // Detacher returns the object manager's result unchanged.
    EXPECT_EQ(KovBizSCDetacher(), 0x1234u);
    EXPECT_EQ(calls(), (Calls{"KovOmsDetacher(" + args.str()}));

    rt.log.clear();
    EXPECT_EQ(KovBizSCAttacher(), 1);
    // Attacher wraps the attach in a registration begin and end, and returns 1.
    EXPECT_EQ(calls(), (Calls{R"(KovOmsDebutEnregistrement(u"KovBizSC"))",
                              "KovOmsAttacher(" + args.str(), "KovOmsFinEnregistrement()"}));

    rt.log.clear();
    // A begin answer of 0x10000, zero in its low half, makes Attacher return 0 before attaching or
    // ending the registration.
    rt.script.queue("KovOmsDebutEnregistrement", 0x10000);
    EXPECT_EQ(KovBizSCAttacher(), 0);
    EXPECT_EQ(call_names(), (Calls{"KovOmsDebutEnregistrement"}));
}

TEST_F(ModuleTest, TrouverTypeTakesTheFirstMatchingClassInTypeOrder) {
    load();
    ASSERT_EQ(rt.start(), 1);
    for (int n = 1; n <= 45; ++n)
        KovBizSCIntDonPro->KovBizSCTypeClasse[n - 1] = &test_words[500 + n];
    int ctx = 0;
    KovTypeHandle out = nullptr;
    rt.log.clear();
    // Finding class 16 takes 16 class reads and 16 comparisons. The search runs from type 1, stops
    // at the first match and also writes the found word to out.
    EXPECT_EQ(KovBizSCTrouverType(&ctx, rt.class_handle(16), &out), &test_words[516]);
    EXPECT_EQ(out, &test_words[516]);
    EXPECT_EQ(rt.log.matching("KovBizLireClasse").size(), 16u);
    EXPECT_EQ(rt.log.matching("KovOmsMemeClasse").size(), 16u);

    // No class matches: the out word stays as it was.
    KovTypeHandle untouched = &ctx;
    // With no match the result is null and out is left untouched.
    EXPECT_EQ(KovBizSCTrouverType(&ctx, &untouched, &untouched), nullptr);
    EXPECT_EQ(untouched, static_cast<KovTypeHandle>(&ctx));

    // The object manager decides what matches: here class 3 first.
    rt.log.clear();
    // Class 1 answers 0 and class 3 answers 2, so any non-zero low half matches and
    // test_words[503] comes back.
    rt.script.queue("KovOmsMemeClasse", 0);
    rt.script.queue("KovOmsMemeClasse", 0x10000);  // high bits only: no match
    rt.script.queue("KovOmsMemeClasse", 2);
    EXPECT_EQ(KovBizSCTrouverType(&ctx, &ctx, &out), &test_words[503]);
}

}  // namespace
