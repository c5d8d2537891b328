// The bare host: an ORB process serving the bare servants, as
// kovbizsc_host serves the module's: the ORB on the loopback address, its
// root adapter active, the bare factory's reference written on standard
// output, serving until SIGINT or SIGTERM.
//
// usage: bench_bare_host [ORB options...]
#include <omniORB4/CORBA.h>
#include <signal.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bare_servants.h"

int main(int argc, char** argv) {
    std::vector<char*> orb_args(argv, argv + argc);
    static char endpoint_option[] = "-ORBendPoint";
    static char loopback[] = "giop:tcp:127.0.0.1:";
    orb_args.push_back(endpoint_option);
    orb_args.push_back(loopback);
    int orb_argc = static_cast<int>(orb_args.size());
    orb_args.push_back(nullptr);

    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

    try {
        CORBA::ORB_var orb = CORBA::ORB_init(orb_argc, orb_args.data());
        CORBA::Object_var poa_object = orb->resolve_initial_references("RootPOA");
        PortableServer::POA_var poa = PortableServer::POA::_narrow(poa_object);
        PortableServer::POAManager_var manager = poa->the_POAManager();
        manager->activate();

        auto* factory = new kov::bench::BareFabricaServant;
        BareFabrica_var reference = factory->_this();
        factory->_remove_ref();
        CORBA::String_var ior = orb->object_to_string(reference);
        std::printf("%s\n", static_cast<const char*>(ior));
        std::fflush(stdout);

        std::thread stopper([&] {
            int signal_number = 0;
            sigwait(&stop_signals, &signal_number);
            orb->shutdown(false);
        });
        orb->run();
        stopper.join();
        orb->destroy();
    } catch (const CORBA::Exception& e) {
        std::fprintf(stderr, "bench_bare_host: %s\n", e._name());
        return 1;
    }
    return 0;
}
