// The check both CORBA benchmark programs make before they measure: what the
// benchmarks call works on either side.
#ifndef KOV_BENCHMARKS_CORBA_READS_BACK_H
#define KOV_BENCHMARKS_CORBA_READS_BACK_H

#include "KovBiz.hh"

namespace kov::bench {

// A scalar set reads back (the quiet stand-in keeps the last one given), and
// the object attribute answers a category: the quiet stand-in keeps the first
// object it was given in the whole process, which for a later client is not
// its own.
inline bool reads_back(IKovBizIImpuestos_ptr impuestos, IKovBizICategoria_ptr categoria) {
    impuestos->Categoria(categoria);
    impuestos->Estado(7);
    impuestos->Tarifa(2.5);
    IKovBizICategoria_var read = impuestos->Categoria();
    return impuestos->Estado() == 7 && impuestos->Tarifa() == 2.5 && !CORBA::is_nil(read);
}

}  // namespace kov::bench

#endif
