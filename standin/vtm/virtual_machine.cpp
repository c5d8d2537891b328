// The virtual machine's table and the machine interface it hands to modules.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "standin/offsets.h"
#include "standin/runtime.h"

namespace standin {
namespace {

// Answers whether the requested version is at most 1.1.0: requests for 1.0.9 or 0.x are served
// (0), while 1.1.1 and 1.2.0 are not (1); the offered words are only logged.
uint32_t ComparerVersion(uint32_t offered_major, uint32_t offered_minor, uint32_t offered_patch,
                         uint32_t major, uint32_t minor, uint32_t patch) {
    Runtime& rt = runtime();
    rt.log.record("KovVtmComparerVersion", offered_major, offered_minor, offered_patch, major,
                  minor, patch);
    // The offered 1.1.0 serves any request up to itself.
    const bool served = major < 1 || (major == 1 && (minor < 1 || (minor == 1 && patch == 0)));
    // The computed 0 or 1 goes to rt.script under this call's name.
    return rt.script.result("KovVtmComparerVersion", served ? 0 : 1);
}

void* LireInterfaceModule(const char* name, uint32_t kind, uint32_t major, uint32_t minor,
                          uint32_t patch) {
    Runtime& rt = runtime();
    rt.log.record("KovVtmLireInterfaceModule", name, kind, major, minor, patch);
    // A withheld (name, kind) pair yields nullptr even when such a module is registered; otherwise
    // the first module matching both name and kind wins, and the version words play no part.
    if (rt.withheld_tables.count({name, kind})) return nullptr;
    for (auto& m : rt.modules)
        if (m->name == name && m->kind == kind) return m->table.address();
    return nullptr;
}

uint32_t LireNumeroModule(const char* name, uint32_t kind) {
    Runtime& rt = runtime();
    rt.log.record("KovVtmLireNumeroModule", name, kind);
    // Name and kind are only logged; the number comes from rt.script.
    return rt.script.result("KovVtmLireNumeroModule", 17);
}

// Machine-interface services: plain string, formatting and memory services.
uint32_t ComparerChaines(const char* a, const char* b) {
    const int order = std::strcmp(a, b);
    // Gives 1 when a sorts first and 0xFFFF when it sorts after, so a caller reading the low 16
    // bits as signed sees +1 and -1.
    return order == 0 ? 0 : (order < 0 ? 1 : 0xFFFF);
}

void CopierChaine(char* destination, uint32_t n, const char* source) {
    uint32_t i = 0;
    // Copies at most n characters and then always writes a NUL, so destination needs n + 1 bytes;
    // with n = 0 it receives only the NUL.
    for (; i < n && source[i]; ++i) destination[i] = source[i];
    destination[i] = '\0';
}

}  // namespace

void install_virtual_machine(Runtime& rt) {
    rt.vtm_table.set(offsets::VtmComparerVersion, ComparerVersion);
    rt.vtm_table.set(offsets::VtmLireInterfaceModule, LireInterfaceModule);
    rt.vtm_table.set(offsets::VtmLireNumeroModule, LireNumeroModule);
    rt.machine_interface.KovVtmComparerChaines = ComparerChaines;
    rt.machine_interface.KovVtmCopierChaine = CopierChaine;
}

}  // namespace standin
