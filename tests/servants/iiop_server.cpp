// Serves business objects from the stand-in runtime to a client in another
// process, over IIOP on the loopback address only. Prints the reference of
// its stand-in control on the first line, then serves until told to stop.
#include <unistd.h>

#include <cstdio>

#include "standin_control.h"
#include "standin/crb/references.h"
#include "standin_binding.h"

int main(int argc, char** argv) {
    alarm(120);  // never outlive a test that forgot to stop it
    int orb_argc = 3;
    char arg1[] = "-ORBendPoint", arg2[] = "giop:tcp:127.0.0.1:";
    char* orb_argv[] = {argc > 0 ? argv[0] : arg1, arg1, arg2, nullptr};
    CORBA::ORB_var orb = CORBA::ORB_init(orb_argc, orb_argv);
    PortableServer::POAManager_var manager = standin::root_adapter()->the_POAManager();
    manager->activate();
    bind_module_to_standin();
    StandInControl_var control = make_standin_control(orb);
    CORBA::String_var reference = orb->object_to_string(control);
    std::printf("%s\n", reference.in());
    std::fflush(stdout);
    orb->run();
    return 0;
}
