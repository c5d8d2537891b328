// Start entry, descriptor, bind-data, start and stop of the module.
#include <cstddef>
#include <cstring>

#include "case_names.h"
#include "module_fixture.h"
#include "shell/module_context.h"

namespace {

using Calls = std::vector<std::string>;

// The binding pass as the runtime sees it, one line per call, in order.
const Calls kBindingPass = {
    R"(KovVtmLireInterfaceModule("KovKrn", 1, 1, 1, 0))",
    R"(KovVtmLireInterfaceModule("KovSys", 1, 1, 1, 0))",
    "KovSysLireMachineInterface()",
    R"(KovVtmLireInterfaceModule("KovNls", 1, 1, 1, 0))",
    R"(KovVtmLireInterfaceModule("KovNet", 1, 1, 1, 0))",
    R"(KovVtmLireInterfaceModule("KovOms", 1, 1, 1, 0))",
    R"(KovVtmLireInterfaceModule("KovSec", 1, 1, 1, 0))",
    R"(KovVtmLireInterfaceModule("KovOrb", 1, 1, 1, 0))",
    R"(KovVtmLireInterfaceModule("KovMat", 1, 1, 1, 0))",
    "KovMatLireMachineInterface()",
    R"(KovVtmLireInterfaceModule("KovCrb", 2, 1, 1, 0))",
    "KovCrbLireMachineInterface()",
    R"(KovVtmLireInterfaceModule("KovKrn", 8, 1, 1, 0))",
    R"(KovVtmLireInterfaceModule("KovSys", 8, 1, 1, 0))",
    R"(KovVtmLireInterfaceModule("KovNls", 8, 1, 1, 0))",
    R"(KovVtmLireInterfaceModule("KovNet", 8, 1, 1, 0))",
    R"(KovVtmLireInterfaceModule("KovSec", 8, 1, 1, 0))",
    R"(KovVtmLireInterfaceModule("KovOrb", 8, 1, 1, 0))",
    R"(KovVtmLireInterfaceModule("KovMat", 8, 1, 1, 0))",
    R"(KovVtmLireInterfaceModule("KovBiz", 2, 1, 1, 0))",
    R"(KovVtmLireNumeroModule("KovBiz", 2))",
};

// Returns the first n calls, clipped to the vector's length, so an n past the end gives the whole
// vector rather than reading beyond it.
Calls head(const Calls& calls, size_t n) {
    return Calls(calls.begin(), calls.begin() + std::min(n, calls.size()));
}

// The descriptor is read as raw bytes at fixed offsets: a 16-bit 110 then 1, two zero words, and
// the kind 8 at offset 8. Four callbacks sit at 12 to 24 and a zero at 28. The two module segments
// follow from 32 as {size, 2, address} triples, then 24 unit records of two triples each, from 56
// up to 632. The callbacks are compared as 32-bit values, which compiles only where pointers are
// 32 bits wide.
TEST(Descriptor, HoldsVersionKindCallbacksAndSegments) {
    auto* d = KovBizSCDemarrerModule(5, nullptr, nullptr, nullptr);
    ASSERT_NE(d, nullptr);
    const auto* bytes = reinterpret_cast<const unsigned char*>(d);
    // The memcpy reads avoid unaligned or type-punned access into the descriptor.
    auto u16 = [&](size_t at) { uint16_t v; std::memcpy(&v, bytes + at, 2); return v; };
    auto u32 = [&](size_t at) { uint32_t v; std::memcpy(&v, bytes + at, 4); return v; };
    EXPECT_EQ(u16(0), 110);
    EXPECT_EQ(u16(2), 1);
    EXPECT_EQ(u16(4), 0);
    EXPECT_EQ(u16(6), 0);
    EXPECT_EQ(u32(8), 8u);
    EXPECT_EQ(u32(12), reinterpret_cast<uint32_t>(&KovBizSCLireInterface));
    EXPECT_EQ(u32(16), reinterpret_cast<uint32_t>(&KovBizSCDemarrer));
    EXPECT_EQ(u32(20), reinterpret_cast<uint32_t>(&KovBizSCTerminer));
    EXPECT_EQ(u32(24), reinterpret_cast<uint32_t>(&KovBizSCLierDonnees));
    EXPECT_EQ(u32(28), 0u);
    // Module segments: {40, 2, &KovBizSCIntDonKovBizSC}, {188, 2, &KovBizSCIntDonPro}.
    EXPECT_EQ(u32(32), 40u);
    EXPECT_EQ(u32(36), 2u);
    EXPECT_EQ(u32(40), reinterpret_cast<uint32_t>(&KovBizSCIntDonKovBizSC));
    EXPECT_EQ(u32(44), 188u);
    EXPECT_EQ(u32(48), 2u);
    EXPECT_EQ(u32(52), reinterpret_cast<uint32_t>(&KovBizSCIntDonPro));
    // 24 unit records, each {0, 2, 0}, {0, 2, 0}.
    for (size_t unit = 0; unit < 24; ++unit)
        for (size_t half = 0; half < 2; ++half) {
            // Unit u, half h starts at 56 + 24u + 12h: the second half of unit 2 is at 56 + 48 +
            // 12 = 116.
            const size_t at = 56 + 24 * unit + 12 * half;
            EXPECT_EQ(u32(at), 0u) << "unit " << unit;
            EXPECT_EQ(u32(at + 4), 2u) << "unit " << unit;
            EXPECT_EQ(u32(at + 8), 0u) << "unit " << unit;
        }
    // The number passed to the entry is kept as the module number.
    EXPECT_EQ(KovBizSCNumeroModule, 5);
}

// Fields changed between two calls come back to their defaults, so the entry fills the whole
// record each time instead of only what it first set.
TEST(Descriptor, EveryCallRewritesItWhole) {
    auto* d = KovBizSCDemarrerModule(1, nullptr, nullptr, nullptr);
    d->SegmentsUnites[7].Segments[1].Taille = 99;
    d->Reserve = 4;
    d->TypeModule = 1;
    d = KovBizSCDemarrerModule(1, nullptr, nullptr, nullptr);
    EXPECT_EQ(d->SegmentsUnites[7].Segments[1].Taille, 0u);
    EXPECT_EQ(d->Reserve, 0u);
    EXPECT_EQ(d->TypeModule, 8u);
}

// The number 0x1234, the machine interface and the VTM table and data handed to the entry are
// stored as given. Loading also leaves both module segments allocated.
TEST_F(ModuleTest, EntryKeepsWhatTheVirtualMachineHandsIt) {
    load(1, 0x1234);
    EXPECT_EQ(KovBizSCNumeroModule, 0x1234);
    EXPECT_EQ(KovBizSCMachineInterfaceKovVtm, &rt.machine_interface);
    EXPECT_EQ(KovBizSCIntTrtKovVtm, rt.vtm_table.address());
    EXPECT_EQ(KovBizSCIntDonKovVtm, rt.vtm_data.address());
    ASSERT_NE(KovBizSCIntDonKovBizSC, nullptr);
    ASSERT_NE(KovBizSCIntDonPro, nullptr);
}

// Bind-data: every known name stores the block in its own global.
TEST_F(ModuleTest, BindDataStoresEachKnownBlock) {
    // Each of the 18 names gets its own 8-byte static block, so the globals hold distinct
    // addresses and a name stored into the wrong global shows up.
    load();
    struct Case {
        const char* name;
        void** global;
    };
    const Case cases[] = {
        {"KovKrn", &KovBizSCIntDonKovKrn},     {"KovSys", &KovBizSCIntDonKovSys},
        {"KovNls", &KovBizSCIntDonKovNls},     {"KovNet", &KovBizSCIntDonKovNet},
        {"KovOms", &KovBizSCIntDonKovOms},     {"KovSec", &KovBizSCIntDonKovSec},
        {"KovOrb", &KovBizSCIntDonKovOrb},     {"KovMat", &KovBizSCIntDonKovMat},
        {"KovCrb", &KovBizSCIntDonKovCrb},     {"KovKrnSC", &KovBizSCIntDonKovKrnSC},
        {"KovSysSC", &KovBizSCIntDonKovSysSC}, {"KovNlsSC", &KovBizSCIntDonKovNlsSC},
        {"KovNetSC", &KovBizSCIntDonKovNetSC}, {"KovSecSC", &KovBizSCIntDonKovSecSC},
        {"KovOrbSC", &KovBizSCIntDonKovOrbSC}, {"KovMatSC", &KovBizSCIntDonKovMatSC},
        {"KovBiz", &KovBizSCIntDonKovBiz},
        {"KovBizSC", reinterpret_cast<void**>(&KovBizSCIntDonKovBizSC)},
    };
    static unsigned char blocks[18][8];
    for (size_t i = 0; i < 18; ++i) {
        // Success reads as 0 in the low 16 bits of the result.
        EXPECT_EQ(KovBizSCLierDonnees(cases[i].name, blocks[i]) & 0xFFFF, 0) << cases[i].name;
        EXPECT_EQ(*cases[i].global, blocks[i]) << cases[i].name;
    }
}

// An unknown name answers nonzero and leaves a sample of five globals, both system and module
// ones, as they were.
TEST_F(ModuleTest, BindDataWithAnUnknownNameStoresNothing) {
    load();
    void* before[] = {KovBizSCIntDonKovKrn, KovBizSCIntDonKovCrb, KovBizSCIntDonKovBiz,
                      KovBizSCIntDonKovBizSC, KovBizSCIntDonKovMatSC};
    static unsigned char block[8];
    EXPECT_NE(KovBizSCLierDonnees("KovUnknown", block), 0);
    void* after[] = {KovBizSCIntDonKovKrn, KovBizSCIntDonKovCrb, KovBizSCIntDonKovBiz,
                     KovBizSCIntDonKovBizSC, KovBizSCIntDonKovMatSC};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(before[i], after[i]);
}

TEST_F(ModuleTest, StartBindsTheTablesInOrderThenPublishesAndRunsTheUnits) {
    load();
    // The scripted module number must end up in KovBizSCNumeroModuleKovBiz, so the answer of
    // KovVtmLireNumeroModule is stored and not recomputed.
    rt.script.queue("KovVtmLireNumeroModule", 0x8005);
    ASSERT_EQ(rt.start(), 1);
    // The binding pass comes first, in exactly this order. It is followed by the language module's
    // initialisation with the module number 3 that load() gives by default.
    Calls expected = kBindingPass;
    expected.push_back("KovNlsInitialiserModule(3, 0, 0)");
    EXPECT_EQ(head(calls(), expected.size()), expected);
    EXPECT_EQ(KovBizSCNumeroModuleKovBiz, 0x8005);
    // Then the interface table is published and the version tested.
    EXPECT_TRUE(rt.log.contains("KovKrnPublierInterface"));
    // Version 1.1.0 is compared against 1.1.0.
    EXPECT_EQ(rt.log.matching("KovVtmComparerVersion").front(),
              "KovVtmComparerVersion(1, 1, 0, 1, 1, 0)");
    // Every global holds the table the runtime has for it.
    struct Bound {
        void* global;
        const char* name;
        uint32_t kind;
    };
    const Bound bound[] = {
        {KovBizSCIntTrtKovKrn, "KovKrn", 1},   {KovBizSCIntTrtKovSys, "KovSys", 1},
        {KovBizSCIntTrtKovNls, "KovNls", 1},   {KovBizSCIntTrtKovNet, "KovNet", 1},
        {KovBizSCIntTrtKovOms, "KovOms", 1},   {KovBizSCIntTrtKovSec, "KovSec", 1},
        {KovBizSCIntTrtKovOrb, "KovOrb", 1},   {KovBizSCIntTrtKovMat, "KovMat", 1},
        {KovBizSCIntTrtKovCrb, "KovCrb", 2},   {KovBizSCIntTrtKovKrnSC, "KovKrn", 8},
        {KovBizSCIntTrtKovSysSC, "KovSys", 8}, {KovBizSCIntTrtKovNlsSC, "KovNls", 8},
        {KovBizSCIntTrtKovNetSC, "KovNet", 8}, {KovBizSCIntTrtKovSecSC, "KovSec", 8},
        {KovBizSCIntTrtKovOrbSC, "KovOrb", 8}, {KovBizSCIntTrtKovMatSC, "KovMat", 8},
        {KovBizSCIntTrtKovBiz, "KovBiz", 2},
    };
    // Each bound global must equal the table the runtime keeps for that name and kind, so swapping
    // the results of two lookups fails even when the call order is right.
    for (const Bound& b : bound)
        EXPECT_EQ(b.global, rt.module(b.name, b.kind).table.address()) << b.name << " " << b.kind;
    EXPECT_EQ(KovBizSCMachineInterfaceKovSys, rt.sys_machine_interface.address());
    EXPECT_EQ(KovBizSCMachineInterfaceKovMat, rt.mat_machine_interface.address());
    EXPECT_EQ(KovBizSCMachineInterfaceKovCrb, rt.crb_machine_interface.address());
}

// 0xFFFE read as a signed 16-bit number is -2, and the language module receives -2, not 65534.
TEST_F(ModuleTest, ModuleNumberReachesTheLanguageModuleWidenedWithItsSign) {
    load(1, 0xFFFE);
    ASSERT_EQ(rt.start(), 1);
    EXPECT_EQ(rt.log.matching("KovNlsInitialiserModule").front(),
              "KovNlsInitialiserModule(-2, 0, 0)");
}

// Each missing table or machine interface ends the start at that lookup.
struct MissingPiece {
    const char* name;
    const char* module;
    uint32_t kind;                 // 0: the module's machine interface is missing
    // The failing call is counted: a missing KovMat machine interface fails on the tenth line,
    // KovMatLireMachineInterface().
    size_t calls_made;             // binding-pass calls made, the failing one included
};

class MissingPieceTest : public ModuleTest, public ::testing::WithParamInterface<MissingPiece> {};

// Withholding one piece makes the start answer 0 in its low 16 bits. The log is then exactly the
// binding pass up to and including the failing lookup, so nothing after it, not even the language
// module, is called.
TEST_P(MissingPieceTest, EndsTheStartAndCallsNothingLater) {
    const MissingPiece& piece = GetParam();
    load();
    if (piece.kind == 0)
        rt.withheld_machine_interfaces.insert(piece.module);
    else
        rt.withheld_tables.insert({piece.module, piece.kind});
    EXPECT_EQ(rt.start() & 0xFFFF, 0);
    EXPECT_EQ(calls(), head(kBindingPass, piece.calls_made));
}

INSTANTIATE_TEST_SUITE_P(
    BindingPass, MissingPieceTest,
    ::testing::Values(MissingPiece{"KovKrnTable1", "KovKrn", 1, 1},
                      MissingPiece{"KovSysTable1", "KovSys", 1, 2},
                      MissingPiece{"KovSysMachineInterface", "KovSys", 0, 3},
                      MissingPiece{"KovNlsTable1", "KovNls", 1, 4},
                      MissingPiece{"KovNetTable1", "KovNet", 1, 5},
                      MissingPiece{"KovOmsTable1", "KovOms", 1, 6},
                      MissingPiece{"KovSecTable1", "KovSec", 1, 7},
                      MissingPiece{"KovOrbTable1", "KovOrb", 1, 8},
                      MissingPiece{"KovMatTable1", "KovMat", 1, 9},
                      MissingPiece{"KovMatMachineInterface", "KovMat", 0, 10},
                      MissingPiece{"KovCrbTable2", "KovCrb", 2, 11},
                      MissingPiece{"KovCrbMachineInterface", "KovCrb", 0, 12},
                      MissingPiece{"KovKrnTable8", "KovKrn", 8, 13},
                      MissingPiece{"KovSysTable8", "KovSys", 8, 14},
                      MissingPiece{"KovNlsTable8", "KovNls", 8, 15},
                      MissingPiece{"KovNetTable8", "KovNet", 8, 16},
                      MissingPiece{"KovSecTable8", "KovSec", 8, 17},
                      MissingPiece{"KovOrbTable8", "KovOrb", 8, 18},
                      MissingPiece{"KovMatTable8", "KovMat", 8, 19},
                      MissingPiece{"KovBizTable2", "KovBiz", 2, 20}),
    kov::testing::NamedAfterRow());

// The globals for lookups after the failing one stay null, while those before it hold their
// tables.
TEST_F(ModuleTest, MissingServerTableLeavesItNullAndTheLaterOnesAsTheyWere) {
    load();
    rt.withheld_tables.insert({"KovOrb", 8});
    EXPECT_EQ(rt.start() & 0xFFFF, 0);
    EXPECT_EQ(KovBizSCIntTrtKovOrbSC, nullptr);
    EXPECT_EQ(KovBizSCIntTrtKovMatSC, nullptr);
    EXPECT_EQ(KovBizSCIntTrtKovBiz, nullptr);
    EXPECT_EQ(KovBizSCIntTrtKovSecSC, rt.module("KovSec", 8).table.address());
}

// Refusal by the language module, also when only the high bits are set.
TEST_F(ModuleTest, LanguageModuleRefusalEndsTheStart) {
    // Both a plain 0 and 0x10000 are refusals because only the low 16 bits count. Each round
    // reloads, so the second refusal runs on a fresh load.
    for (uint32_t refusal : {0u, 0x10000u}) {
        SCOPED_TRACE(refusal);
        load();
        rt.script.queue("KovNlsInitialiserModule", refusal);
        EXPECT_EQ(rt.start() & 0xFFFF, 0);
        // The language module's initialisation is the last call made, and the interface table is
        // never published.
        EXPECT_EQ(rt.log.names().back(), "KovNlsInitialiserModule");
        EXPECT_EQ(KovBizSCIntTrtKovBizSC, nullptr) << "the interface table is not published";
    }
}

// Once the first start has bound the kernel, a start with start word 2 looks nothing up and only
// asks whether the object manager is active.
TEST_F(ModuleTest, LaterStartWithStartWordTwoAndKernelBoundLooksNothingUp) {
    load();
    ASSERT_EQ(rt.start(), 1);
    rt.set_start_word(2);
    rt.log.clear();
    EXPECT_EQ(rt.start(), 1);
    EXPECT_EQ(call_names(), (Calls{"KovOmsActif"}));
}

// A start that failed after binding the kernel but before the object
// manager: a later start with start word 2 skips the binding pass, and must
// not call through the table left unbound.
TEST_F(ModuleTest, LaterStartAfterOneThatLeftTheObjectManagerUnboundFailsAndCallsNothing) {
    // The first start binds the kernel, then fails at the KovOms lookup. After the withheld table
    // is restored, a start with start word 2 skips the binding pass, finds the object manager's
    // table null and fails without any call. The stop afterwards calls nothing either.
    load();
    rt.withheld_tables.insert({"KovOms", 1});
    ASSERT_EQ(rt.start() & 0xFFFF, 0);
    ASSERT_NE(KovBizSCIntTrtKovKrn, nullptr);
    ASSERT_EQ(KovBizSCIntTrtKovOms, nullptr);
    rt.withheld_tables.clear();
    rt.set_start_word(2);
    rt.log.clear();
    EXPECT_EQ(rt.start() & 0xFFFF, 0);
    rt.stop();
    EXPECT_TRUE(calls().empty()) << rt.log.text();
    EXPECT_TRUE(standin::trapped_slots().empty());
}

// Before the runtime allocated the module's first data segment the start word
// reads 0; with nothing handed over yet, start and stop call nothing.
TEST_F(ModuleTest, StartWordBeforeTheFirstSegmentExistsIsZeroAndStartAndStopCallNothing) {
    // No load happened, so the first segment is null and the start word reads 0. The start fails,
    // and the stop runs without any runtime call and without a servant.
    ASSERT_EQ(KovBizSCIntDonKovBizSC, nullptr);
    EXPECT_EQ(kov::shell::start_word(), 0u);
    EXPECT_EQ(KovBizSCDemarrer() & 0xFFFF, 0);
    KovBizSCTerminer();
    EXPECT_TRUE(calls().empty()) << rt.log.text();
    EXPECT_EQ(KovBizSCModule, nullptr);
}

// Start word 2 alone does not skip the binding pass: with the kernel still unbound the full pass
// runs. Neither class registration nor class referencing follows it.
TEST_F(ModuleTest, StartWordTwoWithKernelUnboundStillBinds) {
    load(2);
    EXPECT_EQ(rt.start(), 1);
    EXPECT_EQ(head(calls(), kBindingPass.size()), kBindingPass);
    EXPECT_FALSE(rt.log.contains("KovKrnSCEnregistrerClasse"));
    EXPECT_FALSE(rt.log.contains("KovCrbReferencerClasses"));
}

// The object-manager attachment over its two conditions and its refusal.
struct Attachment {
    const char* name;
    uint32_t actif;             // KovOmsActif's result
    uint16_t attachement_actif; // data field +144
    uint32_t debut;             // KovOmsDebutEnregistrement's result
    uint16_t started;
    Calls calls;                // object-manager calls in order
};

class AttachmentTest : public ModuleTest, public ::testing::WithParamInterface<Attachment> {};

// The first start, with start word 2, binds the tables. The second start is the one whose
// attachment is checked, with the scripted answers and field +144 of the KovOms data block.
TEST_P(AttachmentTest, AttachesOnlyWhenBothConditionsHold) {
    const Attachment& a = GetParam();
    load(2);
    ASSERT_EQ(rt.start(), 1);  // binds the tables
    rt.log.clear();
    rt.script.queue("KovOmsActif", a.actif);
    rt.module("KovOms", 1).data.at<uint16_t>(144) = a.attachement_actif;
    rt.script.queue("KovOmsDebutEnregistrement", a.debut);
    EXPECT_EQ(rt.start() & 0xFFFF, a.started);
    EXPECT_EQ(rt.log.matching("KovOms"), a.calls);
}

// Attachment needs KovOmsActif nonzero in its low 16 bits and field +144 nonzero; 0x10000 counts
// as inactive. Once both hold, KovOmsDebutEnregistrement is called, and its refusal, 0 or 0x10000,
// makes the start answer 0.
INSTANTIATE_TEST_SUITE_P(
    Start, AttachmentTest,
    ::testing::Values(Attachment{"NeitherCondition", 0, 0, 1, 1, {"KovOmsActif()"}},
                      Attachment{"ManagerActiveOnly", 1, 0, 1, 1, {"KovOmsActif()"}},
                      Attachment{"AttachmentAskedOnly", 0, 1, 1, 1, {"KovOmsActif()"}},
                      Attachment{"ActiveOnlyInTheHighBits", 0x10000, 1, 1, 1, {"KovOmsActif()"}},
                      Attachment{"RegistrationRefused", 1, 1, 0, 0,
                                 {"KovOmsActif()", R"(KovOmsDebutEnregistrement(u"KovBizSC"))"}},
                      Attachment{"RegistrationRefusedInTheLow16Bits", 1, 1, 0x10000, 0,
                                 {"KovOmsActif()", R"(KovOmsDebutEnregistrement(u"KovBizSC"))"}}),
    kov::testing::NamedAfterRow());

// KovOmsDebutEnregistrement is left unscripted and succeeds. The attachment then runs inside the
// Debut/Fin brackets, passing the global context and the address of the KovBizSCAttacheOms field
// in the module's first segment.
TEST_F(ModuleTest, AttachmentWithBothConditionsRegistersBetweenTheBrackets) {
    load(2);
    ASSERT_EQ(rt.start(), 1);
    rt.log.clear();
    rt.script.queue("KovOmsActif", 1);
    rt.module("KovOms", 1).data.at<uint16_t>(144) = 1;
    EXPECT_EQ(rt.start(), 1);
    std::ostringstream attacher;
    attacher << "KovOmsAttacher(" << rt.global_context() << ", "
             << static_cast<const void*>(&KovBizSCIntDonKovBizSC->KovBizSCAttacheOms) << ")";
    EXPECT_EQ(calls(), (Calls{"KovOmsActif()", R"(KovOmsDebutEnregistrement(u"KovBizSC"))",
                              attacher.str(), "KovOmsFinEnregistrement()"}));
}

// Class referencing at start and dereferencing at stop, by phase, mode and start word.
struct Referencing {
    const char* name;
    uint32_t start_word;
    int32_t phase;
    int32_t mode;
    Calls at_start;  // bridge calls at start
    Calls at_stop;   // bridge calls at stop
};

class ReferencingTest : public ModuleTest, public ::testing::WithParamInterface<Referencing> {};

// Keeps the text after the first ", " of each KovCrbReferencerClasses line: the module name and
// the flag, 1 at start and 0 at stop in these rows.
TEST_P(ReferencingTest, FollowsPhaseModeAndStartWord) {
    const Referencing& r = GetParam();
    load(r.start_word);
    rt.set_phase(r.phase);
    rt.set_mode(r.mode);
    EXPECT_EQ(rt.start(), 1);
    auto bridge_calls = [&] {
        Calls out;
        for (const std::string& line : rt.log.matching("KovCrbReferencerClasses"))
            out.push_back(line.substr(line.find(", ") + 2));
        return out;
    };
    EXPECT_EQ(bridge_calls(), r.at_start);
    rt.log.clear();
    rt.stop();
    EXPECT_EQ(bridge_calls(), r.at_stop);
}

// Only start word 1 reaches the bridge. Phase 3 references at start with 1 and phase 4
// dereferences at stop with 0. Phases 1 and 2 do neither, and start word 2 skips both even in
// phase 3 or 4.
INSTANTIATE_TEST_SUITE_P(
    StartAndStop, ReferencingTest,
    ::testing::Values(Referencing{"StartWord1Phase3", 1, 3, 0, {R"(u"KovBiz", 1))"}, {}},
                      Referencing{"StartWord1Phase4", 1, 4, 0, {}, {R"(u"KovBiz", 0))"}},
                      Referencing{"StartWord1Phase1", 1, 1, 0, {}, {}},
                      Referencing{"StartWord1Phase2", 1, 2, 0, {}, {}},
                      Referencing{"StartWord1Phase1Mode6", 1, 1, 6, {}, {}},
                      Referencing{"StartWord2Phase3", 2, 3, 0, {}, {}},
                      Referencing{"StartWord2Phase4Mode6", 2, 4, 6, {}, {}}),
    kov::testing::NamedAfterRow());

// In phase 3 a referencing answer of 0 or 0x10000 is a refusal, and the start fails with 0 in its
// low 16 bits.
TEST_F(ModuleTest, RefusedReferencingFailsTheStart) {
    for (uint32_t refusal : {0u, 0x10000u}) {
        SCOPED_TRACE(refusal);
        load();
        rt.set_phase(3);
        rt.script.queue("KovCrbReferencerClasses", refusal);
        EXPECT_EQ(rt.start() & 0xFFFF, 0);
    }
}

// A stop undoes neither the binding pass nor the publication of the interface table, and it does
// not detach from the object manager.
TEST_F(ModuleTest, StopLeavesTablesBoundAndTheInterfacePublished) {
    load();
    ASSERT_EQ(rt.start(), 1);
    rt.stop();
    EXPECT_NE(KovBizSCIntTrtKovKrn, nullptr);
    EXPECT_NE(KovBizSCIntTrtKovCrb, nullptr);
    EXPECT_NE(KovBizSCIntTrtKovBizSC, nullptr);
    EXPECT_FALSE(rt.log.contains("KovOmsDetacher"));
}

}  // namespace
