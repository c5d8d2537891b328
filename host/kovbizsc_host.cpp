// The ORB host program: an ORB process that loads libKovBizSC.so as an ORB
// module, the way an ORB that loads modules by itself would. It initialises
// the ORB (listening on the loopback address unless told otherwise), calls the
// module's init hook with the ORB's version, writes the module object's
// reference, serves until SIGINT or SIGTERM, then calls the exit hook and
// destroys the ORB.
//
// usage: kovbizsc_host [--module PATH] [--ior-file FILE] [ORB options...]
#include <dlfcn.h>
#include <omniORB4/CORBA.h>
#include <signal.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using InitHook = int (*)(const char*);
using ExitHook = void (*)();
// The module servant's exported accessor of its own object reference.
using ObjetCorbaAccessor = CORBA::Object_ptr (*)(void* module_servant);
constexpr char kObjetCorbaSymbol[] = "_ZN7CKovBiz10ObjetCorbaEv";

int fail(const std::string& message) {
    std::fprintf(stderr, "kovbizsc_host: %s\n", message.c_str());
    return 1;
}

std::string default_module_path(const char* argv0) {
    std::string self = argv0;
    const size_t slash = self.rfind('/');
    return (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "/libKovBizSC.so";
}

}  // namespace

int main(int argc, char** argv) {
    std::string module_path = default_module_path(argv[0]);
    std::string ior_file;
    std::vector<char*> orb_args = {argv[0]};
    bool endpoint_given = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--module" && i + 1 < argc) {
            module_path = argv[++i];
        } else if (arg == "--ior-file" && i + 1 < argc) {
            ior_file = argv[++i];
        } else {
            if (arg.rfind("-ORBendPoint", 0) == 0) endpoint_given = true;
            orb_args.push_back(argv[i]);
        }
    }
    static char endpoint_option[] = "-ORBendPoint";
    static char loopback[] = "giop:tcp:127.0.0.1:";
    if (!endpoint_given) {
        orb_args.push_back(endpoint_option);
        orb_args.push_back(loopback);
    }
    int orb_argc = static_cast<int>(orb_args.size());
    orb_args.push_back(nullptr);

    // SIGINT and SIGTERM are taken by a waiting thread, never by a handler.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

    CORBA::ORB_var orb;
    try {
        orb = CORBA::ORB_init(orb_argc, orb_args.data());
        CORBA::Object_var poa_object = orb->resolve_initial_references("RootPOA");
        PortableServer::POA_var poa = PortableServer::POA::_narrow(poa_object);
        PortableServer::POAManager_var manager = poa->the_POAManager();
        manager->activate();
    } catch (const CORBA::Exception& e) {
        return fail(std::string("cannot initialise the ORB: ") + e._name());
    }

    void* module = dlopen(module_path.c_str(), RTLD_NOW);
    if (!module) return fail("cannot load " + module_path + ": " + dlerror());
    auto init = reinterpret_cast<InitHook>(dlsym(module, "mico_module_init"));
    auto exit_hook = reinterpret_cast<ExitHook>(dlsym(module, "mico_module_exit"));
    auto module_servant = static_cast<void**>(dlsym(module, "KovBizSCModule"));
    auto objet_corba = reinterpret_cast<ObjetCorbaAccessor>(dlsym(module, kObjetCorbaSymbol));
    if (!init || !exit_hook || !module_servant || !objet_corba)
        return fail(module_path + " lacks the ORB module hooks or the module servant");

    if (!init(omniORB::versionString())) return fail("the module refused to start");
    if (!*module_servant) return fail("the module started without its module servant");

    CORBA::Object_ptr module_object = objet_corba(*module_servant);
    if (CORBA::is_nil(module_object)) return fail("the module servant has no reference");
    CORBA::String_var ior = orb->object_to_string(module_object);
    if (ior_file.empty()) {
        std::printf("%s\n", static_cast<const char*>(ior));
        std::fflush(stdout);
    } else {
        std::ofstream out(ior_file + ".tmp");
        out << static_cast<const char*>(ior) << "\n";
        out.close();
        if (!out || std::rename((ior_file + ".tmp").c_str(), ior_file.c_str()) != 0)
            return fail("cannot write " + ior_file);
    }

    std::thread stopper([&] {
        int signal_number = 0;
        sigwait(&stop_signals, &signal_number);
        orb->shutdown(false);
    });
    orb->run();
    stopper.join();

    exit_hook();
    try {
        orb->destroy();
    } catch (const CORBA::Exception&) {
    }
    return 0;
}
