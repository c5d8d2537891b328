// The business module: one class table per business class and the class
// getters by type number.
#include <string>
#include <utility>

#include "standin/offsets.h"
#include "standin/runtime.h"

namespace standin {
namespace {

template <int N>
void* LireClasse(void* ctx) {
    Runtime& rt = runtime();
    rt.log.record(("KovBizLireClasse" + std::to_string(N)).c_str(), ctx);
    return rt.class_handle(N);
}

template <int... N>
void install_class_getters(RuntimeTable& t, std::integer_sequence<int, N...>) {
    (t.set(offsets::BizLireClasse1 + 8 * N, LireClasse<N + 1>), ...);
}

}  // namespace

void install_business_module(Runtime& rt) {
    RuntimeTable& t = rt.module("KovBiz", 2).table;
    for (int n = 1; n <= 45; ++n)
        t.set_word(offsets::BizClassTable[n - 1], rt.class_tables[n - 1]->address());
    install_class_getters(t, std::make_integer_sequence<int, 45>{});
}

}  // namespace standin
