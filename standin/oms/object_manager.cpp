// The object manager: task contexts, object cells, attachment, class test.
#include <cstring>

#include "standin/offsets.h"
#include "standin/runtime.h"

namespace standin {
namespace {

// Answers 1 only when both arguments are the same pointer, 0 otherwise, and hands that value to
// the script with the call's name, which may answer in its place.
uint32_t MemeClasse(void* given, void* handle) {
    Runtime& rt = runtime();
    rt.log.record("KovOmsMemeClasse", given, handle);
    return rt.script.result("KovOmsMemeClasse", given == handle ? 1 : 0);
}

// Clears exactly one KovVmValeur, so the cell must have at least that many writable bytes. The
// call is logged and marked as reached before the write.
void InitialiserCellule(void* cell) {
    Runtime& rt = runtime();
    rt.log.record("KovOmsInitialiserCellule", cell);
    rt.reached("KovOmsInitialiserCellule");
    std::memset(cell, 0, sizeof(KovVmValeur));
}

uint32_t Actif() {
    Runtime& rt = runtime();
    rt.log.record("KovOmsActif");
    return rt.script.result("KovOmsActif", 0);
}

void* CreerContexte() {
    Runtime& rt = runtime();
    rt.log.record("KovOmsCreerContexte");
    return rt.create_context();
}

void* ContexteCourant() {
    Runtime& rt = runtime();
    rt.log.record("KovOmsContexteCourant");
    return rt.current_context();
}

// Only logs the context by name and the value, and marks the call reached for that context; it
// neither keeps nor frees the value.
void AdopterObjet(void* ctx, KovVmValeur* value) {
    Runtime& rt = runtime();
    rt.log.record("KovOmsAdopterObjet", ContextArg{ctx}, ValueArg{value});
    rt.reached("KovOmsAdopterObjet", ctx);
}

uint32_t Detacher(void* global, void* attache) {
    Runtime& rt = runtime();
    rt.log.record("KovOmsDetacher", global, attache);
    return rt.script.result("KovOmsDetacher", 0x55);
}

void Attacher(void* global, void* attache) {
    runtime().log.record("KovOmsAttacher", global, attache);
}

uint32_t DebutEnregistrement(const char16_t* name) {
    Runtime& rt = runtime();
    rt.log.record("KovOmsDebutEnregistrement", name);
    return rt.script.result("KovOmsDebutEnregistrement", 1);
}

void FinEnregistrement() { runtime().log.record("KovOmsFinEnregistrement"); }

}  // namespace

// Puts each service at its own offset in the table of module "KovOms" (number 1); the module can
// reach a service through the table only after this has run.
void install_object_manager(Runtime& rt) {
    RuntimeTable& t = rt.module("KovOms", 1).table;
    t.set(offsets::OmsMemeClasse, MemeClasse);
    t.set(offsets::OmsInitialiserCellule, InitialiserCellule);
    t.set(offsets::OmsActif, Actif);
    t.set(offsets::OmsCreerContexte, CreerContexte);
    t.set(offsets::OmsContexteCourant, ContexteCourant);
    t.set(offsets::OmsAdopterObjet, AdopterObjet);
    t.set(offsets::OmsDetacher, Detacher);
    t.set(offsets::OmsAttacher, Attacher);
    t.set(offsets::OmsDebutEnregistrement, DebutEnregistrement);
    t.set(offsets::OmsFinEnregistrement, FinEnregistrement);
}

}  // namespace standin
