// The module's units and its exported module operations.
#include "shell/units.h"

#include "shell/bindings.h"

using namespace kov;

CKovBiz* KovBizSCModule = nullptr;

namespace {

const typkovvtmsegment kNoSegment = {0, 2, nullptr};

typkovvtmsegmentsdonnees* no_unit_segments(typkovvtmsegmentsdonnees* unit) {
    if (unit) unit->Segments[0] = unit->Segments[1] = kNoSegment;
    return unit;
}

int32_t vtm_phase() { return KovBizSCIntDonKovVtm ? field<vtm::Phase>(KovBizSCIntDonKovVtm) : 0; }

}  // namespace

// Unit 1 registers the business classes with their servant factories; the
// factories come with the servants.
uint16_t KovBizSCInitialiser1() {
    if (shell::start_word() != 1) return 1;
    return 1;
}

void KovBizSCTerminer1() {}

typkovvtmsegmentsdonnees* KovBizSCDemarrer1(typkovvtmsegmentsdonnees* unit) {
    return no_unit_segments(unit);
}

// Unit 99 binds the marshallers and makes the module servant, which come with
// the servants.
uint16_t KovBizSCInitialiser99() {
    if (shell::start_word() != 1) return 1;
    return 1;
}

void KovBizSCTerminer99() {}

typkovvtmsegmentsdonnees* KovBizSCDemarrer99(typkovvtmsegmentsdonnees* unit) {
    return no_unit_segments(unit);
}

uint16_t KovBizSCReferencerClasses99() {
    if (vtm_phase() != 3) return 1;
    if (!KovBizSCIntTrtKovCrb) return 0;
    return low16(call<crb::ReferencerClasses>(KovBizSCIntTrtKovCrb, shell::global_context(),
                                              u"KovBiz", 1u)) != 0
               ? 1
               : 0;
}

void KovBizSCDereferencerClasses99() {
    if (vtm_phase() != 4 || !KovBizSCIntTrtKovCrb) return;
    call<crb::ReferencerClasses>(KovBizSCIntTrtKovCrb, shell::global_context(), u"KovBiz", 0u);
}

extern "C" uint32_t KovBizSCReferencerClasses() {
    return low16(KovBizSCReferencerClasses99()) != 0 ? 1 : 0;
}

extern "C" void KovBizSCDereferencerClasses() { KovBizSCDereferencerClasses99(); }

extern "C" int32_t KovBizSCLireNbObjetsCrees() {
    return KovBizSCIntDonKovCrb ? field<crb::NbObjetsCrees>(KovBizSCIntDonKovCrb) : 0;
}

extern "C" int32_t KovBizSCArreterProgramme() {
    if (!KovBizSCIntDonKovCrb) return 1;
    if (!KovBizSCIntTrtKovKrnSC) return 0;
    return signed16(call<krnsc::ArreterProgramme>(KovBizSCIntTrtKovKrnSC));
}
