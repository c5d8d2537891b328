// The ORB marshallers of the other modules' IDL types, fetched by unit 99 from
// the kernel's, system's, network's and security's CORBA server modules. Zero
// at load; they keep their values after stop.
#ifndef KOV_SHELL_MARSHALLERS_H
#define KOV_SHELL_MARSHALLERS_H

#define KOV_KERNEL_MARSHALLERS(X)                                                              \
    X(IKovKrnBinario) X(IKovKrnCaracter) X(IKovKrnFecha) X(IKovKrnNumeroEntero)                 \
    X(IKovKrnEnumerado) X(IKovKrnExcepcion) X(IKovKrnObjeto) X(IKovKrnVerdadero) X(IKovKrnTipo) \
    X(IKovKrnLista) X(IKovKrnReferencia) X(IKovKrnArsenal) X(IKovKrnArbolBinario)               \
    X(IKovKrnDeposito) X(IKovKrnModulo) X(IKovKrnLlamada) X(IKovKrnTransaccion)                 \
    X(IKovKrnOcteto) X(IKovKrnIMotorDeIteracion) X(IKovKrnIColeccion)                           \
    X(IKovKrnIEspacioMedicion) X(IKovKrnIAlgebraComutativa) X(IKovKrnICuerpoComutativo)         \
    X(IKovKrnBoleano)

#define KOV_SYSTEM_MARSHALLERS(X)                                                             \
    X(IKovSysFicheroAlistado) X(IKovSysProcesoEnumero) X(IKovSysUnidadAlistada) X(IKovSysTarea) \
    X(IKovSysSincronizacion) X(IKovSysFilaDeEspera) X(IKovSysTrabajo) X(IKovSysArchivo)         \
    X(IKovSysSegmento) X(IKovSysPeriodoCalendario) X(IKovSysCalendario) X(IKovSysIFlujo)

#define KOV_NETWORK_MARSHALLERS(X) X(IKovNetIMedio) X(IKovNetServidor)

#define KOV_SECURITY_MARSHALLERS(X)                                                      \
    X(IKovSecUsuario) X(IKovSecPapel) X(IKovSecHabilitaciones) X(IKovSecHabilitacionElemental) \
    X(IKovSecCuotas) X(IKovSecCuotaElemental)

#define KOV_DECLARE_MARSHALLER(Interface) extern void* _marshaller_##Interface;
KOV_KERNEL_MARSHALLERS(KOV_DECLARE_MARSHALLER)
KOV_SYSTEM_MARSHALLERS(KOV_DECLARE_MARSHALLER)
KOV_NETWORK_MARSHALLERS(KOV_DECLARE_MARSHALLER)
KOV_SECURITY_MARSHALLERS(KOV_DECLARE_MARSHALLER)
#undef KOV_DECLARE_MARSHALLER

#endif
