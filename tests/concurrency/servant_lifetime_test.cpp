// A servant made by its factory and destroyed again leaves nothing behind: no
// object reference and no block. A factory that forgot to release its
// temporary reference, or a destructor that forgot one of its two references,
// would leave one ORB object reference per servant, which the heap shows.
#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator statistics (GCC ships no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "started_module.h"

namespace {

using ServantLifetime = StartedModule;

// Bytes the process holds on its heap now.
size_t allocated_bytes() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

// Destroys the servant behind one of the process's own references, as the
// party that releases a servant does: its adapter lets go of it.
void destroy_servant(CORBA::Object_ptr reference) {
    PortableServer::ObjectId_var id = standin::root_adapter()->reference_to_id(reference);
    standin::root_adapter()->deactivate_object(id.in());
}

TEST_F(ServantLifetime, FactoryThenDestructionRepeatedLeavesNoReferenceAndNoBlockBehind) {
    constexpr int kWarmUp = 50;
    constexpr int kRounds = 400;
    // Far less than one object reference (with its profile) per round.
    constexpr size_t kBytesPerRoundAllowed = 16;
    KovVmValeur object;
    standin::ObjectStore::designate(&object, rt.objects.create_business(2));
    rt.log.recording = false;

    auto make_and_destroy = [&] {
        CORBA::Object_var reference = servant_for(&object, 2);
        ASSERT_FALSE(CORBA::is_nil(reference));
        destroy_servant(reference);
    };
    // The ORB's and the stand-in's own tables reach their working size first.
    for (int i = 0; i < kWarmUp; ++i) make_and_destroy();
    const size_t bound_before = standin::references().bound_count();
    const size_t before = allocated_bytes();
    for (int i = 0; i < kRounds; ++i) make_and_destroy();
    const size_t after = allocated_bytes();

    EXPECT_TRUE(standin::references().registered_servants.empty()) << "a destroyed servant is still registered";
    EXPECT_EQ(standin::references().bound_count(), bound_before);
    const long grown = static_cast<long>(after) - static_cast<long>(before);
    EXPECT_LT(grown, static_cast<long>(kRounds * kBytesPerRoundAllowed))
        << kRounds << " servants made and destroyed left " << grown << " bytes on the heap";
}

}  // namespace
