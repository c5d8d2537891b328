#include "failing_activation.h"

#include <dlfcn.h>
#include <omniORB4/CORBA.h>

#include <cstdio>
#include <cstdlib>

namespace {

size_t countdown = 0;  // 0: no call made to fail
size_t asked = 0;

// The library's own definition, found past this executable's.
using DoThis = void* (*)(PortableServer::ServantBase*, const char*);
DoThis library_do_this() {
    static const DoThis found = [] {
        void* symbol = dlsym(RTLD_NEXT, "_ZN14PortableServer11ServantBase8_do_thisEPKc");
        if (symbol == nullptr) {
            std::fprintf(stderr, "failing_activation: the ORB library's _do_this was not found\n");
            std::abort();
        }
        return reinterpret_cast<DoThis>(symbol);
    }();
    return found;
}

}  // namespace

void fail_this_reference(size_t nth) {
    countdown = nth;
    asked = 0;
}

size_t this_references_asked() { return asked; }

// A non-virtual member function takes `this` as its first argument on i386,
// so the library's definition is called as a plain function.
void* PortableServer::ServantBase::_do_this(const char* repoId) {
    ++asked;
    if (countdown > 0 && --countdown == 0) throw CORBA::OBJ_ADAPTER(0, CORBA::COMPLETED_NO);
    return library_do_this()(this, repoId);
}
