// Makes a servant's _this() fail on cue, as when the ORB or its adapter goes
// down while a servant is being made: the n-th call from now throws the
// exception the ORB throws for an adapter that is gone. A servant's _this()
// goes through the ORB library's ServantBase::_do_this, which this test
// executable defines over the library's own (the module's shared library
// resolves to it) and passes on to the library's until the call made to fail.
#ifndef KOV_TESTS_SERVANTS_FAILING_ACTIVATION_H
#define KOV_TESTS_SERVANTS_FAILING_ACTIVATION_H

#include <cstddef>

// The n-th _this() from now (from 1) throws; those before it and after it
// are passed on.
void fail_this_reference(size_t nth);

// The _this() calls made since fail_this_reference, the failed one included.
size_t this_references_asked();

#endif
