#include "servants/core/module_servant.h"

#include <csetjmp>
#include <string>

#include "servants/core/call_protocol.h"
#include "shell/bindings.h"
#include "shell/interface_table.h"

using namespace kov;

namespace {

// The business class names by type number, as the traces spell them.
const char16_t* const kClassTexts[45] = {
#define KOV_CLASS_TEXT(N, Name, table, creatable) u"" #Name,
    KOV_FOR_EACH_CLASS(KOV_CLASS_TEXT)
#undef KOV_CLASS_TEXT
};

const uint32_t kClassTables[45] = {
#define KOV_CLASS_TABLE(N, Name, table, creatable) table,
    KOV_FOR_EACH_CLASS(KOV_CLASS_TABLE)
#undef KOV_CLASS_TABLE
};

using protocol::detail::task_context;
using protocol::detail::trace_entry;

bool bridge_bound() {
    return KovBizSCIntTrtKovCrb && KovBizSCIntDonKovCrb && KovBizSCIntTrtKovOms;
}

// A new reference to a registration word the runtime wrote (a reference or 0).
template <class Interface>
typename Interface::_ptr_type duplicate_registration(void* word) {
    return Interface::_unchecked_narrow(static_cast<CORBA::Object_ptr>(word));
}

// Class attribute N and KovBiz(): entry trace only, then a duplicate of the
// registration word.
template <class Interface>
typename Interface::_ptr_type registration(const char16_t* trace_text, void* const* word) {
    if (!bridge_bound()) return Interface::_nil();
    KovOmsContexte ctx = task_context();
    trace_entry(ctx, trace_text, nullptr);
    return duplicate_registration<Interface>(word ? *word : nullptr);
}

std::u16string class_attribute_text(int n) { return std::u16string(kClassTexts[n - 1]) + u"()"; }
std::u16string creation_text(int n) {
    return u"-> " + std::u16string(kClassTexts[n - 1]) + u"." + kClassTexts[n - 1] + u"()";
}

// Creates a runtime object of class N through its class table and converts it
// into a reference: the getter protocol for an object result, without a self
// value. The frame is armed here, in the function that makes the runtime calls.
CORBA::Object_ptr create_business_object(int n, const char16_t* trace_text) {
    using namespace protocol::detail;
    if (!frame_bindings_bound() || !class_table(kClassTables[n - 1])) return CORBA::Object::_nil();
    void* const creation = table_word(class_table(kClassTables[n - 1]), biz::ClasseCreer::offset);
    KovOmsContexte volatile ctx = task_context();
    trace_entry(ctx, trace_text, nullptr);
    if (_setjmp(open_frame(ctx)) != 0) {
        report(ctx, 13);
        return CORBA::Object::_nil();
    }
    KovVmValeur value{};
    reinterpret_cast<biz::ClasseCreer::Function>(creation)(ctx, &value);
    KovObjetReference reference = nullptr;
    if (low16(to_reference(ctx, &reference, &value, type_handle(protocol::module_type(n)))) == 0) {
        trace_exit(ctx, 1);
        close_frame(ctx);
        report(ctx, 1);
        return CORBA::Object::_nil();
    }
    close_frame(ctx);
    trace_exit(ctx, 0);
    return reference ? static_cast<CORBA::Object_ptr>(reference) : CORBA::Object::_nil();
}

// The reference the runtime made, typed with the class's interface. The
// runtime's reference is owned here and released once narrowed.
template <class Interface>
typename Interface::_ptr_type typed(CORBA::Object_ptr object) {
    typename Interface::_ptr_type result = Interface::_unchecked_narrow(object);
    CORBA::release(object);
    return result;
}

}  // namespace

CKovBiz::CKovBiz()
    : ObjetCorba_(CORBA::Object::_nil()),
      ObjetServant_(this),
      ObjetKov_(reinterpret_cast<intptr_t>(this)) {
    if (bridge_bound())
        call<crb::ModuleCree>(KovBizSCIntTrtKovCrb, task_context(), static_cast<void*>(ObjetServant_));
    IKovBiz_ptr self = _this();
    ObjetCorba_ = CORBA::is_nil(self) ? CORBA::Object::_nil() : self;
}

CKovBiz::~CKovBiz() = default;

CORBA::Object_ptr CKovBiz::ObjetCorba() { return ObjetCorba_; }

PortableServer::ServantBase* CKovBiz::ObjetServant() { return ObjetServant_; }

CORBA::ULongLong CKovBiz::ObjetKov() {
    return static_cast<CORBA::ULongLong>(static_cast<int64_t>(static_cast<int32_t>(ObjetKov_)));
}

#define KOV_DEFINE_CLASS_ATTRIBUTE(N, Name, table, creatable)                           \
    IKovKrnTipo_ptr CKovBiz::Name() {                                                   \
        static const std::u16string text = class_attribute_text(N);                     \
        return registration<IKovKrnTipo>(                                               \
            text.c_str(), KovBizSCIntDonPro ? &KovBizSCIntDonPro->KovBizSCTypeClasse[N - 1] \
                                            : nullptr);                                 \
    }
KOV_FOR_EACH_CLASS(KOV_DEFINE_CLASS_ATTRIBUTE)
#undef KOV_DEFINE_CLASS_ATTRIBUTE

#define KOV_DEFINE_CREATION(N, Name, table, creatable) KOV_DEFINE_CREATION_##creatable(N, Name)
#define KOV_DEFINE_CREATION_0(N, Name)
#define KOV_DEFINE_CREATION_1(N, Name)                                     \
    IKovBiz##Name##_ptr CKovBiz::Name##1() {                               \
        static const std::u16string text = creation_text(N);               \
        return typed<IKovBiz##Name>(create_business_object(N, text.c_str())); \
    }
KOV_FOR_EACH_CLASS(KOV_DEFINE_CREATION)

IKovKrnModulo_ptr CKovBiz::KovBiz() {
    return registration<IKovKrnModulo>(
        u"KovBiz()", KovBizSCIntDonPro ? &KovBizSCIntDonPro->KovBizSCTypeModule : nullptr);
}
