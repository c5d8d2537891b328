// The module servant CKovBiz: the module itself as a CORBA object. It hands
// out the class objects of the 45 business classes and the module's
// registration, and creates business objects of the creatable classes.
#ifndef KOV_SERVANTS_CORE_MODULE_SERVANT_H
#define KOV_SERVANTS_CORE_MODULE_SERVANT_H

#include <cstdint>

#include "KovBiz.hh"
#include "class_list.h"

class CKovBiz : public POA_IKovBiz {
public:
    CKovBiz();
    ~CKovBiz() override;

    // Outside the IDL.
    CORBA::Object_ptr ObjetCorba();
    PortableServer::ServantBase* ObjetServant();

    // IDL.
    CORBA::ULongLong ObjetKov() override;
#define KOV_CLASS_ATTRIBUTE(N, Name, table, creatable) IKovKrnTipo_ptr Name() override;
    KOV_FOR_EACH_CLASS(KOV_CLASS_ATTRIBUTE)
#undef KOV_CLASS_ATTRIBUTE
#define KOV_CREATION_OPERATION(N, Name, table, creatable) \
    KOV_CREATION_OPERATION_##creatable(Name)
#define KOV_CREATION_OPERATION_0(Name)
#define KOV_CREATION_OPERATION_1(Name) IKovBiz##Name##_ptr Name##1() override;
    KOV_FOR_EACH_CLASS(KOV_CREATION_OPERATION)
#undef KOV_CREATION_OPERATION
#undef KOV_CREATION_OPERATION_0
#undef KOV_CREATION_OPERATION_1
    IKovKrnModulo_ptr KovBiz() override;

private:
    CORBA::Object_ptr ObjetCorba_;
    PortableServer::ServantBase* ObjetServant_;
    intptr_t ObjetKov_;
};

#endif
