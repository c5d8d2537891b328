// Nothing is left behind by what a server repeats for days: a servant made by
// its factory and destroyed again leaves no object reference and no block (a
// factory that forgot to release its temporary reference, or a destructor that
// forgot one of its two references, would leave one ORB object reference per
// servant); a call that the runtime unwinds leaves no block either (the
// runtime leaves it with nothing with a destructor alive).
#include <malloc.h>

#include "started_module.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator statistics (GCC ships no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

using NothingLeftBehind = StartedModule;

// Bytes the process holds on its heap now.
size_t allocated_bytes() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

constexpr int kWarmUp = 50;
constexpr int kRounds = 400;
// Far less than one object reference, or one call name, per round.
constexpr long kBytesPerRoundAllowed = 16;

// What `round` left on the heap over kRounds rounds, once kWarmUp rounds
// brought the ORB's and the stand-in's own tables to their working size.
template <class Round>
long heap_growth(Round round) {
    for (int i = 0; i < kWarmUp; ++i) round();
    const size_t before = allocated_bytes();
    for (int i = 0; i < kRounds; ++i) round();
    return static_cast<long>(allocated_bytes()) - static_cast<long>(before);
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

}  // namespace
