// The bootstrap's POSIX machine interface, called through the record that
// KovVtmNatLireMachineInterface returns, as the virtual machine calls it.
#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shell/bootstrap/machine_interface_posix.h"

namespace {

using Record = typkovvtmmachineinterface_1_1_0;

// The record is checked as 47 four-byte words, bytes 0 to 187, which covers the last service
// offset, 184.
constexpr int kWords = 47;
// Fill byte for GuardedBuffer; any byte past the allowed range that no longer holds it was written
// by the service.
constexpr char kGuard = '#';

// Every variable a case may set or unset; the fixture saves and restores exactly these, in this
// order.
const char* const kVariables[] = {"KOV_HOME", "KOV_PATH", "KOV_NLS", "KOV_LANGUAGE",
                                  "KOV_TEST_VARIABLE"};

// An empty optional means unset, kept apart from an empty value because the readers treat the two
// differently.
void set_variable(const char* name, const std::optional<std::string>& value) {
    if (value) {
        setenv(name, value->c_str(), 1);
    } else {
        unsetenv(name);
    }
}

// A 16-bit order as the runtime's callers read it: the low half, with its sign.
std::string order(uint32_t word) {
    // Only the low 16 bits count: 0xFFFF gives "-1", 1 gives "+1", and 0x00010000 gives "0".
    const int order = static_cast<int16_t>(word & 0xFFFFu);
    return order > 0 ? "+" + std::to_string(order) : std::to_string(order);
}

// A buffer full of guard bytes, so that a write past the allowed bytes shows.
struct GuardedBuffer {
    // Adds 64 guard bytes past the requested size; the start text, with its NUL, must fit in the
    // buffer.
    explicit GuardedBuffer(size_t size, const char* start = "") : bytes(size + 64, kGuard) {
        std::memcpy(bytes.data(), start, std::strlen(start) + 1);
    }
    char* data() { return bytes.data(); }
    // The text, or a note when bytes from `allowed` on were touched.
    std::string text_within(size_t allowed) const {
        // Scans from allowed to the end of the guard area; the text is returned only when every
        // one of those bytes still holds the guard.
        for (size_t i = allowed; i < bytes.size(); ++i)
            if (bytes[i] != kGuard) return "wrote past " + std::to_string(allowed) + " bytes";
        // Returned up to the first NUL, so anything a service wrote after its terminator within
        // the allowed bytes is not shown.
        return bytes.data();
    }
    std::vector<char> bytes;
};

// Allows n + 1 bytes, n characters and the NUL: copying "abcdef" with n = 3 may fill bytes 0 to 3
// with "abc" and its NUL, and byte 4 must keep the guard.
std::string copy(const Record& mi, const char* source, uint32_t n) {
    GuardedBuffer buffer(n + 1);
    mi.KovVtmCopierChaine(buffer.data(), n, source);
    return buffer.text_within(n + 1);
}

// The destination text starts in the buffer; n bounds the whole result, so n + 1 bytes are
// allowed, as for copy.
std::string append(const Record& mi, const char* destination, const char* source, uint32_t n) {
    GuardedBuffer buffer(n + 1, destination);
    mi.KovVtmConcatenerChaine(buffer.data(), n, source);
    return buffer.text_within(n + 1);
}

// A library name may take 256 characters and a NUL; the 300-character case expects "lib" plus 253
// characters, exactly 256.
std::string library_name(void (*service)(const char*, char*), const std::string& name) {
    GuardedBuffer buffer(257);
    service(name.c_str(), buffer.data());
    return buffer.text_within(257);
}

// Runs a directory reader with the variable set (or unset when no value) and
// tells what it returned, what it left in the buffer (which starts as
// "stale"; shown unless the buffer's content is left open) and what it printed.
std::string read_directory(KovVtmLireRepertoireFn reader, const char* variable,
                           std::optional<std::string> value, size_t allowed_bytes,
                           bool show_buffer = true) {
    // Set before the call so the reader sees this case's value; the fixture restores the old one
    // afterwards.
    set_variable(variable, value);
    // "stale" stays visible if the reader returns without writing the buffer.
    GuardedBuffer buffer(allowed_bytes, "stale");
    // Captures standard output around the call alone, so messages such as the KOV_HOME error
    // become part of the outcome.
    testing::internal::CaptureStdout();
    const uint32_t result = reader(buffer.data());
    const std::string printed = testing::internal::GetCapturedStdout();
    // The outcome reads, for example, "1 [/opt/x/]" or "0 printed [...]", so each case compares a
    // single string.
    std::string outcome = std::to_string(result);
    if (show_buffer) outcome += " [" + buffer.text_within(allowed_bytes) + "]";
    if (!printed.empty()) outcome += " printed [" + printed + "]";
    return outcome;
}

// One row of the parameterised test: a name that becomes the test name, a run that calls services
// of the record and describes their effect as a string, and the string expected.
struct EdgeCase {
    const char* name;
    std::function<std::string(const Record&)> run;
    std::string expected;
};

// Lets gtest print a case by its name instead of its bytes.
std::ostream& operator<<(std::ostream& out, const EdgeCase& edge) { return out << edge.name; }

// Longer than the 256- and 1024-character limits, so the cutting cases can see where the text is
// cut.
const std::string k300(300, 'h');
const std::string k1100(1100, 'p');

const EdgeCase kEdgeCases[] = {
    // Comparison: -1 when a sorts after b, the reverse of the usual sign.
    {"compare_abc_abd", [](const Record& mi) { return order(mi.KovVtmComparerChaines("abc", "abd")); }, "+1"},
    {"compare_abd_abc", [](const Record& mi) { return order(mi.KovVtmComparerChaines("abd", "abc")); }, "-1"},
    {"compare_ab_abc", [](const Record& mi) { return order(mi.KovVtmComparerChaines("ab", "abc")); }, "+1"},
    {"compare_abc_ab", [](const Record& mi) { return order(mi.KovVtmComparerChaines("abc", "ab")); }, "-1"},
    {"compare_abc_abc", [](const Record& mi) { return order(mi.KovVtmComparerChaines("abc", "abc")); }, "0"},
    {"compare_empty_empty", [](const Record& mi) { return order(mi.KovVtmComparerChaines("", "")); }, "0"},
    // Characters compare as signed bytes: 0x80 is below 'a'.
    {"compare_signed_byte_below", [](const Record& mi) { return order(mi.KovVtmComparerChaines("\x80", "a")); }, "+1"},
    {"compare_byte_above_signed", [](const Record& mi) { return order(mi.KovVtmComparerChaines("a", "\x80")); }, "-1"},
    // Bounded comparison.
    {"bounded_abcd_abce_3", [](const Record& mi) { return order(mi.KovVtmComparerChainesN("abcd", "abce", 3)); }, "0"},
    {"bounded_abcd_abce_4", [](const Record& mi) { return order(mi.KovVtmComparerChainesN("abcd", "abce", 4)); }, "+1"},
    {"bounded_ab_abc_5", [](const Record& mi) { return order(mi.KovVtmComparerChainesN("ab", "abc", 5)); }, "+1"},
    {"bounded_abc_ab_5", [](const Record& mi) { return order(mi.KovVtmComparerChainesN("abc", "ab", 5)); }, "-1"},
    {"bounded_abd_abc_3", [](const Record& mi) { return order(mi.KovVtmComparerChainesN("abd", "abc", 3)); }, "-1"},
    {"bounded_abc_abc_5", [](const Record& mi) { return order(mi.KovVtmComparerChainesN("abc", "abc", 5)); }, "0"},
    {"bounded_over_0", [](const Record& mi) { return order(mi.KovVtmComparerChainesN("a", "b", 0)); }, "0"},
    {"bounded_signed_byte", [](const Record& mi) { return order(mi.KovVtmComparerChainesN("\x80", "a", 1)); }, "+1"},
    // Length.
    {"length_abcdef", [](const Record& mi) { return std::to_string(mi.KovVtmLongueurChaine("abcdef")); }, "6"},
    {"length_empty", [](const Record& mi) { return std::to_string(mi.KovVtmLongueurChaine("")); }, "0"},
    // Copy writes at most n characters and a NUL.
    {"copy_abcdef_limit_3", [](const Record& mi) { return copy(mi, "abcdef", 3); }, "abc"},
    {"copy_ab_limit_5", [](const Record& mi) { return copy(mi, "ab", 5); }, "ab"},
    {"copy_abc_limit_0", [](const Record& mi) { return copy(mi, "abc", 0); }, ""},
    // Concatenation stops when the whole text has n characters.
    {"append_def_to_abc_limit_4", [](const Record& mi) { return append(mi, "abc", "def", 4); }, "abcd"},
    {"append_def_to_abc_limit_10", [](const Record& mi) { return append(mi, "abc", "def", 10); }, "abcdef"},
    {"append_to_full_text", [](const Record& mi) { return append(mi, "abcd", "x", 4); }, "abcd"},
    {"append_abc_to_empty_limit_2", [](const Record& mi) { return append(mi, "", "abc", 2); }, "ab"},
    // Library names.
    {"library_name_kovvtm", [](const Record& mi) { return library_name(mi.KovVtmNomBibliotheque, "kovvtm"); }, "libkovvtm.so"},
    {"library_name_nt_kovvtm", [](const Record& mi) { return library_name(mi.KovVtmNomBibliothequeNt, "kovvtm"); }, "libkovvtm_nt.so"},
    {"library_name_cut_at_256", [](const Record& mi) { return library_name(mi.KovVtmNomBibliotheque, k300); }, "lib" + k300.substr(0, 253)},
    {"extension_appended",
     [](const Record& mi) {
         // Starts with "libx."; the service is expected to complete it in place within 257 bytes.
         GuardedBuffer buffer(257, "libx.");
         mi.KovVtmAjouterExtension(buffer.data());
         return buffer.text_within(257);
     },
     "libx.so"},
    // KOV_HOME: limit 256, "/" on top, message 1 when unset.
    {"home_value", [](const Record& mi) { return read_directory(mi.KovVtmLireHome, "KOV_HOME", "/opt/x", 258); }, "1 [/opt/x/]"},
    {"home_value_with_slash", [](const Record& mi) { return read_directory(mi.KovVtmLireHome, "KOV_HOME", "/opt/x/", 258); }, "1 [/opt/x/]"},
    {"home_empty", [](const Record& mi) { return read_directory(mi.KovVtmLireHome, "KOV_HOME", "", 258); }, "1 []"},
    {"home_unset", [](const Record& mi) { return read_directory(mi.KovVtmLireHome, "KOV_HOME", std::nullopt, 258, false); }, "0 printed [Error KovVtm-1 : Can't read KOV_HOME.\n\n]"},
    {"home_cut_at_256", [](const Record& mi) { return read_directory(mi.KovVtmLireHome, "KOV_HOME", k300, 258); }, "1 [" + k300.substr(0, 256) + "/]"},
    // KOV_PATH and KOV_NLS: limit 1024, "/" on top, empty buffer when unset.
    {"path_value", [](const Record& mi) { return read_directory(mi.KovVtmLirePath, "KOV_PATH", "/opt/x", 1026); }, "1 [/opt/x/]"},
    {"path_value_with_slash", [](const Record& mi) { return read_directory(mi.KovVtmLirePath, "KOV_PATH", "/opt/x/", 1026); }, "1 [/opt/x/]"},
    {"path_empty", [](const Record& mi) { return read_directory(mi.KovVtmLirePath, "KOV_PATH", "", 1026); }, "1 []"},
    {"path_unset", [](const Record& mi) { return read_directory(mi.KovVtmLirePath, "KOV_PATH", std::nullopt, 1026); }, "0 []"},
    {"path_cut_at_1024", [](const Record& mi) { return read_directory(mi.KovVtmLirePath, "KOV_PATH", k1100, 1026); }, "1 [" + k1100.substr(0, 1024) + "/]"},
    {"nls_value", [](const Record& mi) { return read_directory(mi.KovVtmLireNls, "KOV_NLS", "/opt/nls", 1026); }, "1 [/opt/nls/]"},
    {"nls_value_with_slash", [](const Record& mi) { return read_directory(mi.KovVtmLireNls, "KOV_NLS", "/opt/nls/", 1026); }, "1 [/opt/nls/]"},
    {"nls_empty", [](const Record& mi) { return read_directory(mi.KovVtmLireNls, "KOV_NLS", "", 1026); }, "1 []"},
    {"nls_unset", [](const Record& mi) { return read_directory(mi.KovVtmLireNls, "KOV_NLS", std::nullopt, 1026); }, "0 []"},
    {"nls_cut_at_1024", [](const Record& mi) { return read_directory(mi.KovVtmLireNls, "KOV_NLS", k1100, 1026); }, "1 [" + k1100.substr(0, 1024) + "/]"},
    // KOV_LANGUAGE: no "/", "English" when unset, always 1.
    {"language_value", [](const Record& mi) { return read_directory(mi.KovVtmLireLangue, "KOV_LANGUAGE", "French", 1025); }, "1 [French]"},
    {"language_no_slash_added", [](const Record& mi) { return read_directory(mi.KovVtmLireLangue, "KOV_LANGUAGE", "/opt/x", 1025); }, "1 [/opt/x]"},
    {"language_empty", [](const Record& mi) { return read_directory(mi.KovVtmLireLangue, "KOV_LANGUAGE", "", 1025); }, "1 []"},
    {"language_unset_is_English", [](const Record& mi) { return read_directory(mi.KovVtmLireLangue, "KOV_LANGUAGE", std::nullopt, 1025); }, "1 [English]"},
    {"language_cut_at_1024", [](const Record& mi) { return read_directory(mi.KovVtmLireLangue, "KOV_LANGUAGE", k1100, 1025); }, "1 [" + k1100.substr(0, 1024) + "]"},
    // Environment and output.
    {"variable_set",
     [](const Record& mi) {
         setenv("KOV_TEST_VARIABLE", "value", 1);
         // A null result is turned into "null", so it fails as a mismatch and not as a crash.
         const char* value = mi.KovVtmLireVariable("KOV_TEST_VARIABLE");
         return std::string(value != nullptr ? value : "null");
     },
     "value"},
    {"variable_unset",
     [](const Record& mi) {
         // Unset first, so a value in the test's environment cannot hide a null result.
         unsetenv("KOV_TEST_VARIABLE");
         return std::string(mi.KovVtmLireVariable("KOV_TEST_VARIABLE") == nullptr ? "null" : "a value");
     },
     "null"},
    {"output_ends_with_line_feed",
     [](const Record& mi) {
         // Only the service's own output is captured; the expected text shows that it adds the
         // line feed.
         testing::internal::CaptureStdout();
         mi.KovVtmAfficher("hello");
         return testing::internal::GetCapturedStdout();
     },
     "hello\n"},
};

// Snapshots each of kVariables before a test and puts them back after it, so a case that sets or
// unsets one changes neither the next case nor the test process's environment.
class BootstrapMachineInterface : public testing::Test {
protected:
    void SetUp() override {
        for (const char* name : kVariables) {
            const char* value = std::getenv(name);
            saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    // Restores by index, relying on saved_ being in kVariables order; originals that were unset
    // are unset again.
    void TearDown() override {
        for (size_t i = 0; i < saved_.size(); ++i) set_variable(kVariables[i], saved_[i]);
    }

private:
    std::vector<std::optional<std::string>> saved_;
};

// Adds the EdgeCase parameter to the fixture that restores the environment.
class BootstrapMachineInterfaceEdges : public BootstrapMachineInterface,
                                       public testing::WithParamInterface<EdgeCase> {};

TEST_P(BootstrapMachineInterfaceEdges, GivesTheExpectedResult) {
    // The record is fetched afresh for every case and its services are called through it.
    const Record& record = *KovVtmNatLireMachineInterface();
    EXPECT_EQ(GetParam().run(record), GetParam().expected);
}

// Each case is named after EdgeCase::name, so names must be unique and made of letters, digits and
// underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Services, BootstrapMachineInterfaceEdges, testing::ValuesIn(kEdgeCases),
                         [](const testing::TestParamInfo<EdgeCase>& info) {
                             return std::string(info.param.name);
                         });

// Word i of a record, by byte offset 4i.
uint32_t word_at(const Record& record, int index) {
    // memcpy reads the word without alignment or aliasing concerns, whatever field lies at that
    // offset.
    uint32_t word;
    std::memcpy(&word, reinterpret_cast<const char*>(&record) + 4 * index, sizeof word);
    return word;
}

// Overwrites all 47 words with one value, so any word a later call leaves unwritten is
// recognisable.
void fill_words(Record* record, uint32_t value) {
    for (int i = 0; i < kWords; ++i)
        std::memcpy(reinterpret_cast<char*>(record) + 4 * i, &value, sizeof value);
}

// Byte offsets of the services the bootstrap's record offers; every other word is 0.
const int kFilledOffsets[] = {0, 12, 24, 32, 40, 88, 92, 96, 100, 104, 108, 112,
                              148, 160, 172, 176, 180, 184};

// A linear search over the 18 offsets of kFilledOffsets.
bool is_filled_offset(int offset) {
    for (int filled : kFilledOffsets)
        if (filled == offset) return true;
    return false;
}

// The getter returns one record at the same address each time and rewrites it in full on every
// call: after the pattern is written, a second call must put a service, neither 0 nor the pattern,
// at each filled offset and 0 in every other word.
TEST_F(BootstrapMachineInterface, RecordHoldsTheServicesAndZeroElsewhereAtEveryCall) {
    Record* record = KovVtmNatLireMachineInterface();
    fill_words(record, 0xA5A5A5A5u);  // stale words must be rewritten by the next call
    // Stops here if another record comes back, since the word checks would then read a record the
    // call never touched.
    ASSERT_EQ(KovVtmNatLireMachineInterface(), record);
    for (int i = 0; i < kWords; ++i) {
        // Each failure names the byte offset; word 23, for example, reports offset 92.
        SCOPED_TRACE("byte offset " + std::to_string(4 * i));
        const uint32_t word = word_at(*record, i);
        if (is_filled_offset(4 * i)) {
            EXPECT_NE(word, 0u);
            EXPECT_NE(word, 0xA5A5A5A5u);
        } else {
            EXPECT_EQ(word, 0u);
        }
    }
}

// The initialiser writes into a caller's record and returns it: below byte 88 each word must match
// the POSIX record at filled offsets and be 0 elsewhere, while words from 88 on keep the pattern,
// so offset 40 matches, offset 4 is 0 and offset 92 stays 0xA5A5A5A5.
TEST_F(BootstrapMachineInterface, InitialiserWritesStringServicesAndLeavesWordsFrom88) {
    // The reference that the initialised words are compared with.
    const Record& posix = *KovVtmNatLireMachineInterface();
    // Uninitialised until fill_words sets all 47 words before the call.
    Record record;
    fill_words(&record, 0xA5A5A5A5u);
    ASSERT_EQ(KovVtmNatInitialiserMachineInterfacePosix(&record), &record);
    for (int i = 0; i < kWords; ++i) {
        const int offset = 4 * i;
        SCOPED_TRACE("byte offset " + std::to_string(offset));
        if (offset >= 88) {
            EXPECT_EQ(word_at(record, i), 0xA5A5A5A5u);
        } else if (is_filled_offset(offset)) {
            EXPECT_EQ(word_at(record, i), word_at(posix, i));
        } else {
            EXPECT_EQ(word_at(record, i), 0u);
        }
    }
}

// The loader's own text for a path, as the dynamic loader gives it.
std::string loader_text_for(const std::string& path) {
    // The path must not load; dlerror is read straight after dlopen, so its text is the message
    // for this path.
    void* handle = dlopen(path.c_str(), RTLD_NOW);
    EXPECT_EQ(handle, nullptr);
    const char* text = dlerror();
    return text != nullptr ? text : "";
}

// FAKE_VTM_LIBRARY is a loadable library that the test expects to export KovVtmMainEx; the error
// buffer starts as "stale" and must be emptied on success.
TEST_F(BootstrapMachineInterface, OpensALibraryAndFindsItsSymbols) {
    const Record& mi = *KovVtmNatLireMachineInterface();
    char error_text[257] = "stale";
    void* handle = mi.KovVtmOuvrirBibliotheque(FAKE_VTM_LIBRARY, error_text, 256);
    ASSERT_NE(handle, nullptr);
    EXPECT_STREQ(error_text, "");
    EXPECT_NE(mi.KovVtmLireSymbole(handle, "KovVtmMainEx"), nullptr);
    // An absent symbol gives nullptr rather than an error.
    EXPECT_EQ(mi.KovVtmLireSymbole(handle, "KovVtmAbsent"), nullptr);
    mi.KovVtmFermerBibliotheque(handle);
    mi.KovVtmFermerBibliotheque(nullptr);  // closing nothing is harmless
}

// For each limit n, the error buffer has n + 1 bytes and must hold the first n characters of the
// loader's own text: with n = 10, only ten characters and the NUL may be written.
TEST_F(BootstrapMachineInterface, AMissingLibraryLeavesTheLoaderTextCutToTheLimit) {
    const Record& mi = *KovVtmNatLireMachineInterface();
    const std::string path = "/nonexistent/kov/libabsent.so";
    struct Limit {
        uint32_t n;
        size_t characters;
    };
    for (const Limit limit : {Limit{256, 256}, Limit{10, 10}}) {
        GuardedBuffer error_text(limit.n + 1, "stale");
        // Called before loader_text_for, whose dlopen then produces the text that is compared
        // against.
        EXPECT_EQ(mi.KovVtmOuvrirBibliotheque(path.c_str(), error_text.data(), limit.n), nullptr);
        const std::string expected = loader_text_for(path).substr(0, limit.characters);
        // An empty loader text would make the comparison prove nothing about cutting.
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(error_text.text_within(limit.n + 1), expected) << "limit " << limit.n;
    }
}

// Expects 1 for a file that exists, the library built for these tests, and 0 for a missing path.
TEST_F(BootstrapMachineInterface, FileTestTellsWhetherAFileExists) {
    const Record& mi = *KovVtmNatLireMachineInterface();
    EXPECT_EQ(mi.KovVtmFichierExiste(FAKE_VTM_LIBRARY), 1u);
    EXPECT_EQ(mi.KovVtmFichierExiste("/nonexistent/kov/unidata.txt"), 0u);
}

}  // namespace
