// The check both CORBA benchmark programs make before they measure: what the
// benchmarks call works on either side.
#ifndef KOV_BENCHMARKS_CORBA_READS_BACK_H
#define KOV_BENCHMARKS_CORBA_READS_BACK_H

#include "KovBiz.hh"

namespace kov::bench {

// A value set reads back (the quiet stand-in keeps the last one given), and
// the object attribute answers the category set first.
inline bool reads_back(IKovBizIImpuestos_ptr impuestos, IKovBizICategoria_ptr categoria) {
    impuestos->Categoria(categoria);
    impuestos->Estado(7);
    impuestos->Tarifa(2.5);
    IKovBizICategoria_var read = impuestos->Categoria();
    return impuestos->Estado() == 7 && impuestos->Tarifa() == 2.5 && !CORBA::is_nil(read) &&
           read->_is_equivalent(categoria);
}

}  // namespace kov::bench

#endif
