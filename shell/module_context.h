// What the shell reads through the bound tables at start and stop: the start
// word, the object manager's global context, the business classes' handles.
#ifndef KOV_SHELL_MODULE_CONTEXT_H
#define KOV_SHELL_MODULE_CONTEXT_H

#include <cstdint>

#include "runtime/bindings.h"

namespace kov::shell {

// The start word: 0 while the module's first data segment is not allocated.
uint32_t start_word();

// The object manager's global context, used for module-level calls.
KovOmsContexte global_context();

// The business module's class handle of type number N (1 to 45).
KovClasseHandle business_class(KovOmsContexte ctx, int type_number);

}  // namespace kov::shell

#endif
