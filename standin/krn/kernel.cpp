// The kernel: error frames, interface publication, error signalling.
#include "standin/offsets.h"
#include "standin/runtime.h"

namespace standin {
namespace {

uint32_t LireEtat(void* p) {
    Runtime& rt = runtime();
    rt.log.record("KovKrnLireEtat", p);
    return rt.script.result("KovKrnLireEtat", 5);
}

uint32_t Signaler(void* p, uint32_t etat, const char16_t* code, const char16_t* module,
                  uint32_t a, uint32_t b, uint32_t c) {
    Runtime& rt = runtime();
    rt.log.record("KovKrnSignaler", p, etat, code, module, a, b, c);
    return rt.script.result("KovKrnSignaler", 0x77);
}

struct __jmp_buf_tag* EmpilerCadreErreur(void* ctx) {
    Runtime& rt = runtime();
    rt.log.record("KovKrnEmpilerCadreErreur", ctx);
    return rt.push_frame(ctx);
}

void DepilerCadreErreur(void* ctx) {
    Runtime& rt = runtime();
    rt.log.record("KovKrnDepilerCadreErreur", ctx);
    rt.pop_frame(ctx);
}

uint32_t PublierInterface(void* table, uint32_t size, const char16_t* name) {
    Runtime& rt = runtime();
    rt.log.record("KovKrnPublierInterface", table, size, name);
    return rt.script.result("KovKrnPublierInterface", 1);
}

// Copied by the module into the interface entries it does not implement.
uint32_t EntreeParDefaut() {
    runtime().log.record("KovKrnEntreeParDefaut");
    return 0;
}

}  // namespace

void* kernel_default_entry() { return reinterpret_cast<void*>(EntreeParDefaut); }

void install_kernel(Runtime& rt) {
    RuntimeTable& t = rt.module("KovKrn", 1).table;
    t.set(offsets::KrnLireEtat, LireEtat);
    t.set(offsets::KrnSignaler, Signaler);
    t.set(offsets::KrnEmpilerCadreErreur, EmpilerCadreErreur);
    t.set(offsets::KrnDepilerCadreErreur, DepilerCadreErreur);
    t.set(offsets::KrnEntreeParDefaut, EntreeParDefaut);
    t.set(offsets::KrnPublierInterface, PublierInterface);
}

}  // namespace standin
