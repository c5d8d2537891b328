"""servants/module_servant.h/.cc: the module servant CKovBiz, which serves
IKovBiz: one class attribute per business class (its class object, entry
trace only) and one creation operation per creatable class (the call
protocol's creation, through the class table's creation entry). The fields,
construction and class objects are hand-written in
servants/core/module_object.h."""
from common_operations import CREATION_SLOT
from emit_servants import PROTOCOL, SERVANTS, text


def class_object_call(c):
    return f"{SERVANTS}::class_object({text(c.name + '()')}, {c.type_number})"


def creation_call(c):
    return (f"{PROTOCOL}::create<{PROTOCOL}::Object<{c.interface}>>("
            f"{{{text(f'-> {c.name}.{c.name}()')}, {c.class_table}, {CREATION_SLOT}, "
            f"{PROTOCOL}::module_type({c.type_number})}})")


MODULE_OBJECT_CALL = f"{SERVANTS}::module_object({text('KovBiz()')})"


def header(model):
    lines = [
        "// Generated from the class descriptions: do not edit.",
        "#ifndef KOV_GENERATED_MODULE_SERVANT_H",
        "#define KOV_GENERATED_MODULE_SERVANT_H",
        "",
        '#include "KovBiz.hh"',
        '#include "servants/core/module_object.h"',
        "",
        "// The module servant: the module itself as a CORBA object.",
        "class CKovBiz : public POA_IKovBiz {",
        "public:",
        "    using Interface = IKovBiz;",
        "",
        "    CKovBiz();",
        "    ~CKovBiz() override;",
        "    CKovBiz(const CKovBiz&) = delete;",
        "    CKovBiz& operator=(const CKovBiz&) = delete;",
        "",
        "    // Outside the IDL: the stored reference (not duplicated), the servant base.",
        "    // The ORB host reaches ObjetCorba() by its exported name.",
        "    CORBA::Object_ptr ObjetCorba();",
        "    PortableServer::ServantBase* ObjetServant();",
        "",
        "    // IDL operations.",
        "    CORBA::ULongLong ObjetKov() override;",
    ]
    lines += [f"    IKovKrnTipo_ptr {c.name}() override;" for c in model.classes]
    lines += [f"    {c.interface}_ptr {c.name}1() override;" for c in model.classes if c.creatable]
    lines += [
        "    IKovKrnModulo_ptr KovBiz() override;",
        "",
        "private:",
        f"    {SERVANTS}::ModuleFields fields_;",
        "};",
        "",
        "#endif",
        "",
    ]
    return "\n".join(lines)


def source(model):
    lines = [
        "// Generated from the class descriptions: do not edit.",
        '#include "servants/module_servant.h"',
        "",
        '#include "servants/core/call_protocol.h"',
        "",
        f"CKovBiz::CKovBiz() {{ {SERVANTS}::construct_module(*this, fields_); }}",
        f"CKovBiz::~CKovBiz() {{ {SERVANTS}::release_module_reference(fields_); }}",
        "",
        "CORBA::Object_ptr CKovBiz::ObjetCorba() { return fields_.ObjetCorba; }",
        "PortableServer::ServantBase* CKovBiz::ObjetServant() { return fields_.ObjetServant; }",
        "",
        "CORBA::ULongLong CKovBiz::ObjetKov() {",
        f"    return {SERVANTS}::widen_with_sign(fields_.ObjetKov);",
        "}",
        "",
    ]
    for c in model.classes:
        lines += [f"IKovKrnTipo_ptr CKovBiz::{c.name}() {{", f"    return {class_object_call(c)};",
                  "}", ""]
    for c in model.classes:
        if c.creatable:
            lines += [f"{c.interface}_ptr CKovBiz::{c.name}1() {{",
                      f"    return {creation_call(c)};", "}", ""]
    lines += ["IKovKrnModulo_ptr CKovBiz::KovBiz() {", f"    return {MODULE_OBJECT_CALL};", "}", ""]
    return "\n".join(lines)


def emit(model):
    return {"servants/module_servant.h": header(model), "servants/module_servant.cc": source(model)}
