// Points the module's bindings at the stand-in's tables, as start leaves them,
// and registers the 45 classes and their factories as the class registry
// does (the word of a class already registered is kept).
#ifndef KOV_TESTS_SERVANTS_STANDIN_BINDING_H
#define KOV_TESTS_SERVANTS_STANDIN_BINDING_H

void bind_module_to_standin();

#endif
