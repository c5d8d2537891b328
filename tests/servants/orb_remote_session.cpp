// The serving process is a server started for each test, reached over IIOP
// on the loopback address; it prints its control's reference on its first
// output line and stops when told to.
#include <cstdio>
#include <stdexcept>
#include <string>

#include "orb_session.h"

namespace {
FILE* server = nullptr;
}

CORBA::ORB_ptr session_orb() {
    static CORBA::ORB_ptr orb = [] {
        int argc = 3;
        char arg0[] = "servant_iiop_tests", arg1[] = "-ORBendPoint", arg2[] = "giop:tcp:127.0.0.1:";
        char* argv[] = {arg0, arg1, arg2, nullptr};
        return CORBA::ORB_init(argc, argv);
    }();
    return orb;
}

StandInControl_ptr open_session() {
    server = popen(SERVANT_IIOP_SERVER, "r");
    if (server == nullptr) throw std::runtime_error("cannot start " SERVANT_IIOP_SERVER);
    char line[4096] = {};
    if (std::fgets(line, sizeof line, server) == nullptr)
        throw std::runtime_error("the server gave no reference");
    std::string reference(line);
    while (!reference.empty() && (reference.back() == '\n' || reference.back() == '\r'))
        reference.pop_back();
    CORBA::Object_var object = session_orb()->string_to_object(reference.c_str());
    return StandInControl::_narrow(object);
}

void close_session(StandInControl_ptr control) {
    if (control && !CORBA::is_nil(control)) control->Shutdown();
    if (server) pclose(server);
    server = nullptr;
}
