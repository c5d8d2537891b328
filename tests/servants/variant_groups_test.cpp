// The variant groups of the document classes: the transaction's group
// ClaseDeLaTransaccion, which the contract, the two orders and the two offers
// inherit, and the discounted offer's own group ClaseDelDescuento beside it.
// The case is what the group's own selector answers (scripted here), checked
// by the kernel before any slot of the attribute; the discriminant setters
// write the low byte with no check. Calls go through the ORB by operation
// name, as a client's do.
#include <string>
#include <tuple>

#include "case_names.h"
#include "servant_fixture.h"

namespace {

constexpr const char* kTransactionSelector = "KovBizClasse228+144";
constexpr const char* kDiscountSelector = "KovBizClasse316+144";

// ---------------------------------------------------------------- requests

std::string read_reference(CORBA::Object_ptr self, const std::string& attribute) {
    CORBA::Request_var get = self->_request(("_get_" + attribute).c_str());
    get->set_return_type(CORBA::_tc_Object);
    get->invoke();
    CORBA::Object_var result;
    if (!(get->return_value() >>= CORBA::Any::to_object(result.out()))) return "not a reference";
    return ServantTest::designated(result.in());
}

void write_reference(CORBA::Object_ptr self, const std::string& attribute, CORBA::Object_ptr value) {
    CORBA::Request_var set = self->_request(("_set_" + attribute).c_str());
    set->add_in_arg() <<= value;
    set->invoke();
}

// ---------------------------------------------------------------- the transaction's group

// The classes that hold the transaction's group, each with its own servant.
struct Holder {
    const char* name;
    int type_number;
};
const Holder kHolders[] = {
    {"ITransaccion", 15},   {"IContrato", 16},       {"IOrdenDeCompra", 17},
    {"IOrdenDeExpedicion", 18}, {"IOfertaCatalogo", 19}, {"IOfertaDescontada", 20},
};

// An attribute of the transaction's table at 228: its slots and the case it
// belongs to (0: outside the group).
struct TransactionAttribute {
    const char* name;
    uint32_t setter;
    int expected_case;
    const char* case_name;
};
const TransactionAttribute kTransactionAttributes[] = {
    {"ClaseDeLaTransaccion_Comprando_CompaniasSurtidores", 88, 1, "Comprando"},
    {"ClaseDeLaTransaccion_Comprando_ContactosSurtidores", 96, 1, "Comprando"},
    {"ClaseDeLaTransaccion_Venta_CompaniasClientes", 104, 2, "Venta"},
    {"ClaseDeLaTransaccion_Venta_ContactosClientes", 112, 2, "Venta"},
    {"CompaniasSocios", 128, 0, nullptr},
    {"ContactosSocios", 136, 0, nullptr},
};

// What the selector answers: 1 and 2 admit their case, 3 neither.
const int kSelectorAnswers[] = {1, 2, 3};

class TransactionGroup : public ServantTest,
                         public ::testing::WithParamInterface<std::tuple<Holder, int>> {};

TEST_P(TransactionGroup, OnlyTheAnsweredCaseReachesItsSlotsAndTheRestAlways) {
    const Holder& holder = std::get<0>(GetParam());
    const int answer = std::get<1>(GetParam());
    CORBA::Object_var self = make_object(holder.type_number);                             // #1
    CORBA::Object_var collection = standin::new_kernel_value(standin::kIColeccion, "c");  // #2
    rt.script.set_default(kTransactionSelector, answer);
    const std::string selector_call = std::string(kTransactionSelector) + "(0)";

    for (const TransactionAttribute& a : kTransactionAttributes) {
        SCOPED_TRACE(a.name);
        const std::string setter = "KovBizClasse228+" + std::to_string(a.setter);
        const std::string getter = "KovBizClasse228+" + std::to_string(a.setter + 4);

        rt.log.clear();
        write_reference(self, a.name, collection);
        const Calls after_set = calls();
        const Calls set_table_calls = rt.log.matching("KovBizClasse");
        const size_t set_conversions = rt.log.matching("KovCrbObjetVersValeur").size();

        rt.log.clear();
        const std::string read = read_reference(self, a.name);
        const Calls get_table_calls = rt.log.matching("KovBizClasse");

        if (a.expected_case == 0) {
            // Outside the group: no discriminant, no selector, no check.
            EXPECT_EQ(set_table_calls, Calls{setter + "(ctx1, #1, #2)"});
            EXPECT_EQ(get_table_calls, Calls{getter + "(ctx1, out, #1)"});
            EXPECT_FALSE(rt.log.contains("KovKrnLireOctet"));
            EXPECT_FALSE(rt.log.contains("KovKrnVerifierVariante"));
            EXPECT_EQ(read, "ref#2");
            continue;
        }
        const std::string check = "KovKrnVerifierVariante(ctx1, " + std::to_string(answer) + ", " +
                                  std::to_string(a.expected_case) + ", u\"" + a.case_name + "\")";
        EXPECT_EQ(rt.log.matching("KovKrnVerifierVariante"), Calls{check});
        if (a.expected_case == answer) {
            EXPECT_EQ(set_table_calls, (Calls{selector_call, setter + "(ctx1, #1, #2)"}));
            EXPECT_EQ(get_table_calls, (Calls{selector_call, getter + "(ctx1, out, #1)"}));
            EXPECT_EQ(read, "ref#2");
            EXPECT_FALSE(rt.log.contains("KovCrbSignalerErreur")) << rt.log.text();
        } else {
            // Only the selector is called; a setter converts self alone.
            EXPECT_EQ(set_table_calls, Calls{selector_call});
            EXPECT_EQ(set_conversions, 1u) << "the argument was converted";
            EXPECT_EQ(after_set.back(), "KovCrbSignalerErreur(ctx1, 13)");
            EXPECT_EQ(get_table_calls, Calls{selector_call});
            EXPECT_EQ(calls().back(), "KovCrbSignalerErreur(ctx1, 13)");
            EXPECT_FALSE(rt.log.contains("KovCrbTracerFin")) << "an unwound call has no exit";
            EXPECT_EQ(read, "nil");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryHolder, TransactionGroup,
                         ::testing::Combine(::testing::ValuesIn(kHolders),
                                            ::testing::ValuesIn(kSelectorAnswers)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_SelectorAnswers" +
                                    std::to_string(std::get<1>(info.param));
                         });

// ---------------------------------------------------------------- the discounted offer's two groups

using DiscountedOffer = ServantTest;

// With the transaction's selector answering 1 and the discount's 2, each
// variant access asks its own group's selector only, and each outcome follows
// that answer alone.
TEST_F(DiscountedOffer, EachAccessAsksOnlyItsOwnGroupsSelector) {
    struct Row {
        const char* attribute;
        const char* selector;
        int answer;
        int expected_case;
        const char* case_name;
        const char* getter;  // the slot a getter in its case calls
    };
    const Row rows[] = {
        {"ClaseDeLaTransaccion_Comprando_CompaniasSurtidores", kTransactionSelector, 1, 1, "Comprando", "KovBizClasse228+92"},
        {"ClaseDeLaTransaccion_Comprando_ContactosSurtidores", kTransactionSelector, 1, 1, "Comprando", "KovBizClasse228+100"},
        {"ClaseDeLaTransaccion_Venta_CompaniasClientes", kTransactionSelector, 1, 2, "Venta", nullptr},
        {"ClaseDeLaTransaccion_Venta_ContactosClientes", kTransactionSelector, 1, 2, "Venta", nullptr},
        {"ClaseDelDescuento_ArregloDelDescuento_Descuento", kDiscountSelector, 2, 1, "ArregloDelDescuento", nullptr},
        {"ClaseDelDescuento_DescuentoProporcional_Porciento", kDiscountSelector, 2, 2, "DescuentoProporcional", "KovBizClasse316+108"},
        {"ClaseDelDescuento_DescuentoOtro_ComputarDescuento", kDiscountSelector, 2, 3, "DescuentoOtro", nullptr},
    };
    CORBA::Object_var self = make_object(20);
    object(1).data[33] = 7;  // both selectors are handed this byte
    rt.script.set_default(kTransactionSelector, 1);
    rt.script.set_default(kDiscountSelector, 2);

    for (const Row& row : rows) {
        SCOPED_TRACE(row.attribute);
        const bool in_case = row.answer == row.expected_case;
        const bool is_double = std::string(row.attribute).find("Porciento") != std::string::npos;
        rt.log.clear();
        CORBA::Request_var get = self->_request((std::string("_get_") + row.attribute).c_str());
        get->set_return_type(is_double ? CORBA::_tc_double : CORBA::_tc_Object);
        get->invoke();
        EXPECT_EQ(rt.log.matching("KovKrnLireOctet"), Calls{"KovKrnLireOctet(ctx1, #1, 33)"});
        Calls expected{std::string(row.selector) + "(7)"};
        if (in_case) expected.push_back(std::string(row.getter) + (is_double ? "(ctx1, #1)" : "(ctx1, out, #1)"));
        EXPECT_EQ(rt.log.matching("KovBizClasse"), expected);
        EXPECT_EQ(rt.log.matching("KovKrnVerifierVariante"),
                  Calls{"KovKrnVerifierVariante(ctx1, " + std::to_string(row.answer) + ", " +
                        std::to_string(row.expected_case) + ", u\"" + row.case_name + "\")"});
        EXPECT_EQ(rt.log.contains("KovCrbSignalerErreur(ctx1, 13)"), !in_case) << rt.log.text();
    }
}

// The percentage: an 8-byte double both ways, written and read in its case,
// refused in another with 0.0 and an entry trace with no exit.
TEST_F(DiscountedOffer, PorcientoCarriesTheDoubleUnchangedInItsCaseOnly) {
    CORBA::Object_var self = make_object(20);
    IKovBizIOfertaDescontada_var offer = IKovBizIOfertaDescontada::_narrow(self);
    object(1).data[33] = 2;
    rt.log.clear();
    offer->ClaseDelDescuento_DescuentoProporcional_Porciento(12.5);
    EXPECT_EQ(rt.log.matching("KovCrbTracerDebut"),
              Calls{R"~(KovCrbTracerDebut(ctx1, u"IOfertaDescontada.Porciento(%lf)", 12.5))~"});
    EXPECT_EQ(rt.log.matching("KovBizClasse"),
              (Calls{"KovBizClasse316+144(2)", "KovBizClasse316+104(ctx1, #1, 12.5)"}));
    EXPECT_EQ(offer->ClaseDelDescuento_DescuentoProporcional_Porciento(), 12.5);

    object(1).data[33] = 1;
    rt.log.clear();
    EXPECT_EQ(offer->ClaseDelDescuento_DescuentoProporcional_Porciento(), 0.0);
    EXPECT_EQ(rt.log.matching("KovCrbTracer"),
              Calls{R"~(KovCrbTracerDebut(ctx1, u"IOfertaDescontada.Porciento()", null))~"});
    EXPECT_EQ(rt.log.matching("KovBizClasse"), Calls{"KovBizClasse316+144(1)"});
    EXPECT_EQ(calls().back(), "KovCrbSignalerErreur(ctx1, 13)");
}

// ---------------------------------------------------------------- discriminant setters

// Each servant that holds a group has one setter per group, outside the IDL,
// writing through the declaring class's table.
struct DiscriminantSetter {
    const char* name;
    int type_number;
    const char* trace;
    const char* slot;  // the declaring class's discriminant setter
    void (*set)(ServantTest&, CORBA::Object_ptr, CORBA::UShort);
};

template <class Servant>
void set_transaction_kind(ServantTest& t, CORBA::Object_ptr self, CORBA::UShort value) {
    t.servant_of<Servant>(self)->ClaseDeLaTransaccion(value);
}

const DiscriminantSetter kDiscriminantSetters[] = {
    {"ITransaccion_ClaseDeLaTransaccion", 15, "ITransaccion.ClaseDeLaTransaccion(%x)", "KovBizClasse228+120",
     set_transaction_kind<CKovBizITransaccion>},
    {"IContrato_ClaseDeLaTransaccion", 16, "IContrato.ClaseDeLaTransaccion(%x)", "KovBizClasse228+120",
     set_transaction_kind<CKovBizIContrato>},
    {"IOrdenDeCompra_ClaseDeLaTransaccion", 17, "IOrdenDeCompra.ClaseDeLaTransaccion(%x)", "KovBizClasse228+120",
     set_transaction_kind<CKovBizIOrdenDeCompra>},
    {"IOrdenDeExpedicion_ClaseDeLaTransaccion", 18, "IOrdenDeExpedicion.ClaseDeLaTransaccion(%x)",
     "KovBizClasse228+120", set_transaction_kind<CKovBizIOrdenDeExpedicion>},
    {"IOfertaCatalogo_ClaseDeLaTransaccion", 19, "IOfertaCatalogo.ClaseDeLaTransaccion(%x)", "KovBizClasse228+120",
     set_transaction_kind<CKovBizIOfertaCatalogo>},
    {"IOfertaDescontada_ClaseDeLaTransaccion", 20, "IOfertaDescontada.ClaseDeLaTransaccion(%x)",
     "KovBizClasse228+120", set_transaction_kind<CKovBizIOfertaDescontada>},
    {"IOfertaDescontada_ClaseDelDescuento", 20, "IOfertaDescontada.ClaseDelDescuento(%x)", "KovBizClasse316+120",
     [](ServantTest& t, CORBA::Object_ptr self, CORBA::UShort value) {
         t.servant_of<CKovBizIOfertaDescontada>(self)->ClaseDelDescuento(value);
     }},
};

class DiscriminantSetterOf : public ServantTest,
                             public ::testing::WithParamInterface<DiscriminantSetter> {};

TEST_P(DiscriminantSetterOf, HandsTheLowByteWithNoCaseCheck) {
    const DiscriminantSetter& s = GetParam();
    CORBA::Object_var self = make_object(s.type_number);
    rt.log.clear();
    s.set(*this, self, 258);
    EXPECT_EQ(calls(), (Calls{
                           "KovOmsContexteCourant()",
                           "KovCrbTracerDebut(ctx1, u\"" + std::string(s.trace) + "\", 0x102)",
                           "KovKrnEmpilerCadreErreur(ctx1)",
                           "KovCrbObjetVersValeur(out, ref#1)",
                           std::string(s.slot) + "(ctx1, #1, 2)",
                           "KovKrnDepilerCadreErreur(ctx1)",
                           "KovCrbTracerFin(ctx1, 0)",
                       }));
    // The next variant access asks the selector again, with the new byte.
    rt.log.clear();
    read_reference(self, "ClaseDeLaTransaccion_Venta_CompaniasClientes");
    EXPECT_EQ(rt.log.matching(kTransactionSelector), Calls{std::string(kTransactionSelector) + "(2)"});
}

INSTANTIATE_TEST_SUITE_P(EverySetter, DiscriminantSetterOf, ::testing::ValuesIn(kDiscriminantSetters),
                         kov::testing::NamedAfterRow());

}  // namespace
