/*
 * Implements the servant protocol's type-handle lookup and its two non-template operators,
 * assignment and comparison. Both read their bindings once through detail::enter, take the
 * class-table slot and task context, trace the other reference on entry, then do the runtime work
 * inside one error frame. Assignment rebinds self afterwards, and comparison converts a kernel
 * Boolean result.
 */
#include "servants/core/call_protocol.h"

#include "servants/class_registry.h"

namespace kov::protocol {

namespace detail {
namespace {

// Kernel type numbers accepted here run from 1 to 24; compare asks for 24, the highest.
constexpr int kKernelTypeCount = 24;

}  // namespace

// Numbers out of range, and ResultType::None, give a null handle. A module number n uses entry n -
// 1, so class 1 reads Classes[0].
KovTypeHandle type_handle(const Tables& t, ResultType result) {
    const int n = result.number;
    switch (result.source) {
        case ResultType::Kernel:
            if (n < 1 || n > kKernelTypeCount) return nullptr;
            // The kernel table is never null here: enter refuses a Kernel call whose table is
            // unbound.
            return reinterpret_cast<krnsc::TypeGetter>(
                table_word(t.result_types, krnsc::kov_type_offset(n)))();
        case ResultType::Module:
            if (n < 1 || n > registry::kClassCount) return nullptr;
            // The published interface table's getter; before publication the
            // module's own.
            if (t.result_types)
                return static_cast<IntTrtKovBizSC_1_1_0*>(t.result_types)->Classes[n - 1].KovType();
            return registry::kClasses[n - 1].type_getter();
        case ResultType::None:
            break;
    }
    return nullptr;
}

}  // namespace detail

void assign(CORBA::Object_ptr self, const Access& access, CORBA::Object_ptr other) {
    Tables t;
    if (!detail::enter(t, access, ResultType::None)) return;
    void* const slot = table_word(detail::class_table(t, access.class_table), access.slot);
    const KovOmsContexte ctx = detail::task_context(t);
    const KovObjetReference traced = reference_word(other);
    detail::trace_entry(t, ctx, access.trace, &traced);
    detail::in_frame(t, ctx, [&] {
        KovVmValeur self_value{};
        KovVmValeur other_value{};
        detail::to_value(t, &self_value, self);
        detail::to_value(t, &other_value, other);
        reinterpret_cast<biz::ClasseAffecter::Function>(slot)(ctx, &self_value, &other_value);
        // This runs only after the class call returns normally. On a long jump, code 13 is
        // reported, and self is neither rebound nor traced out.
        call<crb::LierObjet>(t.crb, reference_word(self), &self_value);
        detail::close_frame(t, ctx);
        detail::trace_exit(t, ctx, 0);
    });
}

IKovKrnBoleano_ptr compare(CORBA::Object_ptr self, const Access& access, CORBA::Object_ptr other) {
    using Result = Object<IKovKrnBoleano>;
    Tables t;
    if (!detail::enter(t, access, ResultType::Kernel)) return Result::failure();
    void* const slot = table_word(detail::class_table(t, access.class_table), access.slot);
    const KovOmsContexte ctx = detail::task_context(t);
    const KovObjetReference traced = reference_word(other);
    detail::trace_entry(t, ctx, access.trace, &traced);
    // Truth stays zero after a code-13 jump; result_or_failure turns that zero into nil.
    Result::Value truth = no_result<Result>();
    detail::in_frame(t, ctx, [&] {
        KovVmValeur self_value{};
        KovVmValeur other_value{};
        KovVmValeur result{};
        detail::to_value(t, &self_value, self);
        detail::to_value(t, &other_value, other);
        reinterpret_cast<biz::ClasseEgal::Function>(slot)(ctx, &result, &self_value, &other_value);
        // The truth object comes back as a kernel Boolean: the end of any call
        // with an object result.
        truth = detail::object_result<Result>(t, ctx, &result, kernel_type(24));
    });
    return result_or_failure<Result>(truth);
}

}  // namespace kov::protocol
