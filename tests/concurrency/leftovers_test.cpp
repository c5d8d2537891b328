// Nothing is left behind by what a server repeats for days: a servant made by
// its factory and destroyed again leaves no object reference and no block (a
// factory that forgot to release its temporary reference, or a destructor that
// forgot one of its two references, would leave one ORB object reference per
// servant); a call that the runtime unwinds leaves no block either (the
// runtime leaves it with nothing with a destructor alive).
#include "heap.h"
#include "started_module.h"
#include "standin/krnsc/kernel_values.h"

namespace {

using NothingLeftBehind = StartedModule;
using kov::testing::kBytesPerRoundAllowed;

constexpr int kRounds = 400;

template <class Round>
long heap_growth(Round round) {
    return kov::testing::heap_growth(round, kRounds);
}

// Destroys the servant behind one of the process's own references, as the
// party that releases a servant does: its adapter lets go of it.
void destroy_servant(CORBA::Object_ptr reference) {
    PortableServer::ObjectId_var id = standin::root_adapter()->reference_to_id(reference);
    standin::root_adapter()->deactivate_object(id.in());
}

TEST_F(NothingLeftBehind, FactoryThenDestructionRepeatedLeavesNoReferenceAndNoBlock) {
    KovVmValeur object;
    standin::ObjectStore::designate(&object, rt.objects.create_business(2));
    rt.log.recording = false;
    const size_t bound_before = standin::references().bound_count();
    const long grown = heap_growth([&] {
        CORBA::Object_var reference = servant_for(&object, 2);
        ASSERT_FALSE(CORBA::is_nil(reference));
        destroy_servant(reference);
    });
    EXPECT_TRUE(standin::references().registered_servants.empty()) << "a destroyed servant is still registered";
    EXPECT_EQ(standin::references().bound_count(), bound_before);
    EXPECT_LT(grown, kRounds * kBytesPerRoundAllowed)
        << kRounds << " servants made and destroyed left " << grown << " bytes on the heap";
}

TEST_F(NothingLeftBehind, CallsTheRuntimeUnwindsLeaveNoBlock) {
    IKovBizICategoria_var category = new_category();
    rt.raise_always("KovBizClasse108+140");  // every Estado read is unwound
    rt.log.recording = false;
    bool every_read_failed = true;
    const long grown = heap_growth([&] { every_read_failed = every_read_failed && category->Estado() == 0; });
    EXPECT_TRUE(every_read_failed);
    EXPECT_LT(grown, kRounds * kBytesPerRoundAllowed)
        << kRounds << " unwound calls left " << grown << " bytes on the heap";
}

// Object results that come back as references of another interface (a plain
// CORBA object, as a runtime hands back a foreign or unknown object): each is
// narrowed to the interface the call returns and the reference it came as is
// released, so that a thousand calls leave no reference and no block.
constexpr int kForeignResultCalls = 1000;

// Makes `call` (true when its result is the right object) kForeignResultCalls
// times with the stand-in handing back plain references, and checks every
// result and what is left of references and heap.
template <class Call>
void expect_right_results_and_nothing_left(const char* what, Call call) {
    standin::references().plain_object_results = true;
    standin::runtime().log.recording = false;
    const size_t bound_before = standin::references().bound_count();
    bool every_result_right = true;
    const long grown =
        kov::testing::heap_growth([&] { every_result_right = every_result_right && call(); }, kForeignResultCalls);
    EXPECT_TRUE(every_result_right);
    EXPECT_EQ(standin::references().bound_count(), bound_before);
    EXPECT_LT(grown, kForeignResultCalls * kBytesPerRoundAllowed)
        << kForeignResultCalls << " " << what << " left " << grown << " bytes on the heap";
}

TEST_F(NothingLeftBehind, GetterResultOfAnotherInterfaceIsTheRightObjectAndLeavesNothing) {
    IKovBizICategoria_var category = new_category();
    IKovBizICategoria_var parent = new_category();
    category->Categoria(parent);
    expect_right_results_and_nothing_left("getters", [&] {
        IKovBizICategoria_var read = category->Categoria();
        return !CORBA::is_nil(read) && read->_is_equivalent(parent) && read->_is_a(IKovBizICategoria::_PD_repoId);
    });
}

TEST_F(NothingLeftBehind, ForwardedResultOfAnotherInterfaceIsTheRightObjectAndLeavesNothing) {
    IKovBizICategoria_var category = new_category();
    CORBA::Object_var name_object = standin::new_kernel_value(standin::kCaracter, "color");
    CORBA::Object_var value_object = standin::new_kernel_value(standin::kObjeto, "azul");
    IKovKrnCaracter_var name = IKovKrnCaracter::_narrow(name_object);
    IKovKrnObjeto_var value = IKovKrnObjeto::_narrow(value_object);
    category->EscribirCaracteristica(name, value);
    expect_right_results_and_nothing_left("forwarded calls", [&] {
        IKovKrnObjeto_var read = category->LeerCaracteristica(name);
        return !CORBA::is_nil(read) && read->_is_equivalent(value) && text_of(read) == "azul";
    });
}

}  // namespace
