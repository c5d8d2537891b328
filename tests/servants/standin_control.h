// The servant of the test-only interface StandInControl (standin_control.idl),
// served in the process that holds the stand-in runtime and the module.
#ifndef KOV_TESTS_SERVANTS_STANDIN_CONTROL_H
#define KOV_TESTS_SERVANTS_STANDIN_CONTROL_H

#include "standin_control.hh"

// A new control object for the process's stand-in runtime (owned).
StandInControl_ptr make_standin_control(CORBA::ORB_ptr orb);

#endif
