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
#include <string>
#include <thread>

#include "KovBiz.hh"
#include "class_list.h"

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

TEST(EndToEnd, ClientCreatesAnObjectSetsAndReadsAnAttributeAndTheHostStopsCleanly) {
    HostProcess host(std::string(::testing::TempDir()) + "endtoend.ior");
    const std::string ior = host.reference();
    ASSERT_FALSE(ior.empty()) << "the host wrote no reference";
    {
        int argc = 1;
        char arg0[] = "endtoend_client";
        char* argv[] = {arg0, nullptr};
        CORBA::ORB_var orb = CORBA::ORB_init(argc, argv);
        CORBA::Object_var object = orb->string_to_object(ior.c_str());
        IKovBiz_var module = IKovBiz::_narrow(object);
        ASSERT_FALSE(CORBA::is_nil(module));

        IKovBizICategoria_var category = module->ICategoria1();
        ASSERT_FALSE(CORBA::is_nil(category));
        category->Estado(300);  // one runtime byte: 300 keeps 44
        EXPECT_EQ(category->Estado(), 44);

        IKovBizIContrato_var contract = module->IContrato1();
        ASSERT_FALSE(CORBA::is_nil(contract));
        contract->Categoria(category);
        IKovBizICategoria_var read_back = contract->Categoria();
        ASSERT_FALSE(CORBA::is_nil(read_back));
        EXPECT_EQ(read_back->Estado(), 44);
        orb->destroy();
    }
    EXPECT_EQ(host.stop(), 0);
}

// Every class with a creation operation, created by a client over IIOP: the
// reference is of the class's own interface.
TEST(EndToEnd, ClientCreatesAnObjectOfEveryCreatableClass) {
    HostProcess host(std::string(::testing::TempDir()) + "endtoend_all.ior");
    const std::string ior = host.reference();
    ASSERT_FALSE(ior.empty()) << "the host wrote no reference";
    {
        int argc = 1;
        char arg0[] = "endtoend_client";
        char* argv[] = {arg0, nullptr};
        CORBA::ORB_var orb = CORBA::ORB_init(argc, argv);
        CORBA::Object_var object = orb->string_to_object(ior.c_str());
        IKovBiz_var module = IKovBiz::_narrow(object);
        ASSERT_FALSE(CORBA::is_nil(module));
        int created = 0;
#define KOV_CREATE(N, Name, table, creatable) KOV_CREATE_##creatable(Name)
#define KOV_CREATE_0(Name)
#define KOV_CREATE_1(Name)                                                         \
    {                                                                              \
        CORBA::Object_var made = module->Name##1();                                \
        ASSERT_FALSE(CORBA::is_nil(made)) << #Name;                                \
        EXPECT_TRUE(made->_is_a("IDL:IKovBiz" #Name ":1.0")) << #Name;             \
        ++created;                                                                 \
    }
        KOV_FOR_EACH_CLASS(KOV_CREATE)
        EXPECT_EQ(created, 41);
        // Each class object is a reference too.
        IKovKrnTipo_var contract_class = module->IContrato();
        EXPECT_FALSE(CORBA::is_nil(contract_class));
        orb->destroy();
    }
    EXPECT_EQ(host.stop(), 0);
}

}  // namespace
