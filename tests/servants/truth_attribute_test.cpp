// IMoratoria.EsDiscutible, the one truth attribute: one runtime byte each
// way, read from the low byte of the slot's word, through the ORB.
#include <string>

#include "case_names.h"
#include "servant_fixture.h"

namespace {

// The getter slot of table 548; the write test shows the matching setter at +104.
constexpr const char* kGetter = "KovBizClasse548+108";

// One word the getter is scripted to return, and the truth value the servant must report for it.
struct WordRead {
    const char* name;
    uint32_t word;  // what the class table's getter returns
    bool expected;
};

// Only the low byte decides: 0xFF00 and 0 give false, while 0xFFFFFF80 gives true because its low
// byte is 0x80.
const WordRead kWordReads[] = {
    {"HighByteOnly_0xFF00", 0xFF00u, false},
    {"Two_0x02", 0x02u, true},
    {"One_0x01", 0x01u, true},
    {"Zero", 0u, false},
    {"LowByteSetUnderHighBits_0xFFFFFF80", 0xFFFFFF80u, true},
};

class EsDiscutibleRead : public ServantTest, public ::testing::WithParamInterface<WordRead> {};

TEST_P(EsDiscutibleRead, TakesTheLowByteOfTheWord) {
    CORBA::Object_var self = make_object(37);
    IKovBizIMoratoria_var moratorium = IKovBizIMoratoria::_narrow(self);
    // Every call to this slot now returns the row's word, whatever the object.
    rt.script.set_default(kGetter, GetParam().word);
    rt.log.clear();
    EXPECT_EQ(moratorium->EsDiscutible(), GetParam().expected);
    // The whole frame appears in order: the context, the entry trace, the error frame push, self
    // converted to ref#1, the slot call, the pop, and the exit trace with 0.
    EXPECT_EQ(calls(), (Calls{
                           "KovOmsContexteCourant()",
                           R"~(KovCrbTracerDebut(ctx1, u"IMoratoria.EsDiscutible()", null))~",
                           "KovKrnEmpilerCadreErreur(ctx1)",
                           "KovCrbObjetVersValeur(out, ref#1)",
                           std::string(kGetter) + "(ctx1, #1)",
                           "KovKrnDepilerCadreErreur(ctx1)",
                           "KovCrbTracerFin(ctx1, 0)",
                       }));
}

INSTANTIATE_TEST_SUITE_P(Word, EsDiscutibleRead, ::testing::ValuesIn(kWordReads),
                         kov::testing::NamedAfterRow());

using EsDiscutible = ServantTest;

TEST_F(EsDiscutible, AWriteHandsOneByteAndReadsBack) {
    CORBA::Object_var self = make_object(37);
    IKovBizIMoratoria_var moratorium = IKovBizIMoratoria::_narrow(self);
    for (const bool value : {true, false}) {
        SCOPED_TRACE(value);
        rt.log.clear();
        moratorium->EsDiscutible(value);
        // The setter is handed one byte; the same digit shows in the hex entry trace.
        const std::string byte = value ? "1" : "0";
        EXPECT_EQ(calls(), (Calls{
                               "KovOmsContexteCourant()",
                               "KovCrbTracerDebut(ctx1, u\"IMoratoria.EsDiscutible(%x)\", 0x" + byte + ")",
                               "KovKrnEmpilerCadreErreur(ctx1)",
                               "KovCrbObjetVersValeur(out, ref#1)",
                               "KovBizClasse548+104(ctx1, #1, " + byte + ")",
                               "KovKrnDepilerCadreErreur(ctx1)",
                               "KovCrbTracerFin(ctx1, 0)",
                           }));
        // The byte stored for object 1 at slot 548+104 must match, and a read must give the value
        // back.
        EXPECT_EQ(pair(1, 548, 104).bytes[0], value ? 1 : 0);
        EXPECT_EQ(moratorium->EsDiscutible(), value);
    }
}

TEST_F(EsDiscutible, ARuntimeErrorGivesFalseAndCode13) {
    CORBA::Object_var self = make_object(37);
    IKovBizIMoratoria_var moratorium = IKovBizIMoratoria::_narrow(self);
    // True is preloaded, so a false result can only come from the error path.
    pair(1, 548, 104).bytes[0] = 1;  // the runtime holds true
    rt.raise_at(kGetter);
    rt.log.clear();
    EXPECT_FALSE(moratorium->EsDiscutible());
    const Calls& log = calls();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(Calls(log.end() - 3, log.end()),
              (Calls{std::string(kGetter) + "(ctx1, #1)", "runtime error", "KovCrbSignalerErreur(ctx1, 13)"}));
    EXPECT_FALSE(rt.log.contains("KovCrbTracerFin"));

    rt.raise_at("KovBizClasse548+104");
    rt.log.clear();
    moratorium->EsDiscutible(false);
    EXPECT_EQ(calls().back(), "KovCrbSignalerErreur(ctx1, 13)");
    // A write whose slot raises leaves the stored byte as it was.
    EXPECT_EQ(pair(1, 548, 104).bytes[0], 1) << "the failed write changed the value";
}

}  // namespace
