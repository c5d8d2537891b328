// The stand-in's own list of where the runtime keeps each slot and field,
// written independently of the module's headers so that a wrong offset on
// either side shows as a wrong call.
#ifndef KOV_STANDIN_OFFSETS_H
#define KOV_STANDIN_OFFSETS_H

#include <cstdint>

namespace standin::offsets {

// Virtual machine: table, data block.
constexpr uint32_t VtmComparerVersion = 0;
constexpr uint32_t VtmLireInterfaceModule = 4;
constexpr uint32_t VtmLireNumeroModule = 16;
constexpr uint32_t VtmMode = 2404;
constexpr uint32_t VtmPhase = 2420;

// Kernel.
constexpr uint32_t KrnLireEtat = 872;
constexpr uint32_t KrnSignaler = 976;
constexpr uint32_t KrnEmpilerCadreErreur = 984;
constexpr uint32_t KrnDepilerCadreErreur = 988;
constexpr uint32_t KrnLireOctet = 1172;
constexpr uint32_t KrnLireReel = 1184;
constexpr uint32_t KrnEcrireOctet = 1196;
constexpr uint32_t KrnEcrireReel = 1208;
constexpr uint32_t KrnVerifierVariante = 1420;
constexpr uint32_t KrnEntreeParDefaut = 1780;
constexpr uint32_t KrnPublierInterface = 1784;

// Object manager: table, data block.
constexpr uint32_t OmsMemeClasse = 116;
constexpr uint32_t OmsInitialiserCellule = 120;
constexpr uint32_t OmsActif = 144;
constexpr uint32_t OmsCreerContexte = 172;
constexpr uint32_t OmsContexteCourant = 192;
constexpr uint32_t OmsAdopterObjet = 264;
constexpr uint32_t OmsDetacher = 388;
constexpr uint32_t OmsAttacher = 440;
constexpr uint32_t OmsDebutEnregistrement = 504;
constexpr uint32_t OmsFinEnregistrement = 512;
constexpr uint32_t OmsContexteGlobal = 80;
constexpr uint32_t OmsAttachementActif = 144;

// CORBA bridge: table, data block.
constexpr uint32_t CrbLireMachineInterface = 152;
constexpr uint32_t CrbModuleCree = 156;
constexpr uint32_t CrbServantCree = 160;
constexpr uint32_t CrbLibererServant = 164;
constexpr uint32_t CrbTracerDebut = 172;
constexpr uint32_t CrbTracerFin = 176;
constexpr uint32_t CrbReferencerClasses = 180;
constexpr uint32_t CrbSignalerErreur = 184;
constexpr uint32_t CrbValeurVersObjet = 188;
constexpr uint32_t CrbServantDetruit = 192;
constexpr uint32_t CrbObjetVersValeur = 196;
constexpr uint32_t CrbLierObjet = 200;
constexpr uint32_t CrbNbObjetsCrees = 40;
constexpr uint32_t CrbTraceActive = 44;

// Business module: table, data block.
constexpr uint32_t BizLireClasse1 = 660;  // + 8(N-1)
constexpr uint32_t BizCelluleModule = 4;
// Offset of each class's table word, by type number 1..45.
constexpr uint32_t BizClassTable[45] = {
    108, 112, 120, 128, 136, 144, 152, 164, 172, 180, 192, 204, 212, 220, 228,
    236, 256, 280, 304, 316, 332, 340, 352, 368, 384, 400, 416, 432, 444, 460,
    476, 492, 508, 524, 532, 540, 548, 556, 568, 584, 600, 616, 632, 648, 656};

// Kernel CORBA server module.
constexpr uint32_t KrnSCKovType1 = 108;             // + 8(N-1)
constexpr uint32_t KrnSCMarshallerKovType1 = 112;   // + 8(N-1), N = 1..24
constexpr uint32_t KrnSCEsCasoDe = 524;             // then +4 per forwarded operation
constexpr uint32_t KrnSCIguales = 528;
constexpr uint32_t KrnSCConvertir = 532;
constexpr uint32_t KrnSCCreadoPorElServidor = 536;
constexpr uint32_t KrnSCCreadoPorElProceso = 540;
constexpr uint32_t KrnSCCreoEnElDeposito = 544;
constexpr uint32_t KrnSCCopiar = 548;
constexpr uint32_t KrnSCExportar = 552;
constexpr uint32_t KrnSCLeerCaracteristica = 556;
constexpr uint32_t KrnSCEscribirCaracteristica = 560;
constexpr uint32_t KrnSCIncrementarDecrementarCaracteristica = 564;
constexpr uint32_t KrnSCSuprimirCaracteristica = 568;
constexpr uint32_t KrnSCEnumerarCaracteristicas = 572;
constexpr uint32_t KrnSCArreterProgramme = 576;
constexpr uint32_t KrnSCEnregistrerClasse = 580;
constexpr uint32_t KrnSCDesenregistrerClasse = 584;
constexpr uint32_t KrnSCEnregistrerModule = 612;
constexpr uint32_t KrnSCDesenregistrerModule = 616;

// Other modules.
constexpr uint32_t SysLireMachineInterface = 916;
constexpr uint32_t SysMachineInterfaceTransmettreCode = 36;
constexpr uint32_t NlsInitialiserModule = 604;
constexpr uint32_t MatLireMachineInterface = 312;
constexpr uint32_t SysSCMarshallerKovType1 = 108;  // + 8(N-1), N = 1..12
constexpr uint32_t NetSCMarshallers[2] = {108, 116};
constexpr uint32_t SecSCMarshallers[6] = {108, 116, 124, 132, 156, 164};

}  // namespace standin::offsets

#endif
