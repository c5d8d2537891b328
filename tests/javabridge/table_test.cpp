// The module entry and its function table, seen as the runtime
// sees them: the library loaded by path with no library path (its rpath finds
// the JVM library), the entry found by its plain name, each of the 100 words
// compared with the address of the operation the Part names at that index,
// found by its exported name, which carries its parameter types.
#include <cxxabi.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include "standin/machine_interface/machine_interface.h"

namespace {

using kov::standin::MachineInterface;

// The entry as the tests call it through dlsym: it takes the machine-interface record and returns
// an address that EachWordIsTheOperationThePartNamesAtItsIndex reads as an array of 100 words, one
// per operation.
typedef void* (*DemarrerModuleFn)(typkovvtmmachineinterface_1_1_0*);

// The table: index, the operation with its parameter types, and the
// name under which the library exports it.
struct Entry {
    // The word's position in the table the entry returns; RowsOfThisTestAreThePartsTable checks
    // that it equals the row's position, so words[entry.index] and kTable[k] always name the same
    // slot.
    int index;
    // Written out by hand and compared with what abi::__cxa_demangle makes of exported_name, so a
    // slip in either string fails the suite rather than silently checking the wrong operation.
    const char* signature;
    // Looked up with dlsym on the library handle; because the exported name carries the parameter
    // types, a change to any parameter type of an operation makes this lookup fail.
    const char* exported_name;
};

// Exactly 100 rows with indexes 0 to 99 in order; the loop in RowsOfThisTestAreThePartsTable reads
// kTable[k] for k below 100, and SecondStartReplacesTheMachineInterfaceAndKeepsTheTable reads
// kTable[64] directly, so rows cannot be reordered, added or removed without changing those tests.
const Entry kTable[] = {
    {0, "KovJavNatAllouerUnTableau(void*, EnuKovJavObjetJava, void**, long*, short, long, long, EnuKovVmTypeDeDonnee)",
     "_Z25KovJavNatAllouerUnTableauPv18EnuKovJavObjetJavaPS_Plsll20EnuKovVmTypeDeDonnee"},
    {1, "KovJavNatAllocObject(void*, void*)", "_Z20KovJavNatAllocObjectPvS_"},
    {2, "KovJavNatAttachCurrentThread(void*, void**)", "_Z28KovJavNatAttachCurrentThreadPvPS_"},
    {3, "KovJavNatCallBooleanMethod(void*, void*, void*, typkovjavjvalue const*)",
     "_Z26KovJavNatCallBooleanMethodPvS_S_PK15typkovjavjvalue"},
    {4, "KovJavNatCallByteMethod(void*, void*, void*, typkovjavjvalue const*)",
     "_Z23KovJavNatCallByteMethodPvS_S_PK15typkovjavjvalue"},
    {5, "KovJavNatCallCharMethod(void*, void*, void*, typkovjavjvalue const*)",
     "_Z23KovJavNatCallCharMethodPvS_S_PK15typkovjavjvalue"},
    {6, "KovJavNatCallDoubleMethod(void*, void*, void*, typkovjavjvalue const*)",
     "_Z25KovJavNatCallDoubleMethodPvS_S_PK15typkovjavjvalue"},
    {7, "KovJavNatCallFloatMethod(void*, void*, void*, typkovjavjvalue const*)",
     "_Z24KovJavNatCallFloatMethodPvS_S_PK15typkovjavjvalue"},
    {8, "KovJavNatCallIntMethod(void*, void*, void*, typkovjavjvalue const*)",
     "_Z22KovJavNatCallIntMethodPvS_S_PK15typkovjavjvalue"},
    {9, "KovJavNatCallLongMethod(void*, void*, void*, typkovjavjvalue const*)",
     "_Z23KovJavNatCallLongMethodPvS_S_PK15typkovjavjvalue"},
    {10, "KovJavNatCallObjectMethod(void*, void*, void*, typkovjavjvalue const*)",
     "_Z25KovJavNatCallObjectMethodPvS_S_PK15typkovjavjvalue"},
    {11, "KovJavNatCallShortMethod(void*, void*, void*, typkovjavjvalue const*)",
     "_Z24KovJavNatCallShortMethodPvS_S_PK15typkovjavjvalue"},
    {12, "KovJavNatCallStaticBooleanMethod(void*, void*, void*, typkovjavjvalue const*)",
     "_Z32KovJavNatCallStaticBooleanMethodPvS_S_PK15typkovjavjvalue"},
    {13, "KovJavNatCallStaticByteMethod(void*, void*, void*, typkovjavjvalue const*)",
     "_Z29KovJavNatCallStaticByteMethodPvS_S_PK15typkovjavjvalue"},
    {14, "KovJavNatCallStaticCharMethod(void*, void*, void*, typkovjavjvalue const*)",
     "_Z29KovJavNatCallStaticCharMethodPvS_S_PK15typkovjavjvalue"},
    {15, "KovJavNatCallStaticDoubleMethod(void*, void*, void*, typkovjavjvalue const*)",
     "_Z31KovJavNatCallStaticDoubleMethodPvS_S_PK15typkovjavjvalue"},
    {16, "KovJavNatCallStaticFloatMethod(void*, void*, void*, typkovjavjvalue const*)",
     "_Z30KovJavNatCallStaticFloatMethodPvS_S_PK15typkovjavjvalue"},
    {17, "KovJavNatCallStaticIntMethod(void*, void*, void*, typkovjavjvalue const*)",
     "_Z28KovJavNatCallStaticIntMethodPvS_S_PK15typkovjavjvalue"},
    {18, "KovJavNatCallStaticLongMethod(void*, void*, void*, typkovjavjvalue const*)",
     "_Z29KovJavNatCallStaticLongMethodPvS_S_PK15typkovjavjvalue"},
    {19, "KovJavNatCallStaticObjectMethod(void*, void*, void*, typkovjavjvalue const*)",
     "_Z31KovJavNatCallStaticObjectMethodPvS_S_PK15typkovjavjvalue"},
    {20, "KovJavNatCallStaticShortMethod(void*, void*, void*, typkovjavjvalue const*)",
     "_Z30KovJavNatCallStaticShortMethodPvS_S_PK15typkovjavjvalue"},
    {21, "KovJavNatCallStaticVoidMethod(void*, void*, void*, typkovjavjvalue const*)",
     "_Z29KovJavNatCallStaticVoidMethodPvS_S_PK15typkovjavjvalue"},
    {22, "KovJavNatCallVoidMethod(void*, void*, void*, typkovjavjvalue const*)",
     "_Z23KovJavNatCallVoidMethodPvS_S_PK15typkovjavjvalue"},
    {23, "KovJavNatConstruireObjetJava(void*, EnuKovJavObjetJava, void*)",
     "_Z28KovJavNatConstruireObjetJavaPv18EnuKovJavObjetJavaS_"},
    {24, "KovJavNatDeleteGlobalRef(void*, void*)", "_Z24KovJavNatDeleteGlobalRefPvS_"},
    {25, "KovJavNatDetachCurrentThread(void*)", "_Z28KovJavNatDetachCurrentThreadPv"},
    {26, "KovJavNatEcrireObjetJava(void*, EnuKovVmTypeDeDonnee, void*, EnuKovJavObjetJava, void*, long*, short)",
     "_Z24KovJavNatEcrireObjetJavaPv20EnuKovVmTypeDeDonneeS_18EnuKovJavObjetJavaS_Pls"},
    {27,
     "KovJavNatEstUnTableau(void*, EnuKovJavObjetJava, void*, long*, short, short*, long*, long*, EnuKovJavObjetJava*, "
     "EnuKovVmTypeDeDonnee*)",
     "_Z21KovJavNatEstUnTableauPv18EnuKovJavObjetJavaS_PlsPsS1_S1_PS0_P20EnuKovVmTypeDeDonnee"},
    {28, "KovJavNatExceptionClear(void*)", "_Z23KovJavNatExceptionClearPv"},
    {29, "KovJavNatExceptionDescribe(void*)", "_Z26KovJavNatExceptionDescribePv"},
    {30, "KovJavNatExceptionOccurred(void*)", "_Z26KovJavNatExceptionOccurredPv"},
    {31, "KovJavNatFatalError(void*, char const*)", "_Z19KovJavNatFatalErrorPvPKc"},
    {32, "KovJavNatFindClass(void*, char const*)", "_Z18KovJavNatFindClassPvPKc"},
    {33, "KovJavNatGetArrayLength(void*, void*)", "_Z23KovJavNatGetArrayLengthPvS_"},
    {34, "KovJavNatGetBooleanField(void*, void*, void*)", "_Z24KovJavNatGetBooleanFieldPvS_S_"},
    {35, "KovJavNatGetByteArrayElements(void*, void*, unsigned char*)", "_Z29KovJavNatGetByteArrayElementsPvS_Ph"},
    {36, "KovJavNatGetByteField(void*, void*, void*)", "_Z21KovJavNatGetByteFieldPvS_S_"},
    {37, "KovJavNatGetCharArrayElements(void*, void*, unsigned char*)", "_Z29KovJavNatGetCharArrayElementsPvS_Ph"},
    {38, "KovJavNatGetCharField(void*, void*, void*)", "_Z21KovJavNatGetCharFieldPvS_S_"},
    {39, "KovJavNatGetCreateJavaVMs(void**, short, short*)", "_Z25KovJavNatGetCreateJavaVMsPPvsPs"},
    {40, "KovJavNatGetDoubleField(void*, void*, void*)", "_Z23KovJavNatGetDoubleFieldPvS_S_"},
    {41, "KovJavNatGetFieldID(void*, void*, char const*, char const*)", "_Z19KovJavNatGetFieldIDPvS_PKcS1_"},
    {42, "KovJavNatGetFloatField(void*, void*, void*)", "_Z22KovJavNatGetFloatFieldPvS_S_"},
    {43, "KovJavNatGetIntField(void*, void*, void*)", "_Z20KovJavNatGetIntFieldPvS_S_"},
    {44, "KovJavNatGetLongField(void*, void*, void*)", "_Z21KovJavNatGetLongFieldPvS_S_"},
    {45, "KovJavNatGetMethodID(void*, void*, char const*, char const*)", "_Z20KovJavNatGetMethodIDPvS_PKcS1_"},
    {46, "KovJavNatGetObjectArrayElement(void*, void*, long)", "_Z30KovJavNatGetObjectArrayElementPvS_l"},
    {47, "KovJavNatGetObjectClass(void*, void*)", "_Z23KovJavNatGetObjectClassPvS_"},
    {48, "KovJavNatGetObjectField(void*, void*, void*)", "_Z23KovJavNatGetObjectFieldPvS_S_"},
    {49, "KovJavNatGetShortField(void*, void*, void*)", "_Z22KovJavNatGetShortFieldPvS_S_"},
    {50, "KovJavNatGetStaticBooleanField(void*, void*, void*)", "_Z30KovJavNatGetStaticBooleanFieldPvS_S_"},
    {51, "KovJavNatGetStaticByteField(void*, void*, void*)", "_Z27KovJavNatGetStaticByteFieldPvS_S_"},
    {52, "KovJavNatGetStaticCharField(void*, void*, void*)", "_Z27KovJavNatGetStaticCharFieldPvS_S_"},
    {53, "KovJavNatGetStaticDoubleField(void*, void*, void*)", "_Z29KovJavNatGetStaticDoubleFieldPvS_S_"},
    {54, "KovJavNatGetStaticFieldID(void*, void*, char const*, char const*)",
     "_Z25KovJavNatGetStaticFieldIDPvS_PKcS1_"},
    {55, "KovJavNatGetStaticFloatField(void*, void*, void*)", "_Z28KovJavNatGetStaticFloatFieldPvS_S_"},
    {56, "KovJavNatGetStaticIntField(void*, void*, void*)", "_Z26KovJavNatGetStaticIntFieldPvS_S_"},
    {57, "KovJavNatGetStaticLongField(void*, void*, void*)", "_Z27KovJavNatGetStaticLongFieldPvS_S_"},
    {58, "KovJavNatGetStaticMethodID(void*, void*, char const*, char const*)",
     "_Z26KovJavNatGetStaticMethodIDPvS_PKcS1_"},
    {59, "KovJavNatGetStaticObjectField(void*, void*, void*)", "_Z29KovJavNatGetStaticObjectFieldPvS_S_"},
    {60, "KovJavNatGetStaticShortField(void*, void*, void*)", "_Z28KovJavNatGetStaticShortFieldPvS_S_"},
    {61, "KovJavNatGetStringChars(void*, void*, unsigned char*)", "_Z23KovJavNatGetStringCharsPvS_Ph"},
    {62, "KovJavNatGetStringLength(void*, void*)", "_Z24KovJavNatGetStringLengthPvS_"},
    {63, "KovJavNatIsInstanceOf(void*, void*, void*)", "_Z21KovJavNatIsInstanceOfPvS_S_"},
    {64, "KovJavNatInitialiser(void**, void**, typkovjavnattablemethodesrappel*, short, char const*, char const*)",
     "_Z20KovJavNatInitialiserPPvS0_P31typkovjavnattablemethodesrappelsPKcS4_"},
    {65, "KovJavNatIsSameObject(void*, void*, void*)", "_Z21KovJavNatIsSameObjectPvS_S_"},
    {66, "KovJavNatLireObjetJava(void*, EnuKovJavObjetJava, void*, long*, short, EnuKovVmTypeDeDonnee*, void*)",
     "_Z22KovJavNatLireObjetJavaPv18EnuKovJavObjetJavaS_PlsP20EnuKovVmTypeDeDonneeS_"},
    {67, "KovJavNatNewByteArray(void*, long)", "_Z21KovJavNatNewByteArrayPvl"},
    {68, "KovJavNatNewCharArray(void*, long)", "_Z21KovJavNatNewCharArrayPvl"},
    {69, "KovJavNatNewGlobalRef(void*, void*)", "_Z21KovJavNatNewGlobalRefPvS_"},
    {70, "KovJavNatNewObject(void*, void*, void*, typkovjavjvalue const*)",
     "_Z18KovJavNatNewObjectPvS_S_PK15typkovjavjvalue"},
    {71, "KovJavNatNewObjectArray(void*, long, void*, void*)", "_Z23KovJavNatNewObjectArrayPvlS_S_"},
    {72, "KovJavNatNewString(void*, unsigned short const*, long)", "_Z18KovJavNatNewStringPvPKtl"},
    {73, "KovJavNatReleaseByteArrayElements(void*, void*, signed char*, short)",
     "_Z33KovJavNatReleaseByteArrayElementsPvS_Pas"},
    {74, "KovJavNatReleaseCharArrayElements(void*, void*, unsigned short*, short)",
     "_Z33KovJavNatReleaseCharArrayElementsPvS_Pts"},
    {75, "KovJavNatReleaseStringChars(void*, void*, unsigned short const*)", "_Z27KovJavNatReleaseStringCharsPvS_PKt"},
    {76, "KovJavNatSetBooleanField(void*, void*, void*, unsigned char)", "_Z24KovJavNatSetBooleanFieldPvS_S_h"},
    {77, "KovJavNatSetByteArrayRegion(void*, void*, long, long, signed char const*)",
     "_Z27KovJavNatSetByteArrayRegionPvS_llPKa"},
    {78, "KovJavNatSetByteField(void*, void*, void*, signed char)", "_Z21KovJavNatSetByteFieldPvS_S_a"},
    {79, "KovJavNatSetCharArrayRegion(void*, void*, long, long, unsigned short const*)",
     "_Z27KovJavNatSetCharArrayRegionPvS_llPKt"},
    {80, "KovJavNatSetCharField(void*, void*, void*, unsigned short)", "_Z21KovJavNatSetCharFieldPvS_S_t"},
    {81, "KovJavNatSetDoubleField(void*, void*, void*, double)", "_Z23KovJavNatSetDoubleFieldPvS_S_d"},
    {82, "KovJavNatSetFloatField(void*, void*, void*, float)", "_Z22KovJavNatSetFloatFieldPvS_S_f"},
    {83, "KovJavNatSetIntField(void*, void*, void*, long)", "_Z20KovJavNatSetIntFieldPvS_S_l"},
    {84, "KovJavNatSetLongField(void*, void*, void*, long long)", "_Z21KovJavNatSetLongFieldPvS_S_x"},
    {85, "KovJavNatSetObjectArrayElement(void*, void*, long, void*)", "_Z30KovJavNatSetObjectArrayElementPvS_lS_"},
    {86, "KovJavNatSetObjectField(void*, void*, void*, void*)", "_Z23KovJavNatSetObjectFieldPvS_S_S_"},
    {87, "KovJavNatSetShortField(void*, void*, void*, short)", "_Z22KovJavNatSetShortFieldPvS_S_s"},
    {88, "KovJavNatSetStaticBooleanField(void*, void*, void*, unsigned char)",
     "_Z30KovJavNatSetStaticBooleanFieldPvS_S_h"},
    {89, "KovJavNatSetStaticByteField(void*, void*, void*, signed char)", "_Z27KovJavNatSetStaticByteFieldPvS_S_a"},
    {90, "KovJavNatSetStaticCharField(void*, void*, void*, unsigned short)", "_Z27KovJavNatSetStaticCharFieldPvS_S_t"},
    {91, "KovJavNatSetStaticDoubleField(void*, void*, void*, double)", "_Z29KovJavNatSetStaticDoubleFieldPvS_S_d"},
    {92, "KovJavNatSetStaticFloatField(void*, void*, void*, float)", "_Z28KovJavNatSetStaticFloatFieldPvS_S_f"},
    {93, "KovJavNatSetStaticIntField(void*, void*, void*, long)", "_Z26KovJavNatSetStaticIntFieldPvS_S_l"},
    {94, "KovJavNatSetStaticLongField(void*, void*, void*, long long)", "_Z27KovJavNatSetStaticLongFieldPvS_S_x"},
    {95, "KovJavNatSetStaticObjectField(void*, void*, void*, void*)", "_Z29KovJavNatSetStaticObjectFieldPvS_S_S_"},
    {96, "KovJavNatSetStaticShortField(void*, void*, void*, short)", "_Z28KovJavNatSetStaticShortFieldPvS_S_s"},
    {97, "KovJavNatTerminer(void*)", "_Z17KovJavNatTerminerPv"},
    {98, "KovJavNatThrow(void*, void*)", "_Z14KovJavNatThrowPvS_"},
    {99, "KovJavNatThrowNew(void*, void*, char const*)", "_Z17KovJavNatThrowNewPvS_PKc"},
};

// Turns an exported name back into the form used in the signature column, so each row can be
// checked against itself before its address is compared.
std::string demangled(const char* name) {
    int status = 0;
    // With a null buffer __cxa_demangle allocates the text itself, and the unique_ptr hands it to
    // std::free when the function returns; on failure the pointer is null, and freeing null does
    // nothing.
    std::unique_ptr<char, decltype(&std::free)> text(abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
    // A status other than 0 means the name was not understood; the placeholder can never equal a
    // signature, so the row fails with a readable message instead of a crash on a null pointer.
    return status == 0 ? std::string(text.get()) : std::string("<not a C++ name>");
}

// The library is opened once for the whole suite, while the entry and the global are looked up
// again in every test's SetUp.
class FunctionTable : public ::testing::Test {
protected:
    // Runs before any test of this suite, so stored_before_start holds the global as it was before
    // any of these tests ran the entry.
    static void SetUpTestSuite() {
        // RTLD_NOW resolves every symbol at load, so a missing dependency (such as the JVM library
        // the rpath must find) fails here and not at some later call; RTLD_LOCAL keeps the
        // library's symbols out of the global namespace, so every lookup below goes through this
        // handle.
        library = dlopen(KOVJAVNAT_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        // An assertion here only leaves SetUpTestSuite; library then stays null and every test
        // fails at the check at the top of SetUp.
        ASSERT_NE(nullptr, library) << dlerror();
        // dlsym on a variable returns its address, so global points at the library's pointer, not
        // at the record.
        auto* global = static_cast<void**>(dlsym(library, "KovJavNatMachineInterfaceKovVtm"));
        // A missing global is recorded as 1 rather than null, so
        // MachineInterfaceIsZeroUntilTheEntryRuns fails in that case instead of passing.
        stored_before_start = global != nullptr ? *global : reinterpret_cast<void*>(1);
    }

    // Runs before every test: resets the record's state and finds the entry and the global again,
    // so no test depends on another having run.
    void SetUp() override {
        ASSERT_NE(nullptr, library);
        // Reset at the start of every test, before any test can hand MachineInterface::record() to
        // the entry.
        MachineInterface::reset();
        demarrer = reinterpret_cast<DemarrerModuleFn>(dlsym(library, "KovJavNatDemarrerModule"));
        ASSERT_NE(nullptr, demarrer) << "the entry is exported under its plain name";
        // Points into the library; reading *stored after a call to the entry shows which record
        // the module keeps.
        stored = static_cast<typkovvtmmachineinterface_1_1_0**>(dlsym(library, "KovJavNatMachineInterfaceKovVtm"));
        ASSERT_NE(nullptr, stored) << "the machine-interface global is exported";
    }

    // Never closed with dlclose, so every address taken from it stays valid for every test of the
    // suite.
    static void* library;
    // Taken once in SetUpTestSuite, before any test of this suite has called the entry.
    static void* stored_before_start;
    DemarrerModuleFn demarrer = nullptr;
    // The address of the library's global, not its value; the tests read *stored after the entry
    // runs.
    typkovvtmmachineinterface_1_1_0** stored = nullptr;
};

void* FunctionTable::library = nullptr;
void* FunctionTable::stored_before_start = nullptr;

// Only meaningful because the value was read in SetUpTestSuite, before any test of this suite ran
// the entry.
TEST_F(FunctionTable, MachineInterfaceIsZeroUntilTheEntryRuns) { EXPECT_EQ(nullptr, stored_before_start); }

TEST_F(FunctionTable, RowsOfThisTestAreThePartsTable) {
    // Each row's exported name spells its signature, and the indexes run 0 to 99.
    for (int k = 0; k < 100; ++k) {
        // Position and index must match, since EachWordIsTheOperationThePartNamesAtItsIndex uses
        // entry.index to pick the word.
        EXPECT_EQ(k, kTable[k].index);
        // The row number in the message points to the row whose signature and exported name
        // disagree.
        EXPECT_EQ(kTable[k].signature, demangled(kTable[k].exported_name)) << "row " << k;
    }
}

TEST_F(FunctionTable, EachWordIsTheOperationThePartNamesAtItsIndex) {
    // The entry is called with the record from MachineInterface, and its result is read as the
    // array of 100 words.
    void* const* words = static_cast<void* const*>(demarrer(MachineInterface::record()));
    ASSERT_NE(nullptr, words);
    // The entry keeps the record it was given in the exported global, so the global's value must
    // now be that same record.
    EXPECT_EQ(MachineInterface::record(), *stored);

    // Collected so that the checks after the loop can show that the 100 words are pairwise
    // different and that none of them is null.
    std::set<void*> distinct;
    for (const Entry& entry : kTable) {
        // Looked up by its exported name, so a change to an operation's parameter types makes this
        // lookup fail before any address is compared.
        void* exported = dlsym(library, entry.exported_name);
        ASSERT_NE(nullptr, exported) << entry.signature << " is not exported as " << entry.exported_name;
        // Both sides come from the same library, so equal addresses mean the word at this index is
        // exactly the named operation.
        EXPECT_EQ(exported, words[entry.index]) << "word " << entry.index << " should be " << entry.signature;
        distinct.insert(words[entry.index]);
    }
    // 100 distinct words means no two indexes hold the same operation.
    EXPECT_EQ(100u, distinct.size());
    EXPECT_EQ(0u, distinct.count(nullptr));
}

// Calls the entry twice with two different records, then checks that the global follows the latest
// record while the returned table stays the same.
TEST_F(FunctionTable, SecondStartReplacesTheMachineInterfaceAndKeepsTheTable) {
    void* first = demarrer(MachineInterface::record());
    // A zeroed record of the test's own; the entry is only asked to store its address, and no
    // operation is called with it.
    typkovvtmmachineinterface_1_1_0 other{};
    void* second = demarrer(&other);
    // The same table address from both calls means the second start does not build a second table.
    EXPECT_EQ(first, second);
    // The global now holds the second record, so later operations would be served from `other`.
    EXPECT_EQ(&other, *stored);
    // Spot-checks one word (index 64) of the table after the second start against the exported
    // operation.
    EXPECT_EQ(dlsym(library, kTable[64].exported_name), static_cast<void* const*>(second)[64]);
    // Hands the original record back, so the global does not keep the address of `other` after
    // this test returns and the local goes away.
    demarrer(MachineInterface::record());
}

}  // namespace
