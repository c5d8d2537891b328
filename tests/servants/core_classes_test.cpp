// What sets some core classes apart, beyond the rows every accessor follows
// (oracle_test.cpp): the article's four cases reached through its
// discriminant setter, and the interfaces that lack an accessor: the amount
// has no business-object block, the use's ServidorNegocio no setter.
#include <string>

#include "case_names.h"
#include "oracle/oracle.h"
#include "servant_fixture.h"

namespace {

using CoreClass = ServantTest;

// One case of the group Contingente: the discriminant written through the
// discriminant setter, then each attribute of the case written and read.
struct ArticleCase {
    const char* name;
    // Written through Contingente(). The switch below maps 1 to 4 to PorPedazo, PorElMetro,
    // PorPeso and PorTiempoTranscurrido.
    CORBA::UShort discriminant;
    Calls calls;  // the class-table calls, selector included
};

// Every attribute access is preceded by a KovBizClasse164+160 call with the discriminant.
// PorPedazo's single attribute thus gives five calls: discriminant write, selector, setter,
// selector, getter.
const ArticleCase kArticleCases[] = {
    {"PorPedazo", 1,
     {"KovBizClasse164+152(ctx1, #1, 1)", "KovBizClasse164+160(1)",
      "KovBizClasse164+96(ctx1, #1, 12)", "KovBizClasse164+160(1)", "KovBizClasse164+100(ctx1, #1)"}},
    {"PorElMetro", 2,
     {"KovBizClasse164+152(ctx1, #1, 2)", "KovBizClasse164+160(2)",
      "KovBizClasse164+104(ctx1, #1, 2.5)", "KovBizClasse164+160(2)",
      "KovBizClasse164+108(ctx1, #1)", "KovBizClasse164+160(2)", "KovBizClasse164+128(ctx1, #1, 7)",
      "KovBizClasse164+160(2)", "KovBizClasse164+132(ctx1, #1)"}},
    {"PorPeso", 3,
     {"KovBizClasse164+152(ctx1, #1, 3)", "KovBizClasse164+160(3)",
      "KovBizClasse164+112(ctx1, #1, 2.5)", "KovBizClasse164+160(3)",
      "KovBizClasse164+116(ctx1, #1)", "KovBizClasse164+160(3)", "KovBizClasse164+136(ctx1, #1, 7)",
      "KovBizClasse164+160(3)", "KovBizClasse164+140(ctx1, #1)"}},
    {"PorTiempoTranscurrido", 4,
     {"KovBizClasse164+152(ctx1, #1, 4)", "KovBizClasse164+160(4)",
      "KovBizClasse164+120(ctx1, #1, 2.5)", "KovBizClasse164+160(4)",
      "KovBizClasse164+124(ctx1, #1)", "KovBizClasse164+160(4)", "KovBizClasse164+144(ctx1, #1, 7)",
      "KovBizClasse164+160(4)", "KovBizClasse164+148(ctx1, #1)"}},
};

class ArticleInItsCase : public ServantTest, public ::testing::WithParamInterface<ArticleCase> {};

TEST_P(ArticleInItsCase, ReadsAndWritesTheCasesAttributesOnly) {
    const ArticleCase& c = GetParam();
    CORBA::Object_var reference = make_object(8);
    auto* article = servant_of<CKovBizIArticulo>(reference);
    // Cleared after making the object, so only the discriminant write and the accessor calls are
    // compared.
    rt.log.clear();
    article->Contingente(c.discriminant);
    switch (c.discriminant) {
        case 1:
            article->Contingente_PorPedazo_Cantidad(12);
            EXPECT_EQ(article->Contingente_PorPedazo_Cantidad(), 12);
            break;
        case 2:
            article->Contingente_PorElMetro_Dimension(2.5);
            EXPECT_EQ(article->Contingente_PorElMetro_Dimension(), 2.5);
            article->Contingente_PorElMetro_Unidad(7);
            EXPECT_EQ(article->Contingente_PorElMetro_Unidad(), 7);
            break;
        case 3:
            article->Contingente_PorPeso_Dimension(2.5);
            EXPECT_EQ(article->Contingente_PorPeso_Dimension(), 2.5);
            article->Contingente_PorPeso_Unidad(7);
            EXPECT_EQ(article->Contingente_PorPeso_Unidad(), 7);
            break;
        case 4:
            article->Contingente_PorTiempoTranscurrido_Dimension(2.5);
            EXPECT_EQ(article->Contingente_PorTiempoTranscurrido_Dimension(), 2.5);
            article->Contingente_PorTiempoTranscurrido_Unidad(7);
            EXPECT_EQ(article->Contingente_PorTiempoTranscurrido_Unidad(), 7);
            break;
    }
    // Only class-table calls are compared, in order, with the row; conversions and traces are left
    // out.
    EXPECT_EQ(rt.log.matching("KovBizClasse"), c.calls);
    EXPECT_FALSE(rt.log.contains("KovCrbSignalerErreur")) << rt.log.text();
    // Any other case's attribute is refused, before its slot.
    rt.log.clear();
    // Cases 2 to 4 read PorPedazo's attribute and case 1 reads PorPeso's, so the attribute read
    // always belongs to another case.
    if (c.discriminant != 1) {
        EXPECT_EQ(article->Contingente_PorPedazo_Cantidad(), 0);
    } else {
        EXPECT_EQ(article->Contingente_PorPeso_Dimension(), 0.0);
    }
    // The refusal signals error 13 last and answers 0.
    EXPECT_EQ(rt.log.lines().back(), "KovCrbSignalerErreur(ctx1, 13)");
    // The one class-table call logged is the selector that refused the read, so the attribute's
    // own slot is never reached.
    EXPECT_EQ(rt.log.matching("KovBizClasse").size(), 1u) << "the selector only";
}

INSTANTIATE_TEST_SUITE_P(Contingente, ArticleInItsCase, ::testing::ValuesIn(kArticleCases),
                         kov::testing::NamedAfterRow());

TEST_F(CoreClass, TheAmountHasNoBusinessObjectBlock) {
    // Each getter declared by IObjetoNegocio must be refused as an unknown operation without any
    // runtime call. The object is IKovBizTCantidad and not IKovBizIObjetoNegocio.
    CORBA::Object_var amount = make_object(45);
    rt.log.clear();
    for (const oracle::Attribute& a : oracle::core::kAttributes) {
        if (!oracle::same(a.declared_by, "IObjetoNegocio")) continue;
        EXPECT_TRUE(refused_as_unknown(amount, std::string("_get_") + a.name)) << a.name;
    }
    EXPECT_TRUE(calls().empty()) << rt.log.text();
    EXPECT_TRUE(amount->_is_a("IDL:IKovBizTCantidad:1.0"));
    EXPECT_FALSE(amount->_is_a("IDL:IKovBizIObjetoNegocio:1.0"));
}

TEST_F(CoreClass, ServidorNegocioOfAUseHasNoSetter) {
    // The setter is refused as an unknown operation before the servant reaches the runtime.
    CORBA::Object_var use = make_object(7);
    rt.log.clear();
    EXPECT_TRUE(refused_as_unknown(use, "_set_ServidorNegocio"));
    EXPECT_TRUE(calls().empty()) << rt.log.text();
}

}  // namespace
