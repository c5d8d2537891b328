// Servants of the test-only interfaces (probe.idl), served in the process that
// holds the stand-in runtime and the module.
#ifndef KOV_TESTS_SERVANTS_PROBE_SERVANTS_H
#define KOV_TESTS_SERVANTS_PROBE_SERVANTS_H

#include "probe.hh"

// A new control object for the process's stand-in runtime (owned).
StandInControl_ptr make_standin_control(CORBA::ORB_ptr orb);

#endif
