// The module's two units and its exported module operations.
#ifndef KOV_SHELL_UNITS_H
#define KOV_SHELL_UNITS_H

#include <cstdint>

#include "runtime/module_records.h"

class CKovBiz;

// The module servant made by unit 99, null while there is none.
extern CKovBiz* KovBizSCModule;

// Unit 1: the 45 business classes and their servant factories.
uint16_t KovBizSCInitialiser1();
void KovBizSCTerminer1();
typkovvtmsegmentsdonnees* KovBizSCDemarrer1(typkovvtmsegmentsdonnees* unit);

// Unit 99: the marshallers of the other modules' types and the module servant.
uint16_t KovBizSCInitialiser99();
void KovBizSCTerminer99();
typkovvtmsegmentsdonnees* KovBizSCDemarrer99(typkovvtmsegmentsdonnees* unit);
uint16_t KovBizSCReferencerClasses99();
void KovBizSCDereferencerClasses99();

extern "C" {
uint32_t KovBizSCReferencerClasses();
void KovBizSCDereferencerClasses();
int32_t KovBizSCLireNbObjetsCrees();
int32_t KovBizSCArreterProgramme();
}

#endif
