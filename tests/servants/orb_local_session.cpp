// The serving process is this one: the ORB calls stay in the process.
#include "orb_session.h"
#include "standin_control.h"
#include "standin/crb/references.h"
#include "standin_binding.h"

CORBA::ORB_ptr session_orb() {
    // Built on the first call and reused by every test. The endpoint binds only the loopback
    // address.
    static CORBA::ORB_ptr orb = [] {
        int argc = 3;
        char arg0[] = "servant_orb_tests", arg1[] = "-ORBendPoint", arg2[] = "giop:tcp:127.0.0.1:";
        char* argv[] = {arg0, arg1, arg2, nullptr};
        return CORBA::ORB_init(argc, argv);
    }();
    return orb;
}

StandInControl_ptr open_session() {
    CORBA::ORB_ptr orb = session_orb();
    PortableServer::POAManager_var manager = standin::root_adapter()->the_POAManager();
    // Activated before the control is handed out, so its requests can be dispatched.
    manager->activate();
    bind_module_to_standin();
    return make_standin_control(orb);
}

// Nothing runs in another process, so there is nothing to stop.
void close_session(StandInControl_ptr) {}
