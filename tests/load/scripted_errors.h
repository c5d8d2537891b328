// The runtime errors the load test's host is scripted with, and what its
// clients expect of them: the host's stand-in runtime takes the rules from
// KOV_STANDIN_RAISE, the clients check the failure values.
#ifndef KOV_TESTS_LOAD_SCRIPTED_ERRORS_H
#define KOV_TESTS_LOAD_SCRIPTED_ERRORS_H

namespace load {

// The business object's Estado getter refuses to answer this byte: a client
// that wrote it reads 0.
constexpr unsigned kRefusedEstado = 238;

// By call name, as the stand-in logs them:
// - Estado's getter (IObjetoNegocio, +140) whenever it would answer 238;
// - a contract's assignment (IContrato, +12): Afectar changes nothing;
// - a category's inequality (ICategoria, +20): Diferente answers nil;
// - a profit centre's creation (ICentroDeBeneficios, +4): nil.
constexpr const char* kRaiseRules =
    "KovBizClasse108+140=238,KovBizClasse236+12,KovBizClasse112+20,KovBizClasse192+4";

}  // namespace load

#endif
