// Inherited blocks of the document, accounting and party classes: an
// inherited attribute reaches the table of the class that declares it, typed
// by its own type getter and traced under the servant's own class name; the
// interfaces are flat, so a class is no case of its ancestors' interfaces and
// offers no block it does not hold.
#include <string>
#include <vector>

#include "case_names.h"
#include "servant_fixture.h"

namespace {

// One getter, as the servant of `type_number` runs it.
struct InheritedGetter {
    const char* name;
    int type_number;
    const char* attribute;
    const char* trace;
    const char* slot;        // the declaring class's table and getter slot
    const char* conversion;  // the type handle the result is converted with
};

const InheritedGetter kInheritedGetters[] = {
    {"IContrato_NumeroCronologico", 16, "NumeroCronologico", "IContrato.NumeroCronologico()",
     "KovBizClasse212+92", "kernel type 2"},
    {"IOrdenDeCompra_FechaFirma", 17, "FechaFirma", "IOrdenDeCompra.FechaFirma()", "KovBizClasse236+92",
     "kernel type 3"},
    {"IOrdenDeExpedicion_HombreDeFirma", 18, "HombreDeFirma", "IOrdenDeExpedicion.HombreDeFirma()",
     "KovBizClasse236+116", "type 23"},
    {"IFactura_HorarioDebido", 32, "HorarioDebido", "IFactura.HorarioDebido()", "KovBizClasse432+92",
     "type 35"},
    {"ICredito_Identificacion", 30, "Identificacion", "ICredito.Identificacion()", "KovBizClasse108+92",
     "kernel type 1"},
    {"IEstablecimiento_CantidadAbierta", 33, "CantidadAbierta", "IEstablecimiento.CantidadAbierta()",
     "KovBizClasse508+92", "type 45"},
    {"IPersonalEmpleado_Nombre", 23, "Nombre", "IPersonalEmpleado.Nombre()", "KovBizClasse136+108",
     "kernel type 2"},
    {"IPersonalSurtidor_EstaLimitadoA", 26, "EstaLimitadoA", "IPersonalSurtidor.EstaLimitadoA()",
     "KovBizClasse340+92", "type 21"},
    {"ICompaniaSocio_EstaLimitadoA", 43, "EstaLimitadoA", "ICompaniaSocio.EstaLimitadoA()",
     "KovBizClasse332+100", "type 38"},
    {"ICompaniaSurtidor_Sosteniendo", 42, "Sosteniendo", "ICompaniaSurtidor.Sosteniendo()",
     "KovBizClasse556+124", "type 38"},
    {"IOfertaDescontada_Precio", 20, "Precio", "IOfertaDescontada.Precio()", "KovBizClasse304+100",
     "type 45"},
};

class InheritedAttribute : public ServantTest,
                           public ::testing::WithParamInterface<InheritedGetter> {};

TEST_P(InheritedAttribute, ReachesTheDeclaringTableUnderTheServantsOwnName) {
    const InheritedGetter& g = GetParam();
    CORBA::Object_var self = make_object(g.type_number);
    rt.log.clear();
    CORBA::Request_var get = self->_request((std::string("_get_") + g.attribute).c_str());
    get->set_return_type(CORBA::_tc_Object);
    get->invoke();
    EXPECT_EQ(rt.log.matching("KovCrbTracer"),
              (Calls{"KovCrbTracerDebut(ctx1, u\"" + std::string(g.trace) + "\", null)",
                     "KovCrbTracerFin(ctx1, 0)"}));
    EXPECT_EQ(rt.log.matching("KovBizClasse"), Calls{std::string(g.slot) + "(ctx1, out, #1)"});
    EXPECT_EQ(rt.log.matching("KovCrbValeurVersObjet"),
              Calls{"KovCrbValeurVersObjet(ctx1, out, nil, " + std::string(g.conversion) + ")"});
}

INSTANTIATE_TEST_SUITE_P(Declared, InheritedAttribute, ::testing::ValuesIn(kInheritedGetters),
                         kov::testing::NamedAfterRow());

// ---------------------------------------------------------------- flat interfaces

struct FlatInterface {
    const char* name;
    int type_number;
    std::vector<const char*> not_a;       // ancestors' and sisters' interfaces
    std::vector<const char*> not_offered;  // operations of blocks the class does not hold
};

const FlatInterface kFlatInterfaces[] = {
    {"IFactura", 32, {"IKovBizIDocumentoDeContabilidad", "IKovBizIDocumento", "IKovBizIObjetoNegocio"},
     {"_get_CompaniasSocios", "_get_CantidadAbierta", "_set_Identificacion"}},
    {"IDocumentoDeContabilidad", 28, {"IKovBizIDocumento"}, {"_get_CantidadAbierta"}},
    {"IContrato", 16, {"IKovBizIDocumento", "IKovBizITransaccion"}, {"_get_Articulo"}},
    {"IOfertaCatalogo", 19, {"IKovBizITransaccion", "IKovBizIOfertaDescontada"},
     {"_get_NumeroCronologico", "_get_OfertaDescontada"}},
    {"IMoratoria", 37, {"IKovBizIObjetoNegocio"}, {"_get_NumeroCronologico", "_get_PagosDebidos"}},
    {"IPersonalCliente", 24, {"IKovBizIPersonal", "IKovBizIIndividuo", "IKovBizIPersonalSocio"},
     {"_get_Etiqueta", "_get_FechaDeLaEntrada", "_set_Identificacion"}},
    {"ICompaniaCliente", 40, {"IKovBizICompania", "IKovBizIOrganizacion", "IKovBizICompaniaSocio"},
     {"_get_Apellido", "_set_Identificacion"}},
};

class Flat : public ServantTest, public ::testing::WithParamInterface<FlatInterface> {};

TEST_P(Flat, IsItsOwnInterfaceOnlyAndOffersOnlyTheBlocksItHolds) {
    const FlatInterface& f = GetParam();
    CORBA::Object_var self = make_object(f.type_number);
    rt.log.clear();
    EXPECT_TRUE(self->_is_a(("IDL:IKovBiz" + std::string(f.name) + ":1.0").c_str()));
    for (const char* other : f.not_a)
        EXPECT_FALSE(self->_is_a(("IDL:" + std::string(other) + ":1.0").c_str())) << other;
    for (const char* operation : f.not_offered)
        EXPECT_TRUE(refused_as_unknown(self, operation)) << operation;
    EXPECT_TRUE(calls().empty()) << rt.log.text();
}

INSTANTIATE_TEST_SUITE_P(Class, Flat, ::testing::ValuesIn(kFlatInterfaces), kov::testing::NamedAfterRow());

}  // namespace
