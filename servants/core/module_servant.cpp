/*
 * Implements the module servant, the module itself as a CORBA object. The constructor tells the
 * bridge of the module when all three bridge tables are bound, then activates the servant through
 * _this() and keeps that reference. Every class attribute and KovBiz() go through registration(),
 * which writes an entry trace and then narrows a registration word the runtime wrote. Each
 * creatable class gets a creation operation that hands its trace text, table and type number to
 * protocol::create. Each operation builds its trace text once, into a function-local static, from
 * kClassTexts indexed by type number minus one.
 */
#include "servants/core/module_servant.h"

#include <string>

#include "servants/core/call_protocol.h"
#include "shell/bindings.h"

using namespace kov;

namespace {

// The business class names by type number, as the traces spell them.
const char16_t* const kClassTexts[45] = {
#define KOV_CLASS_TEXT(N, Name, table, creatable) u"" #Name,
    KOV_FOR_EACH_CLASS(KOV_CLASS_TEXT)
#undef KOV_CLASS_TEXT
};

using protocol::detail::task_context;
using protocol::detail::trace_entry;

// True only when all three bridge tables are bound; the constructor skips its bridge call and
// registration() answers nil otherwise.
bool bridge_bound() {
    return KovBizSCIntTrtKovCrb && KovBizSCIntDonKovCrb && KovBizSCIntTrtKovOms;
}

// A new reference to a registration word the runtime wrote (a reference or 0).
template <class Interface>
typename Interface::_ptr_type duplicate_registration(void* word) {
    // An unchecked narrow asks the object nothing about its type, so no remote call is made here.
    return Interface::_unchecked_narrow(static_cast<CORBA::Object_ptr>(word));
}

// Class attribute N and KovBiz(): entry trace only, then a duplicate of the
// registration word.
template <class Interface>
typename Interface::_ptr_type registration(const char16_t* trace_text, void* const* word) {
    // An unbound bridge gives nil before any trace is written.
    if (!bridge_bound()) return Interface::_nil();
    KovOmsContexte ctx = task_context();
    trace_entry(ctx, trace_text, nullptr);
    // When the registration block is not bound, a null word pointer reaches the narrow as a 0
    // word.
    return duplicate_registration<Interface>(word ? *word : nullptr);
}

// Type numbers are 1-based against the 45-entry table, so a class named X at number N gives "X()".
std::u16string class_attribute_text(int n) { return std::u16string(kClassTexts[n - 1]) + u"()"; }
// A class named X gives "-> X.X()", the text of a constructor call on the class.
std::u16string creation_text(int n) {
    return u"-> " + std::u16string(kClassTexts[n - 1]) + u"." + kClassTexts[n - 1] + u"()";
}

}  // namespace

CKovBiz::CKovBiz()
    : ObjetCorba_(CORBA::Object::_nil()),
      ObjetServant_(this),
      ObjetKov_(reinterpret_cast<intptr_t>(this)) {
    // The bridge hears of the module before _this() activates it.
    if (bridge_bound())
        call<crb::ModuleCree>(KovBizSCIntTrtKovCrb, task_context(), static_cast<void*>(this));
    // _this() activates the servant in its default adapter on first use and returns a reference,
    // which ObjetCorba_ keeps; a nil answer is stored as the ORB's nil.
    IKovBiz_ptr self = _this();
    ObjetCorba_ = CORBA::is_nil(self) ? CORBA::Object::_nil() : self;
}

CKovBiz::~CKovBiz() = default;

CORBA::Object_ptr CKovBiz::ObjetCorba() { return ObjetCorba_; }

PortableServer::ServantBase* CKovBiz::ObjetServant() { return ObjetServant_; }

CORBA::ULongLong CKovBiz::ObjetKov() {
    // The address is cut to 32 bits and widened with its sign, so 0x80001000 becomes
    // 0xFFFFFFFF80001000, while 0x00401000 stays as it is.
    return static_cast<CORBA::ULongLong>(static_cast<int64_t>(static_cast<int32_t>(ObjetKov_)));
}

#define KOV_DEFINE_CLASS_ATTRIBUTE(N, Name, table, creatable)                           \
    IKovKrnTipo_ptr CKovBiz::Name() {                                                   \
        static const std::u16string text = class_attribute_text(N);                     \
        return registration<IKovKrnTipo>(                                               \
            text.c_str(), KovBizSCIntDonPro ? &KovBizSCIntDonPro->KovBizSCTypeClasse[N - 1] \
                                            : nullptr);                                 \
    }
// One attribute per class; each reads slot N-1 of KovBizSCTypeClasse, or passes no word when the
// registration block is unbound.
KOV_FOR_EACH_CLASS(KOV_DEFINE_CLASS_ATTRIBUTE)
#undef KOV_DEFINE_CLASS_ATTRIBUTE

#define KOV_DEFINE_CREATION(N, Name, table, creatable) KOV_DEFINE_CREATION_##creatable(N, Name, table)
#define KOV_DEFINE_CREATION_0(N, Name, table)
#define KOV_DEFINE_CREATION_1(N, Name, table)                                                   \
    IKovBiz##Name##_ptr CKovBiz::Name##1() {                                             \
        static const std::u16string text = creation_text(N);                             \
        return protocol::create<protocol::Object<IKovBiz##Name>>(                         \
            {text.c_str(), table, biz::ClasseCreer::offset, protocol::module_type(N)});   \
    }
KOV_FOR_EACH_CLASS(KOV_DEFINE_CREATION)
#undef KOV_DEFINE_CREATION
#undef KOV_DEFINE_CREATION_0
#undef KOV_DEFINE_CREATION_1

IKovKrnModulo_ptr CKovBiz::KovBiz() {
    // Takes the same path as a class attribute, with the module's own registration word and a
    // fixed trace text.
    return registration<IKovKrnModulo>(
        u"KovBiz()", KovBizSCIntDonPro ? &KovBizSCIntDonPro->KovBizSCTypeModule : nullptr);
}
