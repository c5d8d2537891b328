// The servant call protocol: the one sequence of runtime calls that every
// attribute accessor, operator and discriminant setter runs.
//
//   task context -> trace entry -> error frame (_setjmp) -> self (and argument)
//   as runtime values -> [variant case check] -> class-table call (or kernel
//   field access) -> result conversion -> frame closed -> trace exit
//
// A runtime error returns to the frame: code 13, failure value, no trace exit.
// A refused result conversion: trace exit 1, frame closed, code 1, nil.
//
// One function arms every frame: detail::in_frame, which holds the _setjmp
// and runs the call's steps as an inlined body. A body keeps no object with a
// destructor across a runtime call (the unwinding skips it); what it hands
// out it writes into the caller's locals, which the unwinding leaves intact.
// Generated servant methods call these templates with the values of one
// description row.
#ifndef KOV_SERVANTS_CORE_CALL_PROTOCOL_H
#define KOV_SERVANTS_CORE_CALL_PROTOCOL_H

#include <setjmp.h>

#include <cstdint>

#include "KovKrn.hh"
#include "runtime/runtime_interface.h"
#include "runtime/bindings.h"

// The protocol's templates are the module's own: instantiated once per IDL
// kind inside the library and called directly by the servants, never through
// the dynamic linker's tables.
#define KOV_PROTOCOL_INTERNAL __attribute__((visibility("hidden")))

namespace kov::protocol {

// Where the type handle of an object result comes from: the kernel CORBA
// server module's getter of kernel type N, or the module's own of class N.
struct ResultType {
    enum Source : uint8_t { None, Kernel, Module };
    Source source = None;
    uint16_t number = 0;
};
constexpr ResultType kernel_type(int n) { return {ResultType::Kernel, static_cast<uint16_t>(n)}; }
constexpr ResultType module_type(int n) { return {ResultType::Module, static_cast<uint16_t>(n)}; }

// The case a variant attribute belongs to; case_name null for a plain attribute.
struct VariantCase {
    uint32_t group_table = 0;  // table word offset of the class that declares the group
    uint32_t selector = 0;     // its selector slot
    uint16_t expected_case = 0;
    const char16_t* case_name = nullptr;
};

// One accessor: its trace text, the declaring class's table word offset in the
// business module's table, the slot, and for getters the result's type.
struct Access {
    const char16_t* trace;
    uint32_t class_table;
    uint32_t slot;
    ResultType result{};
    VariantCase variant{};
};

// One field that the kernel's field access reads and writes (the amount).
struct FieldAccess {
    const char16_t* trace;
    uint32_t offset;
};

// The runtime's tables and blocks as one call found them at its entry: each
// binding is read once, and the whole call runs on these copies, so a binding
// cleared meanwhile (the ORB's exit hook) cannot reach a call in flight.
struct Tables {
    void* oms;       // object manager
    void* krn;       // kernel
    void* crb;       // CORBA bridge
    void* crb_data;  // its data block (the trace flag)
    void* biz;       // business module
    // Where an object result's type handle comes from: the kernel CORBA server
    // module's table for a kernel type, the module's own interface table for
    // a class of the module (null before publication); read only for such a
    // result.
    void* result_types;
};
// The bindings every call uses, and the one its result's type handle needs.
inline Tables tables(ResultType::Source result = ResultType::None) {
    void* const oms = load_binding(KovBizSCIntTrtKovOms);
    void* const krn = load_binding(KovBizSCIntTrtKovKrn);
    void* const crb = load_binding(KovBizSCIntTrtKovCrb);
    void* const crb_data = load_binding(KovBizSCIntDonKovCrb);
    void* const biz = load_binding(KovBizSCIntTrtKovBiz);
    void* const result_types =
        result == ResultType::Kernel   ? load_binding(KovBizSCIntTrtKovKrnSC)
        : result == ResultType::Module ? static_cast<void*>(load_binding(KovBizSCIntTrtKovBizSC))
                                       : nullptr;
    return {oms, krn, crb, crb_data, biz, result_types};
}

// A reference as the runtime receives it: a CORBA::Object_ptr word, never null.
inline KovObjetReference reference_word(CORBA::Object_ptr reference) {
    return reference ? reference : CORBA::Object::_nil();
}

// ---------------------------------------------------------------- IDL kinds
//
// Value: the IDL type; Traced: the copy whose address the trace entry shows;
// the runtime's width and the conversions in each direction.

// An enumeration: one runtime byte, an unsigned short in the IDL (0 to 255).
struct Enumeration {
    using Value = CORBA::UShort;
    using Traced = CORBA::UShort;
    static constexpr bool is_object = false;
    static Value failure() { return 0; }
    static Traced traced(Value v) { return v; }
    static uint8_t to_runtime(Value v) { return static_cast<uint8_t>(v & 0xFFu); }
    static Value read_slot(void* slot, KovOmsContexte ctx, KovVmValeur* self) {
        return low8(reinterpret_cast<biz::LireAttributMot>(slot)(ctx, self));
    }
    static Value read_field(const Tables& t, KovOmsContexte ctx, KovVmValeur* self,
                            uint32_t offset) {
        return low8(call<krn::LireOctet>(t.krn, ctx, self, offset));
    }
    static void write_field(const Tables& t, KovOmsContexte ctx, KovVmValeur* self,
                            uint32_t offset, Value v) {
        call<krn::EcrireOctet>(t.krn, ctx, self, offset, static_cast<KovMot>(to_runtime(v)));
    }
};

// A truth value: one runtime byte; any non-zero byte reads as true.
struct Boolean {
    using Value = CORBA::Boolean;
    // The one-byte copy sits in the low byte of a zeroed 16-bit word, so that a
    // trace reading "%x" at 16 bits sees the byte and nothing else.
    using Traced = uint16_t;
    static constexpr bool is_object = false;
    static Value failure() { return false; }
    static Traced traced(Value v) { return to_runtime(v); }
    static uint8_t to_runtime(Value v) { return v ? 1 : 0; }
    static Value read_slot(void* slot, KovOmsContexte ctx, KovVmValeur* self) {
        return low8(reinterpret_cast<biz::LireAttributMot>(slot)(ctx, self)) != 0;
    }
};

// A long: a signed 32-bit value both ways.
struct Long {
    using Value = CORBA::Long;
    using Traced = CORBA::Long;
    static constexpr bool is_object = false;
    static Value failure() { return 0; }
    static Traced traced(Value v) { return v; }
    static int32_t to_runtime(Value v) { return v; }
    static Value read_slot(void* slot, KovOmsContexte ctx, KovVmValeur* self) {
        return static_cast<int32_t>(reinterpret_cast<biz::LireAttributMot>(slot)(ctx, self));
    }
};

// A double: 8 IEEE bytes, passed unchanged both ways.
struct Double {
    using Value = CORBA::Double;
    using Traced = CORBA::Double;
    static constexpr bool is_object = false;
    static Value failure() { return 0.0; }
    static Traced traced(Value v) { return v; }
    static double to_runtime(Value v) { return v; }
    static Value read_slot(void* slot, KovOmsContexte ctx, KovVmValeur* self) {
        return reinterpret_cast<biz::LireAttributReel>(slot)(ctx, self);
    }
    static Value read_field(const Tables& t, KovOmsContexte ctx, KovVmValeur* self,
                            uint32_t offset) {
        return call<krn::LireReel>(t.krn, ctx, self, offset);
    }
    static void write_field(const Tables& t, KovOmsContexte ctx, KovVmValeur* self,
                            uint32_t offset, Value v) {
        call<krn::EcrireReel>(t.krn, ctx, self, offset, v, 0u);
    }
};

// A reference to an interface of the module or of the kernel. At the runtime
// boundary every reference is a CORBA::Object_ptr word.
template <class Interface>
struct Object {
    using Value = typename Interface::_ptr_type;
    using Traced = KovObjetReference;
    static constexpr bool is_object = true;
    static Value failure() { return Interface::_nil(); }
    static Traced traced(Value v) { return reference_word(v); }
    // A reference the runtime handed over (owned): typed, and 0 becomes nil.
    // When it already is a reference of the interface (the usual case), that
    // very reference is handed on, typed, with no count taken and dropped.
    static Value from_runtime(KovObjetReference word) {
        if (word == nullptr) return Interface::_nil();
        CORBA::Object_ptr reference = static_cast<CORBA::Object_ptr>(word);
        if (!reference->_NP_is_nil() && !reference->_NP_is_pseudo()) {
            if (void* same = reference->_PR_getobj()->_ptrToObjRef(Interface::_PD_repoId))
                return static_cast<Value>(same);
        }
        Value typed = Interface::_unchecked_narrow(reference);
        CORBA::release(reference);
        return typed;
    }
};

// A call's result before it is known: zero, which for a reference stands for
// "none yet" and becomes nil only when the call returns (taking nil costs the
// ORB a call, which a call that succeeds need not pay).
template <class Kind>
inline typename Kind::Value no_result() {
    return typename Kind::Value{};
}
template <class Kind>
inline typename Kind::Value result_or_failure(typename Kind::Value value) {
    if constexpr (Kind::is_object) return value ? value : Kind::failure();
    return value;
}

// ---------------------------------------------------------------- steps

namespace detail {

// The runtime tables the protocol needs; without them a call does nothing.
inline bool frame_bindings_bound(const Tables& t) {
    return t.oms && t.krn && t.crb && t.crb_data;
}
inline void* class_table(const Tables& t, uint32_t offset) {
    return t.biz ? table_word(t.biz, offset) : nullptr;
}
// The entry of an accessor: its bindings read into `t`, each once, stopping at
// the first one unbound (false: the call does nothing more).
// The same reads as `tables()`, tested as they come: that is some 13 guest
// instructions a call cheaper than reading all then testing.
inline bool enter(Tables& t, const Access& access, ResultType::Source result) {
    if (!(t.oms = load_binding(KovBizSCIntTrtKovOms))) return false;
    if (!(t.krn = load_binding(KovBizSCIntTrtKovKrn))) return false;
    if (!(t.crb = load_binding(KovBizSCIntTrtKovCrb))) return false;
    if (!(t.crb_data = load_binding(KovBizSCIntDonKovCrb))) return false;
    if (!(t.biz = load_binding(KovBizSCIntTrtKovBiz))) return false;
    t.result_types = nullptr;
    if (result == ResultType::Kernel) {
        if (!(t.result_types = load_binding(KovBizSCIntTrtKovKrnSC))) return false;
    } else if (result == ResultType::Module) {
        t.result_types = load_binding(KovBizSCIntTrtKovBizSC);
    }
    if (!class_table(t, access.class_table)) return false;
    return !access.variant.case_name || class_table(t, access.variant.group_table);
}

inline KovOmsContexte task_context(const Tables& t) {
    KovOmsContexte ctx = call<oms::ContexteCourant>(t.oms);
    return ctx ? ctx : call<oms::CreerContexte>(t.oms);
}

// The trace flag is read afresh before each entry and each exit.
inline bool tracing(const Tables& t) { return field<crb::TraceActive>(t.crb_data) != 0; }
inline void trace_entry(const Tables& t, KovOmsContexte ctx, const char16_t* text,
                        const void* traced) {
    if (tracing(t)) call<crb::TracerDebut>(t.crb, ctx, text, traced, 0u, 0u, 0u, 0u, 0u);
}
inline void trace_exit(const Tables& t, KovOmsContexte ctx, KovMot status) {
    if (tracing(t)) call<crb::TracerFin>(t.crb, ctx, status);
}

inline KovKrnCadreErreur open_frame(const Tables& t, KovOmsContexte ctx) {
    return call<krn::EmpilerCadreErreur>(t.krn, ctx);
}
inline void close_frame(const Tables& t, KovOmsContexte ctx) {
    call<krn::DepilerCadreErreur>(t.krn, ctx);
}
inline void report(const Tables& t, KovOmsContexte ctx, KovMot code) {
    call<crb::SignalerErreur>(t.crb, ctx, code);
}
// Runs `body` inside an error frame of the task context. The runtime leaves a
// frame by a long jump back to it: then code 13 is reported, `unwound` undoes
// what the body had begun, and the answer is false. The body closes the frame
// itself, where its steps require. The jump lands here, in a frame of its own
// that outlives the body, so the caller's state stays sound.
template <class Body, class Unwound>
KOV_PROTOCOL_INTERNAL bool in_frame(const Tables& t, KovOmsContexte ctx, Body&& body,
                                    Unwound&& unwound) {
    if (_setjmp(open_frame(t, ctx)) != 0) {
        report(t, ctx, 13);
        unwound();
        return false;
    }
    body();
    return true;
}
template <class Body>
KOV_PROTOCOL_INTERNAL bool in_frame(const Tables& t, KovOmsContexte ctx, Body&& body) {
    return in_frame(t, ctx, static_cast<Body&&>(body), [] {});
}

inline void to_value(const Tables& t, KovVmValeur* value, CORBA::Object_ptr reference) {
    call<crb::ObjetVersValeur>(t.crb, value, reference_word(reference));
}
inline KovMot to_reference(const Tables& t, KovOmsContexte ctx, KovObjetReference* out,
                           KovVmValeur* value, KovTypeHandle type) {
    return call<crb::ValeurVersObjet>(t.crb, ctx, out, value, type);
}

// The type handle of an object result (a runtime call for a kernel type).
KovTypeHandle type_handle(const Tables& t, ResultType result);

// The variant case check: the discriminant byte at offset 33, mapped by the
// selector of the class that declares the group, checked by the kernel, which
// leaves through the frame on a mismatch.
constexpr KovMot kDiscriminantOffset = 33;
inline void check_case(const Tables& t, KovOmsContexte ctx, KovVmValeur* self,
                       const VariantCase& variant) {
    const KovMot discriminant =
        low8(call<krn::LireOctet>(t.krn, ctx, self, kDiscriminantOffset));
    auto selector = reinterpret_cast<biz::SelecteurVariante>(
        table_word(class_table(t, variant.group_table), variant.selector));
    const KovMot current = low16(selector(discriminant));
    call<krn::VerifierVariante>(t.krn, ctx, current, static_cast<KovMot>(variant.expected_case),
                                variant.case_name);
}

// The end of every call with an object result, inside its frame: the result
// value converted with the type's handle; on success the frame closed, then
// trace exit 0; on refusal trace exit 1, the frame closed, then code 1.
template <class Kind>
KOV_PROTOCOL_INTERNAL typename Kind::Value object_result(const Tables& t, KovOmsContexte ctx,
                                                         KovVmValeur* result, ResultType type) {
    KovObjetReference reference = nullptr;
    if (low16(to_reference(t, ctx, &reference, result, type_handle(t, type))) == 0) {
        trace_exit(t, ctx, 1);
        close_frame(t, ctx);
        report(t, ctx, 1);
        return Kind::failure();
    }
    close_frame(t, ctx);
    trace_exit(t, ctx, 0);
    return Kind::from_runtime(reference);
}

}  // namespace detail

// ---------------------------------------------------------------- accessors

// Getter: the attribute's value, or the failure value after code 13 or 1.
template <class Kind>
KOV_PROTOCOL_INTERNAL
typename Kind::Value read(CORBA::Object_ptr self, const Access& access) {
    Tables t;
    if (!detail::enter(t, access, Kind::is_object ? access.result.source : ResultType::None))
        return Kind::failure();
    void* const slot = table_word(detail::class_table(t, access.class_table), access.slot);
    const KovOmsContexte ctx = detail::task_context(t);
    detail::trace_entry(t, ctx, access.trace, nullptr);
    typename Kind::Value value = no_result<Kind>();
    detail::in_frame(t, ctx, [&] {
        KovVmValeur self_value{};
        detail::to_value(t, &self_value, self);
        if (access.variant.case_name) detail::check_case(t, ctx, &self_value, access.variant);
        if constexpr (Kind::is_object) {
            KovVmValeur result{};
            reinterpret_cast<biz::LireAttributObjet>(slot)(ctx, &result, &self_value);
            value = detail::object_result<Kind>(t, ctx, &result, access.result);
        } else {
            value = Kind::read_slot(slot, ctx, &self_value);
            detail::close_frame(t, ctx);
            detail::trace_exit(t, ctx, 0);
        }
    });
    return result_or_failure<Kind>(value);
}

// Setter: a variant's case is checked before the argument is converted.
template <class Kind>
KOV_PROTOCOL_INTERNAL
void write(CORBA::Object_ptr self, const Access& access, typename Kind::Value value) {
    Tables t;
    if (!detail::enter(t, access, ResultType::None)) return;
    void* const slot = table_word(detail::class_table(t, access.class_table), access.slot);
    const KovOmsContexte ctx = detail::task_context(t);
    const typename Kind::Traced traced = Kind::traced(value);
    detail::trace_entry(t, ctx, access.trace, &traced);
    detail::in_frame(t, ctx, [&] {
        KovVmValeur self_value{};
        detail::to_value(t, &self_value, self);
        if (access.variant.case_name) detail::check_case(t, ctx, &self_value, access.variant);
        if constexpr (Kind::is_object) {
            KovVmValeur argument{};
            detail::to_value(t, &argument, value);
            reinterpret_cast<biz::EcrireAttribut>(slot)(ctx, &self_value, &argument);
        } else {
            auto argument = Kind::to_runtime(value);
            reinterpret_cast<biz::EcrireAttribut>(slot)(ctx, &self_value, &argument);
        }
        detail::close_frame(t, ctx);
        detail::trace_exit(t, ctx, 0);
    });
}

// A field read through the kernel's field access instead of a class table.
template <class Kind>
KOV_PROTOCOL_INTERNAL
typename Kind::Value read_field(CORBA::Object_ptr self, const FieldAccess& access) {
    const Tables t = tables();
    if (!detail::frame_bindings_bound(t)) return Kind::failure();
    const KovOmsContexte ctx = detail::task_context(t);
    detail::trace_entry(t, ctx, access.trace, nullptr);
    typename Kind::Value value = Kind::failure();
    detail::in_frame(t, ctx, [&] {
        KovVmValeur self_value{};
        detail::to_value(t, &self_value, self);
        value = Kind::read_field(t, ctx, &self_value, access.offset);
        detail::close_frame(t, ctx);
        detail::trace_exit(t, ctx, 0);
    });
    return value;
}

template <class Kind>
KOV_PROTOCOL_INTERNAL
void write_field(CORBA::Object_ptr self, const FieldAccess& access, typename Kind::Value value) {
    const Tables t = tables();
    if (!detail::frame_bindings_bound(t)) return;
    const KovOmsContexte ctx = detail::task_context(t);
    const typename Kind::Traced traced = Kind::traced(value);
    detail::trace_entry(t, ctx, access.trace, &traced);
    detail::in_frame(t, ctx, [&] {
        KovVmValeur self_value{};
        detail::to_value(t, &self_value, self);
        Kind::write_field(t, ctx, &self_value, access.offset, value);
        detail::close_frame(t, ctx);
        detail::trace_exit(t, ctx, 0);
    });
}

// Creation of a business object: the getter protocol of an object result
// without a self value; the class table's creation entry (+4) fills the new
// value, converted with the handle of the class's own type.
template <class Kind>
KOV_PROTOCOL_INTERNAL
typename Kind::Value create(const Access& access) {
    Tables t;
    if (!detail::enter(t, access, access.result.source)) return Kind::failure();
    void* const creation = table_word(detail::class_table(t, access.class_table), access.slot);
    const KovOmsContexte ctx = detail::task_context(t);
    detail::trace_entry(t, ctx, access.trace, nullptr);
    typename Kind::Value made = no_result<Kind>();
    detail::in_frame(t, ctx, [&] {
        KovVmValeur value{};
        reinterpret_cast<biz::ClasseCreer::Function>(creation)(ctx, &value);
        made = detail::object_result<Kind>(t, ctx, &value, access.result);
    });
    return result_or_failure<Kind>(made);
}

// Afectar: assignment through the servant's own class table (+12), then the
// servant's reference is bound again to self's value as the assignment left it.
void assign(CORBA::Object_ptr self, const Access& access, CORBA::Object_ptr other);

// Igual and Diferente: comparison through the own class table (+16 or +20);
// the truth object is converted as an IKovKrnBoleano (kernel type 24).
IKovKrnBoleano_ptr compare(CORBA::Object_ptr self, const Access& access, CORBA::Object_ptr other);

}  // namespace kov::protocol

#endif
