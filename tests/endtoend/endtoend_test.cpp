// End to end: the ORB host started on the stand-in runtime; this test, in
// another process, is the client over IIOP on the loopback address.
#include <gtest/gtest.h>
#include <omniORB4/CORBA.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "KovBiz.hh"
#include "oracle/registry.h"
#include "scratch_dir.h"

extern char** environ;

namespace {

class HostProcess {
public:
    explicit HostProcess(const std::string& ior_file) : ior_file_(ior_file) {
        std::remove(ior_file.c_str());
        setenv("KOV_HOME", KOV_STANDIN_HOME, 1);
        const char* argv[] = {KOV_HOST, "--ior-file", ior_file.c_str(), nullptr};
        started_ = posix_spawn(&pid_, KOV_HOST, nullptr, nullptr, const_cast<char**>(argv), environ) == 0;
    }
    ~HostProcess() {
        if (pid_ > 0 && !stopped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    // The module object's reference, once the host has written it.
    std::string reference() {
        for (int i = 0; i < 600 && started_; ++i) {
            std::ifstream in(ior_file_);
            std::string ior;
            if (in >> ior && !ior.empty()) return ior;
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                stopped_ = true;
                return "";
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return "";
    }
    // Asks the host to stop and returns its exit status (-1 if it did not exit).
    int stop() {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        stopped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    std::string ior_file_;
    pid_t pid_ = -1;
    bool started_ = false;
    bool stopped_ = false;
};

// The host running on the stand-in runtime, and this process its client.
class EndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        // One reference file per test process: tests run side by side.
        ASSERT_TRUE(scratch_.made());
        host_ = std::make_unique<HostProcess>(scratch_ / "module.ior");
        const std::string ior = host_->reference();
        ASSERT_FALSE(ior.empty()) << "the host wrote no reference";
        int argc = 1;
        char arg0[] = "endtoend_client";
        char* argv[] = {arg0, nullptr};
        orb_ = CORBA::ORB_init(argc, argv);
        CORBA::Object_var object = orb_->string_to_object(ior.c_str());
        module_ = IKovBiz::_narrow(object);
        ASSERT_FALSE(CORBA::is_nil(module_));
    }

    // Ends the client's side, then asks the host to stop: its exit status.
    int stop_host() {
        module_ = IKovBiz::_nil();
        orb_->destroy();
        return host_->stop();
    }

    kov::testing::ScratchDir scratch_{"endtoend"};
    std::unique_ptr<HostProcess> host_;
    CORBA::ORB_var orb_;
    IKovBiz_var module_;
};

TEST_F(EndToEndTest, ClientCreatesAnObjectSetsAndReadsAnAttributeAndTheHostStopsCleanly) {
    {
        IKovBizICategoria_var category = module_->ICategoria1();
        ASSERT_FALSE(CORBA::is_nil(category));
        category->Estado(300);  // one runtime byte: 300 keeps 44
        EXPECT_EQ(category->Estado(), 44);

        IKovBizIContrato_var contract = module_->IContrato1();
        ASSERT_FALSE(CORBA::is_nil(contract));
        contract->Categoria(category);
        IKovBizICategoria_var read_back = contract->Categoria();
        ASSERT_FALSE(CORBA::is_nil(read_back));
        EXPECT_EQ(read_back->Estado(), 44);
    }
    EXPECT_EQ(stop_host(), 0);
}

// Every class with a creation operation, created by a client over IIOP through
// the operation of that name: the reference is of the class's own interface.
TEST_F(EndToEndTest, ClientCreatesAnObjectOfEveryCreatableClass) {
    for (const oracle::RegisteredClass& c : oracle::kRegistry) {
        if (!c.creatable) continue;
        CORBA::Request_var creation = module_->_request((std::string(c.name) + "1").c_str());
        creation->set_return_type(CORBA::_tc_Object);
        creation->invoke();
        CORBA::Object_var made;
        ASSERT_TRUE(creation->return_value() >>= CORBA::Any::to_object(made.out())) << c.name;
        ASSERT_FALSE(CORBA::is_nil(made)) << c.name;
        EXPECT_TRUE(made->_is_a(("IDL:IKovBiz" + std::string(c.name) + ":1.0").c_str())) << c.name;
    }
    {
        IKovKrnTipo_var contract_class = module_->IContrato();
        EXPECT_FALSE(CORBA::is_nil(contract_class)) << "a class object is a reference";
    }
    EXPECT_EQ(stop_host(), 0);
}

// Without an installation the host says why on its output and exits non-zero.
TEST(EndToEndHost, FailsClearlyWithoutKovHome) {
    const kov::testing::ScratchDir scratch("endtoend_host");
    ASSERT_TRUE(scratch.made());
    const std::string output_file = scratch / "host_output.txt";
    const std::string command = "env -u KOV_HOME " + std::string(KOV_HOST) + " --ior-file " +
                                (scratch / "unused.ior") + " > " + output_file + " 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
    std::ifstream in(output_file);
    const std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(output.find("Error KovVtm-1 : Can't read KOV_HOME."), std::string::npos) << output;
    EXPECT_NE(output.find("the module refused to start"), std::string::npos) << output;
}

}  // namespace
