// A folder of a test's own, made under ::testing::TempDir() (the build tree's
// scratch folder when CTest runs the test) and removed with all it holds when
// the test is done.
#ifndef KOV_TESTS_SCRATCH_DIR_H
#define KOV_TESTS_SCRATCH_DIR_H

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace kov::testing {

class ScratchDir {
public:
    // `prefix` names the folder ("servantgen_" gives "servantgen_XXXXXX").
    explicit ScratchDir(const std::string& prefix) {
        std::string pattern = ::testing::TempDir() + prefix + "XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    bool made() const { return !path_.empty(); }
    const std::string& path() const { return path_; }
    // A path inside the folder.
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

}  // namespace kov::testing

#endif
