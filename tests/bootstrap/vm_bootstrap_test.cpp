// The virtual-machine bootstrap, each case in a process of its own: the driver
// calls KovVtmMain and KovVtmTerminerModules of libKovBizSC.so under a KOV_HOME
// tree laid out for the case, and the test compares everything the process
// wrote on standard output (messages, the words the fake virtual machine
// received, the widened results).
#include <dlfcn.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// What KOV_HOME is set to.
enum class Home {
    Unset,
    Empty,
    Tree,               // the tree's directory, no final "/"
    TreeWithSlash,      // the same with a final "/"
    TooLong,            // the tree's directory followed by "/" up to 300 characters
    CheckPathAtLimit,   // a tree whose home + "misc/unidata.txt" is 256 characters
    CheckPathOverLimit, // the same, one character longer
};

// What the tree under KOV_HOME holds.
enum class Layout {
    Nothing,          // not even the directory
    LibraryOnly,      // the virtual machine, no misc/unidata.txt
    CheckFileOnly,    // misc/unidata.txt, no virtual machine
    NotALibrary,      // misc/unidata.txt and a libkovvtm.so that is no library
    Good,             // the fake virtual machine with both entry points
    WithoutMain,      // ... lacking KovVtmMainEx
    WithoutStop,      // ... lacking KovVtmTerminerModulesEx
};

struct BootCase {
    const char* name;
    Home home;
    Layout layout;
    std::vector<std::string> driver_args;
    const char* vm_result;  // FAKE_VTM_RESULT, the word the fake returns
    // Standard output; {LOADER_TEXT} stands for the dynamic loader's text for
    // the library path home + "kovvtm/bin/libkovvtm.so".
    std::string expected_output;
};

std::ostream& operator<<(std::ostream& out, const BootCase& boot) { return out << boot.name; }

// KovVtmMain as the ORB hook calls it: (0, 0, 0, 0, 0, callback, 6, 0, 0).
const std::vector<std::string> kOrbHookCall = {"main", "0", "0", "0", "0", "0", "6", "0", "0"};

std::vector<std::string> then(std::vector<std::string> first, const std::vector<std::string>& next) {
    first.insert(first.end(), next.begin(), next.end());
    return first;
}

// The fake's line for the ORB hook's call: the callback named "Driver", the
// record the bootstrap's exported one, its library naming service working.
const std::string kOrbHookCallReceived =
    "KovVtmMainEx 00000000 00000000 00000000 00000000 00000000 [Driver] 00000006 00000000 "
    "00000000 [KovVtmMachineInterfaceKovNat libprobe.so]\n";

const std::string kInvalidHome = "Error KovVtm-0 : KOV_HOME is invalid.\nKovVtmMain -> 0\n";
const std::string kCannotOpen =
    "Error KovVtm-4 : 'libkovvtm.so' is not found: {LOADER_TEXT}.\nKovVtmMain -> 0\n";

const BootCase kCases[] = {
    {"HomeUnset", Home::Unset, Layout::Good, kOrbHookCall, "0",
     "Error KovVtm-1 : Can't read KOV_HOME.\n\nKovVtmMain -> 0\n"},
    {"HomeEmpty", Home::Empty, Layout::Good, kOrbHookCall, "0",
     "Error KovVtm-0 : Can't read KOV_HOME.\nKovVtmMain -> 0\n"},
    {"HomeWithoutCheckFile", Home::Tree, Layout::LibraryOnly, kOrbHookCall, "0", kInvalidHome},
    {"HomeMissing", Home::Tree, Layout::Nothing, kOrbHookCall, "0", kInvalidHome},
    {"HomeTooLong", Home::TooLong, Layout::Good, kOrbHookCall, "0", kInvalidHome},
    {"CheckPathAtLimit", Home::CheckPathAtLimit, Layout::Good, kOrbHookCall, "0",
     kOrbHookCallReceived + "KovVtmMain -> 0\n"},
    {"CheckPathOverLimit", Home::CheckPathOverLimit, Layout::Good, kOrbHookCall, "0", kInvalidHome},
    {"LibraryMissing", Home::Tree, Layout::CheckFileOnly, kOrbHookCall, "0", kCannotOpen},
    {"LibraryMissingHomeWithSlash", Home::TreeWithSlash, Layout::CheckFileOnly, kOrbHookCall, "0",
     kCannotOpen},
    {"LibraryNotLoadable", Home::Tree, Layout::NotALibrary, kOrbHookCall, "0", kCannotOpen},
    {"MainEntryMissing", Home::Tree, Layout::WithoutMain, kOrbHookCall, "0",
     "Error KovVtm-5 : 'KovVtmMainEx' not found in 'libkovvtm.so'.\nKovVtmMain -> 0\n"},
    {"StopEntryMissing", Home::Tree, Layout::WithoutStop, then(kOrbHookCall, {"terminer", "3"}), "0",
     "Error KovVtm-5 : 'KovVtmTerminerModulesEx' not found in 'libkovvtm.so'.\nKovVtmMain -> 0\n"
     "KovVtmTerminerModules -> 0\n"},
    {"StartsAsTheOrbHookCalls", Home::Tree, Layout::Good, kOrbHookCall, "0",
     kOrbHookCallReceived + "KovVtmMain -> 0\n"},
    {"HomeWithSlashStartsTheSame", Home::TreeWithSlash, Layout::Good, kOrbHookCall, "0",
     kOrbHookCallReceived + "KovVtmMain -> 0\n"},
    {"NarrowsSecondAndEighthWords", Home::Tree, Layout::Good,
     {"main", "0x11111111", "0x12347fff", "0xdeadbeef", "0xcafef00d", "0x80000000", "6",
      "0x0001ffff", "0x7fffffff"},
     "0xabcdffff",
     "KovVtmMainEx 11111111 00007fff deadbeef cafef00d 80000000 [Driver] 00000006 ffffffff "
     "7fffffff [KovVtmMachineInterfaceKovNat libprobe.so]\nKovVtmMain -> -1\n"},
    {"NarrowsWithTheSign", Home::Tree, Layout::Good,
     {"main", "0", "0x00008000", "0", "0", "0", "0", "0xffff0001", "0"}, "0x00018000",
     "KovVtmMainEx 00000000 ffff8000 00000000 00000000 00000000 [Driver] 00000000 00000001 "
     "00000000 [KovVtmMachineInterfaceKovNat libprobe.so]\nKovVtmMain -> -32768\n"},
    {"ResultLowHalfZeroIsZero", Home::Tree, Layout::Good, kOrbHookCall, "0x00010000",
     kOrbHookCallReceived + "KovVtmMain -> 0\n"},
    {"ResultPositiveKeepsItsValue", Home::Tree, Layout::Good, kOrbHookCall, "0x12347fff",
     kOrbHookCallReceived + "KovVtmMain -> 32767\n"},
    {"StopBeforeAnyLoadGivesZero", Home::Tree, Layout::Good, {"terminer", "5"}, "0x00010001",
     "KovVtmTerminerModules -> 0\n"},
    {"StopAfterLoadReachesTheVirtualMachine", Home::Tree, Layout::Good,
     then(kOrbHookCall, {"terminer", "0x00012345"}), "0x8001",
     kOrbHookCallReceived +
         "KovVtmMain -> -32767\nKovVtmTerminerModulesEx 00012345\nKovVtmTerminerModules -> -32767\n"},
};

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::string loader_text_for(const std::string& path) {
    void* handle = dlopen(path.c_str(), RTLD_NOW);
    if (handle != nullptr) {
        dlclose(handle);
        return "(the library opened)";
    }
    const char* text = dlerror();
    return text != nullptr ? text : "";
}

struct ProcessResult {
    std::string output;
    int status;
};

// Runs the driver with the environment of this process, less every KOV_
// variable and FAKE_VTM_RESULT, plus `variables`.
ProcessResult run_driver(const std::vector<std::string>& args,
                         const std::vector<std::string>& variables) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        if (text.rfind("KOV_", 0) != 0 && text.rfind("FAKE_VTM_RESULT=", 0) != 0)
            environment.push_back(text);
    }
    environment.insert(environment.end(), variables.begin(), variables.end());
    std::vector<char*> envp;
    for (std::string& text : environment) envp.push_back(text.data());
    envp.push_back(nullptr);

    std::vector<std::string> argument_texts = {BOOTSTRAP_DRIVER};
    argument_texts.insert(argument_texts.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& text : argument_texts) argv.push_back(text.data());
    argv.push_back(nullptr);

    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) return {"pipe failed", -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
    posix_spawn_file_actions_addclose(&actions, pipe_ends[1]);
    pid_t pid;
    const int spawned = posix_spawn(&pid, BOOTSTRAP_DRIVER, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_ends[1]);
    if (spawned != 0) {
        close(pipe_ends[0]);
        return {"spawn failed: " + std::string(std::strerror(spawned)), -1};
    }
    ProcessResult result{"", -1};
    char chunk[4096];
    for (ssize_t got; (got = read(pipe_ends[0], chunk, sizeof chunk)) > 0;) result.output.append(chunk, got);
    close(pipe_ends[0]);
    waitpid(pid, &result.status, 0);
    return result;
}

class BootstrapLoader : public testing::TestWithParam<BootCase> {
protected:
    void SetUp() override {
        std::string pattern = testing::TempDir() + "kovboot-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    // The home directory (no final "/") for the case, so that home + "/" has
    // the wanted length where the case asks for one.
    std::string home_directory(Home home) const {
        size_t with_slash = 0;
        if (home == Home::CheckPathAtLimit) with_slash = 256 - std::strlen("misc/unidata.txt");
        if (home == Home::CheckPathOverLimit) with_slash = 257 - std::strlen("misc/unidata.txt");
        if (with_slash == 0) return root_ + "/home";
        return root_ + "/" + std::string(with_slash - root_.size() - 2, 'd');
    }

    void lay_out(const std::string& home, Layout layout) const {
        if (layout == Layout::Nothing) return;
        fs::create_directories(home + "/kovvtm/bin");
        if (layout != Layout::LibraryOnly) {
            fs::create_directories(home + "/misc");
            std::ofstream(home + "/misc/unidata.txt") << "unicode data\n";
        }
        const std::string library = home + "/kovvtm/bin/libkovvtm.so";
        switch (layout) {
            case Layout::NotALibrary:
                std::ofstream(library) << "this is not a shared library\n";
                break;
            case Layout::LibraryOnly:
            case Layout::Good:
                fs::copy_file(FAKE_VTM_GOOD, library);
                break;
            case Layout::WithoutMain:
                fs::copy_file(FAKE_VTM_WITHOUT_MAIN, library);
                break;
            case Layout::WithoutStop:
                fs::copy_file(FAKE_VTM_WITHOUT_STOP, library);
                break;
            default:
                break;
        }
    }

    static std::string home_value(Home home, const std::string& directory) {
        switch (home) {
            case Home::Empty: return "";
            case Home::TreeWithSlash: return directory + "/";
            case Home::TooLong: return directory + std::string(300 - directory.size(), '/');
            default: return directory;
        }
    }

    std::string root_;
};

TEST_P(BootstrapLoader, WritesTheExpectedOutput) {
    const BootCase& boot = GetParam();
    const std::string directory = home_directory(boot.home);
    lay_out(directory, boot.layout);

    std::vector<std::string> variables = {std::string("FAKE_VTM_RESULT=") + boot.vm_result};
    if (boot.home != Home::Unset) variables.push_back("KOV_HOME=" + home_value(boot.home, directory));

    const std::string expected = replace_all(boot.expected_output, "{LOADER_TEXT}",
                                             loader_text_for(directory + "/kovvtm/bin/libkovvtm.so"));
    const ProcessResult result = run_driver(boot.driver_args, variables);
    EXPECT_EQ(result.output, expected);
    EXPECT_TRUE(WIFEXITED(result.status) && WEXITSTATUS(result.status) == 0)
        << "driver status " << result.status;
}

INSTANTIATE_TEST_SUITE_P(Cases, BootstrapLoader, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<BootCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
