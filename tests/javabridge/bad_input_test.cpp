// Bad input to the Java bridge: null out-addresses and paths, a missing
// machine interface or formatting service, option texts that would be cut,
// no environment, the caller's words at odd addresses. Each gives its failure
// value, crashes nothing, and starts no JVM (checked after every test).
// Nothing here creates a JVM.
#include <jni.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "support/bridge_test_support.h"
#include "support/runtime_values.h"

namespace kov::testing {
namespace {

using standin::MachineInterface;

// Every test starts from a started bridge. TearDown checks the machine count before the base
// fixture tears down, so a test that starts a JVM fails even when all of its own expectations
// pass.
class BadInput : public NoJniWarnings {
protected:
    void SetUp() override {
        NoJniWarnings::SetUp();
        // The base fixture's SetUp runs first, and the bridge starts only after it.
        start_bridge();
    }
    void TearDown() override {
        EXPECT_EQ(0, machines_in_process()) << "no JVM may have been started";
        NoJniWarnings::TearDown();
    }

    // Passes the fixture's two out-addresses, no callbacks and 1 as the fourth argument. Tests
    // that need a null out-address call KovJavNatInitialiser directly instead.
    unsigned short initialise(const char* library_path, const char* class_path) {
        return KovJavNatInitialiser(&java_vm_, &env_, no_callbacks(), 1, library_path, class_path);
    }

    // Both out-addresses start null, and the refusal tests check that they are still null
    // afterwards.
    void* java_vm_ = nullptr;
    void* env_ = nullptr;
};

// Each of the four calls nulls exactly one pointer argument. The formatter records no call and
// neither out-address is written, so every null check comes before any option text is formatted.
TEST_F(BadInput, NullOutAddressesAndPathsAreRefusedBeforeAnyFormatting) {
    EXPECT_EQ(0, KovJavNatInitialiser(nullptr, &env_, no_callbacks(), 0, kLibraryPath, kFixtureClassPath));
    EXPECT_EQ(0, KovJavNatInitialiser(&java_vm_, nullptr, no_callbacks(), 0, kLibraryPath, kFixtureClassPath));
    EXPECT_EQ(0, initialise(nullptr, kFixtureClassPath));
    EXPECT_EQ(0, initialise(kLibraryPath, nullptr));
    EXPECT_TRUE(MachineInterface::format_calls().empty());
    EXPECT_EQ(nullptr, java_vm_);
    EXPECT_EQ(nullptr, env_);
}

TEST_F(BadInput, MissingMachineInterfaceIsRefused) {
    // Starting the module with a null machine interface leaves the bridge without one; the later
    // initialisation must see this and give 0.
    KovJavNatDemarrerModule(nullptr);
    EXPECT_EQ(0, initialise(kLibraryPath, kFixtureClassPath));
}

TEST_F(BadInput, MissingFormattingServiceIsRefused) {
    MachineInterface::remove_service(standin::offsets::kFormater);
    EXPECT_EQ(0, initialise(kLibraryPath, kFixtureClassPath));
}

TEST_F(BadInput, OptionTextsThatWouldBeCutAreRefusedUnformatted) {
    // 1024 characters with the prefix: one more than the 1023 that fit.
    const std::string library_path(1024 - std::string("-Djava.library.path=").size(), 'l');
    const std::string class_path(1024 - std::string("-Djava.class.path=").size(), 'c');
    EXPECT_EQ(0, initialise(library_path.c_str(), kFixtureClassPath));
    EXPECT_EQ(0, initialise(kLibraryPath, class_path.c_str()));
    // Both paths far past the limit at once. The empty formatter log that follows shows that every
    // refusal here comes from measuring the text before formatting it.
    EXPECT_EQ(0, initialise(std::string(5000, 'l').c_str(), std::string(5000, 'c').c_str()));
    EXPECT_TRUE(MachineInterface::format_calls().empty());
}

TEST_F(BadInput, FormatterThatCutsAnOptionTextFailsTheCreation) {
    MachineInterface::cut_formatting_at(30);
    EXPECT_EQ(0, initialise("/a/library/path/longer/than/thirty/characters", kFixtureClassPath));
    // Exactly one format call means the class-path option is never formatted once the library-path
    // option comes back cut.
    EXPECT_EQ(1u, MachineInterface::format_calls().size()) << "stops at the first cut option";
}

// A null count is refused. A null array is refused when its length is 1, and the count keeps its
// -1. With length 0 a null array is allowed, and the count reports the zero machines that exist.
TEST_F(BadInput, LookupOfCreatedMachinesRefusesNullOutputs) {
    void* found[1] = {nullptr};
    short count = -1;
    EXPECT_EQ(0, KovJavNatGetCreateJavaVMs(found, 1, nullptr));
    EXPECT_EQ(0, KovJavNatGetCreateJavaVMs(nullptr, 1, &count));
    EXPECT_EQ(-1, count);
    EXPECT_EQ(1, KovJavNatGetCreateJavaVMs(nullptr, 0, &count));
    EXPECT_EQ(0, count);
}

TEST_F(BadInput, MachineOperationsRefuseANullMachineOrOutAddress) {
    // 0x10 is a non-null address the call may only compare, so a refusal here must come from the
    // null out-address alone.
    void* not_a_machine = reinterpret_cast<void*>(0x10);  // never dereferenced
    EXPECT_EQ(JNI_EINVAL, KovJavNatAttachCurrentThread(nullptr, &env_));
    EXPECT_EQ(JNI_EINVAL, KovJavNatAttachCurrentThread(not_a_machine, nullptr));
    EXPECT_EQ(JNI_EINVAL, KovJavNatDetachCurrentThread(nullptr));
    EXPECT_EQ(JNI_EINVAL, KovJavNatTerminer(nullptr));
}

TEST_F(BadInput, EnvironmentOperationsWithoutEnvironmentGiveZero) {
    // 0x55 marks is_copy so that the test can show a refused GetStringChars never writes the flag.
    unsigned char is_copy = 0x55;
    const unsigned short units[] = {'a'};
    EXPECT_EQ(nullptr, KovJavNatFindClass(nullptr, "java/lang/Object"));
    EXPECT_EQ(0, KovJavNatCallIntMethod(nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(0u, KovJavNatCallBooleanMethod(nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(0.0, KovJavNatCallStaticDoubleMethod(nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(0, KovJavNatGetLongField(nullptr, nullptr, nullptr));
    EXPECT_EQ(nullptr, KovJavNatNewString(nullptr, units, 1));
    EXPECT_EQ(nullptr, KovJavNatGetStringChars(nullptr, nullptr, &is_copy));
    // is_copy keeps its mark, so the refusal happens before the flag would be set.
    EXPECT_EQ(0x55, is_copy);
    EXPECT_EQ(nullptr, KovJavNatExceptionOccurred(nullptr));
    // The calls that return nothing only have to return without crashing. FatalError with no
    // environment returns instead of ending the process, as its message text says.
    KovJavNatSetIntField(nullptr, nullptr, nullptr, 1);
    KovJavNatExceptionClear(nullptr);
    KovJavNatFatalError(nullptr, "no environment: returns");
}

TEST_F(BadInput, ConversionOperationsWithoutEnvironmentGiveZero) {
    void* not_an_object = reinterpret_cast<void*>(0x10);  // never dereferenced
    // A recognisable non-null pattern: an output that still holds it was never written.
    void* untouched = reinterpret_cast<void*>(0x5A5A5A5A);
    long path[1] = {0};
    long sizes[1] = {5};
    short out16 = 0x55;
    long lower = 7, upper = 7;
    EnuKovJavObjetJava kind = EnuKovJavObjetJavaStack;
    EnuKovVmTypeDeDonnee type = EnuKovVmTypeDeDonneeDate;
    long long value = 0x1122334455667788LL;
    void* reference = untouched;

    // A zero primitive needs no Java; an object kind nulls its output first.
    EXPECT_EQ(1, KovJavNatConstruireObjetJava(nullptr, EnuKovJavObjetJavaLong, &value));
    // All eight bytes of the long are zeroed, not just its low half.
    EXPECT_EQ(0, value);
    // An object kind needs Java. It gives 0, but only after it has nulled the caller's reference.
    EXPECT_EQ(0, KovJavNatConstruireObjetJava(nullptr, EnuKovJavObjetJavaArrayList, &reference));
    EXPECT_EQ(nullptr, reference);
    reference = untouched;
    // Unlike construction, this allocation refuses before it touches the output, so the reference
    // keeps its pattern.
    EXPECT_EQ(0, KovJavNatAllouerUnTableau(nullptr, EnuKovJavObjetJavaIntBuffer, &reference, sizes, 1, 0, 4,
                                           EnuKovVmTypeDeDonneeEntierLong));
    EXPECT_EQ(untouched, reference);
    EXPECT_EQ(EnuKovJavObjetJavaInconnu, KovJavNatDeterminerObjetJava(nullptr, not_an_object));

    // The shape query clears its outputs first.
    EXPECT_EQ(0, KovJavNatEstUnTableau(nullptr, EnuKovJavObjetJavaArrayList, not_an_object, path, 1, &out16, &lower,
                                       &upper, &kind, &type));
    EXPECT_EQ(0, out16);
    EXPECT_EQ(0, lower);
    EXPECT_EQ(0, upper);
    EXPECT_EQ(EnuKovJavObjetJavaInconnu, kind);
    EXPECT_EQ(EnuKovVmTypeDeDonneeInconnu, type);

    // A primitive is read and written without Java; a read that needs Java
    // writes nothing but a type it takes, a write that needs Java nothing but
    // the null a whole-object writer starts with.
    type = EnuKovVmTypeDeDonneeIndetermine;
    long long primitive = 0x1122334455667788LL;
    int32_t runtime_value = 7;
    constexpr long long kUntouchedValue = 0x5A5A5A5A5A5A5A5ALL;
    value = kUntouchedValue;
    // A read from an object kind needs Java. It gives 0 with the type still undetermined and the
    // value still filled.
    EXPECT_EQ(0, KovJavNatLireObjetJava(nullptr, EnuKovJavObjetJavaArrayList, not_an_object, path, 1, &type, &value));
    EXPECT_EQ(EnuKovVmTypeDeDonneeIndetermine, type);
    EXPECT_EQ(kUntouchedValue, value);
    // A long read into the runtime takes the type EntierLong and stores a 32-bit value. Only the
    // first four bytes of value change: 0x55667788, the low half of the Java long on a
    // little-endian host. The upper 0x5A5A5A5A stays.
    EXPECT_EQ(1, KovJavNatLireObjetJava(nullptr, EnuKovJavObjetJavaLong, &primitive, path, 0, &type, &value));
    EXPECT_EQ(EnuKovVmTypeDeDonneeEntierLong, type);
    EXPECT_EQ(0x5A5A5A5A55667788LL, value) << "the low 32 bits, 0x55667788, and nothing past them";
    EXPECT_EQ(1, KovJavNatEcrireObjetJava(nullptr, EnuKovVmTypeDeDonneeEntierLong, &runtime_value,
                                          EnuKovJavObjetJavaLong, &primitive, path, 0));
    // All eight bytes are written: the old high half 0x11223344 is gone, leaving exactly 7.
    EXPECT_EQ(7, primitive);
    reference = untouched;
    // A whole BigInteger needs Java. The writer nulls the reference first and then gives 0.
    EXPECT_EQ(0, KovJavNatEcrireObjetJava(nullptr, EnuKovVmTypeDeDonneeEntierLong, &runtime_value,
                                          EnuKovJavObjetJavaBigInteger, &reference, path, 0));
    EXPECT_EQ(nullptr, reference);
    // Writing into an element at depth 1 needs Java, so it gives 0 without dereferencing
    // not_an_object.
    EXPECT_EQ(0, KovJavNatEcrireObjetJava(nullptr, EnuKovVmTypeDeDonneeEntierLong, &runtime_value,
                                          EnuKovJavObjetJavaArrayList, &not_an_object, path, 1));
}

// The runtime's memory promises no alignment: every word a conversion reads
// from or writes to the caller's memory lies here at an odd address (a
// reference written or read, the reader's type, a Java primitive and the value
// read from it, the shape query's outputs, the sizes of an allocation, an
// index path, a runtime value and the primitive written from it, the count of
// machines), one word after another, and what a conversion refuses stays as it
// was. Without an environment each stops before Java; the sanitizer pass sees
// every access.
struct OddAddressRow {
    // Shown by SCOPED_TRACE, so a failing row can be identified.
    const char* name;
    // Lays the words the conversion reads, then runs it on them.
    std::function<unsigned short(GuardedMemory& memory)> conversion;
    // The conversion's expected return value: 1 when it succeeded without Java, 0 when it refused.
    unsigned short result;
    Bytes after;  // from the first word on; every other byte keeps its fill
};

// Concatenates byte strings in order, so that an expected layout reads word by word in the order
// the memory holds it.
Bytes joined(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The path, sizes and integer are static because the returned closures run after this function has
// returned. Their addresses, such as &integer, must stay valid until then. The layouts step by 4
// for each long, enumeration and reference, so they take those as four bytes wide.
std::vector<OddAddressRow> odd_address_rows() {
    static long path[] = {0};
    static long sizes[] = {5};
    static int32_t integer = 7;
    constexpr EnuKovVmTypeDeDonnee kLong = EnuKovVmTypeDeDonneeEntierLong;
    constexpr EnuKovVmTypeDeDonnee kAny = EnuKovVmTypeDeDonneeIndetermine;
    void* const not_an_object = reinterpret_cast<void*>(0x10);  // never dereferenced
    // Gives the address of a runtime type at the given byte offset in guarded memory.
    const auto type_at = [](GuardedMemory& memory, size_t offset) {
        return static_cast<EnuKovVmTypeDeDonnee*>(memory.at(offset));
    };
    const auto longs_at = [](GuardedMemory& memory, size_t offset) { return static_cast<long*>(memory.at(offset)); };

    // A reference written or read at the first word.
    const auto construct = [](EnuKovJavObjetJava kind) {
        // The output is the first word of guarded memory.
        return [kind](GuardedMemory& memory) { return KovJavNatConstruireObjetJava(nullptr, kind, memory.at()); };
    };
    const auto allocate = [](EnuKovJavObjetJava kind, long lower, EnuKovVmTypeDeDonnee type) {
        // Only the reference lies in guarded memory; the sizes come from the static array.
        return [=](GuardedMemory& memory) {
            return KovJavNatAllouerUnTableau(nullptr, kind, static_cast<void**>(memory.at()), sizes, 1, lower, 4, type);
        };
    };
    const auto write = [](EnuKovVmTypeDeDonnee type, void* value, EnuKovJavObjetJava kind, short depth) {
        return [=](GuardedMemory& memory) {
            // Only the reference written lies in guarded memory; path and value come from outside
            // it.
            return KovJavNatEcrireObjetJava(nullptr, type, value, kind, memory.at(), path, depth);
        };
    };
    // An empty expectation: nothing may be written, and every guarded byte keeps its fill.
    const Bytes untouched;
    // One pointer's width of zero bytes: what a writer leaves when it nulls its output.
    const Bytes null_reference(sizeof(void*), 0);
    // A word the conversion must read but never write, such as a container reference.
    const Bytes fill_word(4, GuardedMemory::kFill);

    // The other words, laid from the first on.
    const auto read_primitive = [=](GuardedMemory& memory) {
        memory.put(0, kAny);                       // the type
        memory.put(4, jlong{0x1122334455667788});  // the Java long; the value read follows
        return KovJavNatLireObjetJava(nullptr, EnuKovJavObjetJavaLong, memory.at(4), nullptr, 0, type_at(memory, 0),
                                      memory.at(12));
    };
    // The type at offset 0 is one a long's reader refuses. The result is 0 and the type stays as
    // laid; the value slot at 12 lies past the expected bytes, so it must keep its fill.
    const auto read_refused_type = [=](GuardedMemory& memory) {
        memory.put(0, EnuKovVmTypeDeDonneeChaine);  // the type, which a long's reader refuses
        memory.put(4, jlong{1});                     // the Java long
        return KovJavNatLireObjetJava(nullptr, EnuKovJavObjetJavaLong, memory.at(4), nullptr, 0, type_at(memory, 0),
                                      memory.at(12));
    };
    // The five outputs lie at 0 (a 2-byte short), then at 2, 6, 10 and 14 (4-byte words). That
    // makes 18 bytes, all of which must be cleared.
    const auto shape_query = [=](GuardedMemory& memory) {
        return KovJavNatEstUnTableau(nullptr, EnuKovJavObjetJavaArrayList, not_an_object, nullptr, 0,
                                     static_cast<short*>(memory.at(0)), static_cast<long*>(memory.at(2)),
                                     static_cast<long*>(memory.at(6)),
                                     static_cast<EnuKovJavObjetJava*>(memory.at(10)), type_at(memory, 14));
    };
    const auto allocate_with_sizes_at = [=](EnuKovJavObjetJava kind) {
        return [=](GuardedMemory& memory) {
            // The size 5 takes the first word and the reference starts at offset 4. The expected
            // bytes show the size unchanged and the reference nulled.
            memory.put(0, 5L);  // the sizes; the reference follows
            return KovJavNatAllouerUnTableau(nullptr, kind, static_cast<void**>(memory.at(4)), longs_at(memory, 0), 1,
                                             0, 4, kLong);
        };
    };
    const auto read_along_path_at = [=](EnuKovJavObjetJava kind, short depth) {
        return [=](GuardedMemory& memory) {
            // depth words of 1 form the path. With depth 1 the type then lies at 4 and the value
            // at 8; with depth 2 they lie at 8 and 12.
            for (short level = 0; level < depth; ++level) memory.put(4 * level, 1L);  // the path; the type follows
            memory.put(4 * depth, kAny);
            return KovJavNatLireObjetJava(nullptr, kind, not_an_object, longs_at(memory, 0), depth,
                                          type_at(memory, 4 * depth), memory.at(4 * depth + 4));
        };
    };
    // The reference slot is never laid, so it keeps the fill. Its expected bytes are the 4-byte
    // fill word, which proves it was only read. At depth 1: path 0 to 3, reference 4 to 7, value 8
    // to 11.
    const auto write_along_path_at = [=](EnuKovJavObjetJava kind, short depth) {
        return [=](GuardedMemory& memory) {
            // The path, the container's reference (the fill) and the value.
            for (short level = 0; level < depth; ++level) memory.put(4 * level, 1L);
            memory.put(4 * depth + 4, int32_t{7});
            return KovJavNatEcrireObjetJava(nullptr, kLong, memory.at(4 * depth + 4), kind, memory.at(4 * depth),
                                            longs_at(memory, 0), depth);
        };
    };
    const auto write_primitive = [](GuardedMemory& memory) {
        // -2 as a 32-bit value must reach the Java long at offset 4 sign-extended to 64 bits, as
        // the expected jlong{-2} shows.
        memory.put(0, int32_t{-2});  // the value; the Java long follows
        return KovJavNatEcrireObjetJava(nullptr, kLong, memory.at(0), EnuKovJavObjetJavaLong, memory.at(4), nullptr,
                                        0);
    };
    const auto count_machines = [](GuardedMemory& memory) {
        // Only the 2-byte count lies in guarded memory. With no machines it must become 0.
        return KovJavNatGetCreateJavaVMs(nullptr, 0, static_cast<short*>(memory.at()));
    };
    const Bytes path_of_ones = joined({bytes_of(1L), bytes_of(1L)});

    // Some kinds refuse after nulling the reference (BigDecimal, ArrayList, Array, Vector,
    // BigInteger). Others refuse without writing (IntBuffer, kinds 0, 8 and 34, element writes).
    // Object, Date and StringBuffer succeed with a null reference.
    return {
        {"construct Object", construct(EnuKovJavObjetJavaObject), 1, null_reference},
        {"construct Date", construct(EnuKovJavObjetJavaDate), 1, null_reference},
        {"construct StringBuffer", construct(EnuKovJavObjetJavaStringBuffer), 1, null_reference},
        {"construct BigDecimal", construct(EnuKovJavObjetJavaBigDecimal), 0, null_reference},
        {"construct ArrayList", construct(EnuKovJavObjetJavaArrayList), 0, null_reference},
        {"construct kind 0", construct(EnuKovJavObjetJavaInconnu), 0, untouched},
        {"construct kind 34", construct(static_cast<EnuKovJavObjetJava>(34)), 0, untouched},
        {"allocate IntBuffer", allocate(EnuKovJavObjetJavaIntBuffer, 0, kLong), 0, untouched},
        {"allocate Array with lower bound 1", allocate(EnuKovJavObjetJavaArray, 1, kLong), 0, null_reference},
        {"allocate Vector", allocate(EnuKovJavObjetJavaVector, 0, kLong), 0, null_reference},
        {"allocate kind 8", allocate(EnuKovJavObjetJavaObject, 0, kLong), 0, untouched},
        {"write BigInteger", write(kLong, &integer, EnuKovJavObjetJavaBigInteger, 0), 0, null_reference},
        {"write Date at depth 1", write(EnuKovVmTypeDeDonneeDate, &integer, EnuKovJavObjetJavaDate, 1), 0,
         null_reference},
        {"write ByteBuffer of a null block", write(EnuKovVmTypeDeDonneeBinaire, nullptr, EnuKovJavObjetJavaByteBuffer,
                                                   0),
         0, null_reference},
        {"write IntBuffer element", write(kLong, &integer, EnuKovJavObjetJavaIntBuffer, 1), 0, untouched},
        {"write ArrayList element", write(kLong, &integer, EnuKovJavObjetJavaArrayList, 1), 0, untouched},
        {"write Array element", write(kLong, &integer, EnuKovJavObjetJavaArray, 1), 0, untouched},
        {"write kind 0", write(kLong, &integer, EnuKovJavObjetJavaInconnu, 0), 0, untouched},
        {"write kind 8", write(kLong, &integer, EnuKovJavObjetJavaObject, 0), 0, untouched},
        {"write kind 34", write(kLong, &integer, static_cast<EnuKovJavObjetJava>(34), 0), 0, untouched},
        {"write double given type 3", write(kLong, &integer, EnuKovJavObjetJavaDouble, 0), 0, untouched},
        {"write BigDecimal given type 3", write(kLong, &integer, EnuKovJavObjetJavaBigDecimal, 0), 0, null_reference},

        {"read long: type, Java long and value", read_primitive, 1,
         joined({bytes_of(kLong), bytes_of(jlong{0x1122334455667788}), bytes_of(int32_t{0x55667788})})},
        {"read long given type 6: the type is read and kept", read_refused_type, 0,
         joined({bytes_of(EnuKovVmTypeDeDonneeChaine), bytes_of(jlong{1})})},
        {"shape query clears its five outputs", shape_query, 0, Bytes(2 + 4 * 4, 0)},
        {"allocate Array: sizes, then the reference", allocate_with_sizes_at(EnuKovJavObjetJavaArray), 0,
         joined({bytes_of(5L), null_reference})},
        {"allocate ArrayList: sizes, then the reference", allocate_with_sizes_at(EnuKovJavObjetJavaArrayList), 0,
         joined({bytes_of(5L), null_reference})},
        {"read IntBuffer element: path, then the type", read_along_path_at(EnuKovJavObjetJavaIntBuffer, 1), 0,
         joined({bytes_of(1L), bytes_of(kLong)})},
        {"read ArrayList at depth 2: path, then the type", read_along_path_at(EnuKovJavObjetJavaArrayList, 2), 0,
         joined({path_of_ones, bytes_of(kAny)})},
        {"write IntBuffer element: path, reference and value", write_along_path_at(EnuKovJavObjetJavaIntBuffer, 1), 0,
         joined({bytes_of(1L), fill_word, bytes_of(int32_t{7})})},
        {"write Vector at depth 2: path, reference and value", write_along_path_at(EnuKovJavObjetJavaVector, 2), 0,
         joined({path_of_ones, fill_word, bytes_of(int32_t{7})})},
        {"write long: value, then the Java long", write_primitive, 1,
         joined({bytes_of(int32_t{-2}), bytes_of(jlong{-2})})},
        {"count of machines", count_machines, 1, bytes_of(short{0})},
    };
}

TEST_F(BadInput, CallerWordsAtAnOddAddressAreReadAndWrittenByteWise) {
    // Each row gets fresh guarded memory. The written bytes are compared as hex so a mismatch
    // shows every byte, and all bytes past the expected length must still hold the fill.
    for (const OddAddressRow& row : odd_address_rows()) {
        SCOPED_TRACE(row.name);
        GuardedMemory memory(1);
        EXPECT_EQ(row.result, row.conversion(memory));
        EXPECT_EQ(hex(row.after), hex(memory.written(row.after.size())));
        memory.expect_untouched_beyond(row.after.size());
    }
}

}  // namespace
}  // namespace kov::testing
