// The kernel: error frames, field access, the variant check, interface
// publication, error signalling.
#include <cstring>

#include "standin/offsets.h"
#include "standin/runtime.h"

namespace standin {
namespace {

// Logs the call and answers the scripted result, else 5.
uint32_t LireEtat(void* p) {
    Runtime& rt = runtime();
    rt.log.record("KovKrnLireEtat", p);
    return rt.script.result("KovKrnLireEtat", 5);
}

uint32_t Signaler(void* p, uint32_t etat, const char16_t* code, const char16_t* module,
                  uint32_t a, uint32_t b, uint32_t c) {
    Runtime& rt = runtime();
    rt.log.record("KovKrnSignaler", p, etat, code, module, a, b, c);
    // Every argument is only logged; the answer is the scripted result, else 0x77.
    return rt.script.result("KovKrnSignaler", 0x77);
}

struct __jmp_buf_tag* EmpilerCadreErreur(void* ctx) {
    Runtime& rt = runtime();
    rt.log.record("KovKrnEmpilerCadreErreur", ContextArg{ctx});
    // Answers the jump buffer that Runtime::push_frame yields for ctx.
    return rt.push_frame(ctx);
}

void DepilerCadreErreur(void* ctx) {
    Runtime& rt = runtime();
    rt.log.record("KovKrnDepilerCadreErreur", ContextArg{ctx});
    rt.pop_frame(ctx);
}

// Field access: the bytes of the object a runtime value designates, copied
// under the store's lock. A value that designates nothing reads zeros and
// takes no write.
bool read_field(const KovVmValeur* value, uint32_t offset, void* out, uint32_t width) {
    // Returns false and leaves out untouched when the value designates nothing or the span runs
    // past the end of data, so callers seed out with zero first.
    ObjectStore& objects = runtime().objects;
    std::lock_guard<std::mutex> guard(objects.contents());
    RuntimeObject* object = objects.find(ObjectStore::designated(value));
    if (object == nullptr || offset + width > sizeof object->data) return false;
    std::memcpy(out, object->data + offset, width);
    return true;
}

void write_field(const KovVmValeur* value, uint32_t offset, const void* in, uint32_t width) {
    ObjectStore& objects = runtime().objects;
    std::lock_guard<std::mutex> guard(objects.contents());
    RuntimeObject* object = objects.find(ObjectStore::designated(value));
    if (object == nullptr || offset + width > sizeof object->data) return;
    std::memcpy(object->data + offset, in, width);
}

uint32_t LireOctet(void* ctx, KovVmValeur* value, uint32_t offset) {
    Runtime& rt = runtime();
    rt.log.record("KovKrnLireOctet", ContextArg{ctx}, ValueArg{value}, offset);
    rt.reached("KovKrnLireOctet", ctx);
    // The stored byte becomes the fallback, so a scripted result overrides what the object holds;
    // an unknown value reads 0.
    unsigned char byte = 0;
    read_field(value, offset, &byte, 1);
    return rt.script.result("KovKrnLireOctet", byte);
}

double LireReel(void* ctx, KovVmValeur* value, uint32_t offset) {
    Runtime& rt = runtime();
    rt.log.record("KovKrnLireReel", ContextArg{ctx}, ValueArg{value}, offset);
    rt.reached("KovKrnLireReel", ctx);
    double real = 0.0;
    // Not scriptable, since Script holds only uint32_t results.
    read_field(value, offset, &real, sizeof real);
    return real;
}

void EcrireOctet(void* ctx, KovVmValeur* value, uint32_t offset, uint32_t byte) {
    Runtime& rt = runtime();
    rt.log.record("KovKrnEcrireOctet", ContextArg{ctx}, ValueArg{value}, offset, byte);
    rt.reached("KovKrnEcrireOctet", ctx);
    // Only the low byte is stored: 0x1FF writes 0xFF.
    const unsigned char low = static_cast<unsigned char>(byte);
    write_field(value, offset, &low, 1);
}

void EcrireReel(void* ctx, KovVmValeur* value, uint32_t offset, double real, uint32_t zero) {
    Runtime& rt = runtime();
    // zero is only logged.
    rt.log.record("KovKrnEcrireReel", ContextArg{ctx}, ValueArg{value}, offset, Real{real}, zero);
    rt.reached("KovKrnEcrireReel", ctx);
    write_field(value, offset, &real, sizeof real);
}

// Does not return when the cases differ: the error leaves through the frame.
void VerifierVariante(void* ctx, uint32_t current, uint32_t expected, const char16_t* name) {
    Runtime& rt = runtime();
    rt.log.record("KovKrnVerifierVariante", ContextArg{ctx}, current, expected, name);
    rt.reached("KovKrnVerifierVariante", ctx);
    // Mismatching cases raise the error for ctx; equal cases return normally.
    if (current != expected) rt.raise_error(ctx);
}

uint32_t PublierInterface(void* table, uint32_t size, const char16_t* name) {
    Runtime& rt = runtime();
    rt.log.record("KovKrnPublierInterface", table, size, name);
    // The table, size and name are only logged; the answer is scripted, else 1.
    return rt.script.result("KovKrnPublierInterface", 1);
}

// Copied by the module into the interface entries it does not implement.
uint32_t EntreeParDefaut() {
    runtime().log.record("KovKrnEntreeParDefaut");
    // Returns 0 without consulting the script.
    return 0;
}

}  // namespace

// Exposes the default entry's address for a module to copy into its unimplemented slots.
void* kernel_default_entry() { return reinterpret_cast<void*>(EntreeParDefaut); }

void install_kernel(Runtime& rt) {
    // Each set stores a handler at its offset in the table that this KovKrn module yields.
    RuntimeTable& t = rt.module("KovKrn", 1).table;
    t.set(offsets::KrnLireEtat, LireEtat);
    t.set(offsets::KrnSignaler, Signaler);
    t.set(offsets::KrnEmpilerCadreErreur, EmpilerCadreErreur);
    t.set(offsets::KrnDepilerCadreErreur, DepilerCadreErreur);
    t.set(offsets::KrnLireOctet, LireOctet);
    t.set(offsets::KrnLireReel, LireReel);
    t.set(offsets::KrnEcrireOctet, EcrireOctet);
    t.set(offsets::KrnEcrireReel, EcrireReel);
    t.set(offsets::KrnVerifierVariante, VerifierVariante);
    t.set(offsets::KrnEntreeParDefaut, EntreeParDefaut);
    t.set(offsets::KrnPublierInterface, PublierInterface);
}

}  // namespace standin
