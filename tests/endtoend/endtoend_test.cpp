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
#include <vector>

#include "KovBiz.hh"
#include "oracle/oracle.h"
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

// ---------------------------------------------------------------- every block of every class

// How the client makes the value it writes into an attribute.
enum class Made {
    Enumeration,  // 300, of which the runtime keeps the byte 44
    Truth,        // true
    Business,     // an object the module servant creates, by its operation's name
    Kernel,       // a kernel value from the host: the client makes none of its own
};

// One attribute of each block, by the class that declares the block.
struct BlockProbe {
    const char* declared_by;
    const char* attribute;
    Made made;
    const char* creation;  // for a business object
};

const BlockProbe kBlockProbes[] = {
    {"IObjetoNegocio", "Estado", Made::Enumeration, nullptr},
    {"IIndividuo", "CortesiaDeLaPersona", Made::Enumeration, nullptr},
    {"IDocumento", "ClaseDelDocumento", Made::Enumeration, nullptr},
    {"IDetalleDocumento", "Articulo", Made::Business, "IArticulo1"},
    {"ITransaccion", "CompaniasSocios", Made::Kernel, nullptr},
    {"IContrato", "HombreDeFirma", Made::Business, "IPersonalEmpleado1"},
    {"IOfertaCatalogo", "ClaseDeLaOferta", Made::Enumeration, nullptr},
    {"IOfertaDescontada", "OfertaDescontada", Made::Business, "IOfertaCatalogo1"},
    {"IDocumentoDeContabilidad", "Moratoria", Made::Business, "IMoratoria1"},
    {"IAvance", "CantidadAbierta", Made::Business, "TCantidad1"},
    {"IFactura", "CantidadAbiertaSinImpuestos", Made::Business, "TCantidad1"},
    {"IEstablecimiento", "CantidadAbierta", Made::Business, "TCantidad1"},
    {"IDeletreado", "CantidadSinImpuestos", Made::Business, "TCantidad1"},
    {"IHorarioDebido", "Responsable", Made::Business, "IPersonal1"},
    {"IPagoDebido", "Establecimiento", Made::Business, "IEstablecimiento1"},
    {"IMoratoria", "EsDiscutible", Made::Truth, nullptr},
    {"IOrganizacion", "EstaLimitadoA", Made::Business, "ICompania1"},
    {"IPersonal", "ClaseDelPersonal", Made::Enumeration, nullptr},
    {"IPersonalEmpleado", "FechaDeLaEntrada", Made::Kernel, nullptr},
    {"ICompania", "ClaseDeLaCompania", Made::Enumeration, nullptr},
};

const BlockProbe* probe_of(const char* declared_by) {
    for (const BlockProbe& p : kBlockProbes)
        if (oracle::same(p.declared_by, declared_by)) return &p;
    return nullptr;
}

// Whether a class declares attributes of its own, that is, has a block.
bool has_block(const char* name) {
    for (const oracle::Subsystem& s : oracle::kSubsystems)
        for (const oracle::Attribute& a : s.attributes)
            if (oracle::same(a.declared_by, name)) return true;
    return false;
}

CORBA::Object_ptr invoke_for_object(CORBA::Object_ptr target, const std::string& operation) {
    CORBA::Request_var request = target->_request(operation.c_str());
    request->set_return_type(CORBA::_tc_Object);
    request->invoke();
    CORBA::Object_ptr result = CORBA::Object::_nil();
    CORBA::Object_var held;
    if (request->return_value() >>= CORBA::Any::to_object(held.out())) result = held._retn();
    return result;
}

std::string description_of(CORBA::Object_ptr kernel_value) {
    IKovKrnObjeto_var value = IKovKrnObjeto::_narrow(kernel_value);
    if (CORBA::is_nil(value)) return "not a kernel value";
    CORBA::String_var text = value->Descripcion();
    return text.in();
}

// Sets one attribute through the ORB and reads it back: "" when the value
// came back, else what went wrong.
std::string round_trip(CORBA::Object_ptr module, CORBA::Object_ptr self, const BlockProbe& probe) {
    CORBA::Request_var set = self->_request((std::string("_set_") + probe.attribute).c_str());
    CORBA::Request_var get = self->_request((std::string("_get_") + probe.attribute).c_str());
    CORBA::Object_var value;
    switch (probe.made) {
        case Made::Enumeration:
            set->add_in_arg() <<= static_cast<CORBA::UShort>(300);
            get->set_return_type(CORBA::_tc_ushort);
            break;
        case Made::Truth:
            set->add_in_arg() <<= CORBA::Any::from_boolean(true);
            get->set_return_type(CORBA::_tc_boolean);
            break;
        case Made::Business:
            value = invoke_for_object(module, probe.creation);
            if (CORBA::is_nil(value)) return std::string(probe.creation) + " made nothing";
            set->add_in_arg() <<= value.in();
            get->set_return_type(CORBA::_tc_Object);
            break;
        case Made::Kernel:
            // The object's type, a kernel value the host hands out; the stand-in
            // runtime serves any of its values under every kernel interface.
            value = invoke_for_object(self, "_get_EsCasoDe");
            if (CORBA::is_nil(value)) return "no kernel value";
            set->add_in_arg() <<= value.in();
            get->set_return_type(CORBA::_tc_Object);
            break;
    }
    set->invoke();
    get->invoke();
    const CORBA::Any& result = get->return_value();
    switch (probe.made) {
        case Made::Enumeration: {
            CORBA::UShort read = 0;
            if (!(result >>= read) || read != 44) return "read back " + std::to_string(read);
            return "";
        }
        case Made::Truth: {
            CORBA::Boolean read = false;
            if (!(result >>= CORBA::Any::to_boolean(read)) || !read) return "read back false";
            return "";
        }
        case Made::Business:
        case Made::Kernel: {
            CORBA::Object_var read;
            if (!(result >>= CORBA::Any::to_object(read.out())) || CORBA::is_nil(read))
                return "read back nil";
            if (probe.made == Made::Business)
                return read->_is_equivalent(value) ? "" : "read back another object";
            const std::string written = description_of(value), got = description_of(read);
            return written == got ? "" : "read back " + got + " for " + written;
        }
    }
    return "?";
}

// Every creatable class of the document, accounting and party subsystems,
// created by the client over IIOP; one attribute of each block it holds set
// and read back. One host for the whole table.
TEST_F(EndToEndTest, ClientSetsAndReadsBackAnAttributeOfEveryBlockOfEveryClass) {
    for (const oracle::Subsystem& subsystem : oracle::kSubsystems) {
        if (oracle::same(subsystem.name, "core")) continue;
        for (const oracle::Class& c : subsystem.classes) {
            if (!oracle::registered(c.name)->creatable) continue;
            CORBA::Object_var made = invoke_for_object(module_, std::string(c.name) + "1");
            ASSERT_FALSE(CORBA::is_nil(made)) << c.name;
            std::vector<const char*> blocks;
            for (const char* ancestor : c.ancestors)
                if (ancestor) blocks.push_back(ancestor);
            blocks.push_back(c.name);
            for (const char* block : blocks) {
                if (!has_block(block)) continue;  // a role declares nothing of its own
                const BlockProbe* probe = probe_of(block);
                ASSERT_NE(probe, nullptr) << "no attribute chosen for the block of " << block;
                EXPECT_EQ(round_trip(module_, made, *probe), "") << c.name << "." << probe->attribute;
            }
        }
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
