// The ORB marshallers of the other modules' IDL types, fetched by unit 99 from
// the kernel's, system's, network's and security's CORBA server modules. Zero
// at load; they keep their values after stop.
//
// Each list gives, in the order they are fetched, the interface and the byte
// offset of its marshaller getter in that server module's table.
#ifndef KOV_SHELL_MARSHALLERS_H
#define KOV_SHELL_MARSHALLERS_H

#define KOV_KERNEL_MARSHALLERS(X) \
    X(IKovKrnBinario, 112) \
    X(IKovKrnCaracter, 120) \
    X(IKovKrnFecha, 128) \
    X(IKovKrnNumeroEntero, 136) \
    X(IKovKrnEnumerado, 144) \
    X(IKovKrnExcepcion, 152) \
    X(IKovKrnObjeto, 160) \
    X(IKovKrnVerdadero, 168) \
    X(IKovKrnTipo, 176) \
    X(IKovKrnLista, 184) \
    X(IKovKrnReferencia, 192) \
    X(IKovKrnArsenal, 200) \
    X(IKovKrnArbolBinario, 208) \
    X(IKovKrnDeposito, 216) \
    X(IKovKrnModulo, 224) \
    X(IKovKrnLlamada, 232) \
    X(IKovKrnTransaccion, 240) \
    X(IKovKrnOcteto, 248) \
    X(IKovKrnIMotorDeIteracion, 256) \
    X(IKovKrnIColeccion, 264) \
    X(IKovKrnIEspacioMedicion, 272) \
    X(IKovKrnIAlgebraComutativa, 280) \
    X(IKovKrnICuerpoComutativo, 288) \
    X(IKovKrnBoleano, 296)

#define KOV_SYSTEM_MARSHALLERS(X) \
    X(IKovSysFicheroAlistado, 108) \
    X(IKovSysProcesoEnumero, 116) \
    X(IKovSysUnidadAlistada, 124) \
    X(IKovSysTarea, 132) \
    X(IKovSysSincronizacion, 140) \
    X(IKovSysFilaDeEspera, 148) \
    X(IKovSysTrabajo, 156) \
    X(IKovSysArchivo, 164) \
    X(IKovSysSegmento, 172) \
    X(IKovSysPeriodoCalendario, 180) \
    X(IKovSysCalendario, 188) \
    X(IKovSysIFlujo, 196)

#define KOV_NETWORK_MARSHALLERS(X) \
    X(IKovNetIMedio, 108) \
    X(IKovNetServidor, 116)

// The security module's getters leave a gap after the fourth.
#define KOV_SECURITY_MARSHALLERS(X) \
    X(IKovSecUsuario, 108) \
    X(IKovSecPapel, 116) \
    X(IKovSecHabilitaciones, 124) \
    X(IKovSecHabilitacionElemental, 132) \
    X(IKovSecCuotas, 156) \
    X(IKovSecCuotaElemental, 164)

#define KOV_DECLARE_MARSHALLER(Interface, offset) extern void* _marshaller_##Interface;
KOV_KERNEL_MARSHALLERS(KOV_DECLARE_MARSHALLER)
KOV_SYSTEM_MARSHALLERS(KOV_DECLARE_MARSHALLER)
KOV_NETWORK_MARSHALLERS(KOV_DECLARE_MARSHALLER)
KOV_SECURITY_MARSHALLERS(KOV_DECLARE_MARSHALLER)
#undef KOV_DECLARE_MARSHALLER

#endif
