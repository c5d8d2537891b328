// The process that serves the business objects, as the ORB tests reach it:
// this very process (calls stay in the process) or a server started for the
// test and reached over IIOP on the loopback address.
#ifndef KOV_TESTS_SERVANTS_ORB_SESSION_H
#define KOV_TESTS_SERVANTS_ORB_SESSION_H

#include "standin_control.hh"

// The ORB of this process, on the loopback address only.
CORBA::ORB_ptr session_orb();

// The stand-in control of the serving process (owned by the caller).
StandInControl_ptr open_session();
void close_session(StandInControl_ptr control);

#endif
