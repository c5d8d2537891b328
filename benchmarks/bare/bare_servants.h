// Bare servants: the module's own IDL interfaces (IKovBizIImpuestos,
// IKovBizICategoria) served the way a team would write them by hand on the
// ORB's skeletons, with no runtime behind them: every attribute a field of
// the servant, every other operation answering its failure value. They are
// the other side of each pair the benchmarks measure.
//
// Each object belongs to one client at a time (the benchmarks give every
// client objects of its own), as a hand-written servant without a lock
// expects.
#ifndef KOV_BENCHMARKS_BARE_BARE_SERVANTS_H
#define KOV_BENCHMARKS_BARE_BARE_SERVANTS_H

#include <cstdint>

#include "BareFabrica.hh"
#include "KovBiz.hh"

namespace kov::bench {

// An object attribute: a reference kept by the servant; the getter hands out
// a new reference to it.
template <class Interface>
class ObjectField {
public:
    typename Interface::_ptr_type get() const { return Interface::_duplicate(value_.in()); }
    void set(typename Interface::_ptr_type value) { value_ = Interface::_duplicate(value); }

private:
    typename Interface::_var_type value_;
};

// The attributes and operations every business interface repeats (the IDL is
// flat), on the skeleton of one of them.
template <class Skeleton>
class BareBusinessObject : public Skeleton {
public:
    CORBA::ULongLong ObjetKov() override { return reinterpret_cast<uintptr_t>(this); }
    IKovKrnTipo_ptr EsCasoDe() override { return IKovKrnTipo::_nil(); }
    IKovKrnBinario_ptr Identificacion() override { return IKovKrnBinario::_nil(); }
    IKovKrnCaracter_ptr VersionNegocio() override { return version_.get(); }
    void VersionNegocio(IKovKrnCaracter_ptr value) override { version_.set(value); }
    IKovBizIUsuario_ptr CreadoCerca() override { return created_by_.get(); }
    void CreadoCerca(IKovBizIUsuario_ptr value) override { created_by_.set(value); }
    IKovKrnFecha_ptr CreadoDel() override { return created_on_.get(); }
    void CreadoDel(IKovKrnFecha_ptr value) override { created_on_.set(value); }
    IKovBizIUsuario_ptr ModificadoCerca() override { return modified_by_.get(); }
    void ModificadoCerca(IKovBizIUsuario_ptr value) override { modified_by_.set(value); }
    IKovKrnFecha_ptr Modifico() override { return modified_on_.get(); }
    void Modifico(IKovKrnFecha_ptr value) override { modified_on_.set(value); }
    CORBA::UShort Estado() override { return estado_; }
    void Estado(CORBA::UShort value) override { estado_ = value; }
    IKovBizICategoria_ptr Categoria() override { return categoria_.get(); }
    void Categoria(IKovBizICategoria_ptr value) override { categoria_.set(value); }
    IKovKrnCaracter_ptr Comentario() override { return comentario_.get(); }
    void Comentario(IKovKrnCaracter_ptr value) override { comentario_.set(value); }

    CORBA::Boolean Iguales(IKovKrnObjeto_ptr) override { return false; }
    void Convertir(IKovKrnObjeto_ptr) override {}
    CORBA::Long CreadoPorElServidor() override { return 0; }
    CORBA::Long CreadoPorElProceso() override { return 0; }
    IKovKrnDeposito_ptr CreoEnElDeposito() override { return IKovKrnDeposito::_nil(); }
    IKovKrnObjeto_ptr Copiar(IKovKrnDeposito_ptr, CORBA::UShort) override { return IKovKrnObjeto::_nil(); }
    void Exportar() override {}
    IKovKrnObjeto_ptr LeerCaracteristica(IKovKrnCaracter_ptr) override { return IKovKrnObjeto::_nil(); }
    void EscribirCaracteristica(IKovKrnCaracter_ptr, IKovKrnObjeto_ptr) override {}
    IKovKrnObjeto_ptr IncrementarDecrementarCaracteristica(IKovKrnCaracter_ptr, CORBA::Boolean,
                                                           CORBA::Boolean) override {
        return IKovKrnObjeto::_nil();
    }
    void SuprimirCaracteristica(IKovKrnCaracter_ptr) override {}
    IKovKrnCaracter_ptr EnumerarCaracteristicas(CORBA::Long, IKovKrnTipo_out tipo, CORBA::Boolean& indicador,
                                                IKovKrnCaracter_out nombre, IKovKrnCaracter_out texto) override {
        tipo = IKovKrnTipo::_nil();
        indicador = false;
        nombre = IKovKrnCaracter::_nil();
        texto = IKovKrnCaracter::_nil();
        return IKovKrnCaracter::_nil();
    }

private:
    ObjectField<IKovKrnCaracter> version_;
    ObjectField<IKovBizIUsuario> created_by_;
    ObjectField<IKovKrnFecha> created_on_;
    ObjectField<IKovBizIUsuario> modified_by_;
    ObjectField<IKovKrnFecha> modified_on_;
    CORBA::UShort estado_ = 0;
    ObjectField<IKovBizICategoria> categoria_;
    ObjectField<IKovKrnCaracter> comentario_;
};

class BareImpuestos : public BareBusinessObject<POA_IKovBizIImpuestos> {
public:
    CORBA::Double Tarifa() override { return tarifa_; }
    void Tarifa(CORBA::Double value) override { tarifa_ = value; }
    void Afectar(IKovBizIImpuestos_ptr) override {}
    IKovKrnBoleano_ptr Igual(IKovBizIImpuestos_ptr) override { return IKovKrnBoleano::_nil(); }
    IKovKrnBoleano_ptr Diferente(IKovBizIImpuestos_ptr) override { return IKovKrnBoleano::_nil(); }

private:
    CORBA::Double tarifa_ = 0.0;
};

class BareCategoria : public BareBusinessObject<POA_IKovBizICategoria> {
public:
    IKovKrnCaracter_ptr Etiqueta() override { return etiqueta_.get(); }
    void Etiqueta(IKovKrnCaracter_ptr value) override { etiqueta_.set(value); }
    IKovKrnIColeccion_ptr CategoriasSecundarias() override { return secundarias_.get(); }
    void CategoriasSecundarias(IKovKrnIColeccion_ptr value) override { secundarias_.set(value); }
    IKovKrnIColeccion_ptr ObjetosClasificados() override { return clasificados_.get(); }
    void ObjetosClasificados(IKovKrnIColeccion_ptr value) override { clasificados_.set(value); }
    void Afectar(IKovBizICategoria_ptr) override {}
    IKovKrnBoleano_ptr Igual(IKovBizICategoria_ptr) override { return IKovKrnBoleano::_nil(); }
    IKovKrnBoleano_ptr Diferente(IKovBizICategoria_ptr) override { return IKovKrnBoleano::_nil(); }

private:
    ObjectField<IKovKrnCaracter> etiqueta_;
    ObjectField<IKovKrnIColeccion> secundarias_;
    ObjectField<IKovKrnIColeccion> clasificados_;
};

// Each creation activates a new servant in the default adapter (as _this()
// does for the module's servants) and hands out a new reference to it; the
// adapter keeps the servant.
template <class Servant>
auto activate(Servant* servant) {
    auto reference = servant->_this();
    servant->_remove_ref();  // the adapter holds it from now on
    return reference;
}

class BareFabricaServant : public POA_BareFabrica {
public:
    IKovBizICategoria_ptr ICategoria1() override { return activate(new BareCategoria); }
    IKovBizIImpuestos_ptr IImpuestos1() override { return activate(new BareImpuestos); }
};

}  // namespace kov::bench

#endif
