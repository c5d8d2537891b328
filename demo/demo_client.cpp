// The demo's client: reaches the module object from its reference, reads a
// class object, creates business objects, writes and reads back their
// attributes, and compares two of them.
//
// usage: kovbiz_demo_client IOR [ORB options...]
#include <omniORB4/CORBA.h>

#include <cstdio>

#include "KovBiz.hh"

namespace {

int fail(const char* what) {
    std::fprintf(stderr, "demo client: %s\n", what);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return fail("usage: kovbiz_demo_client IOR");
    // One line at a time, so that each result follows the runtime calls the
    // host echoes for it, also when both write to one file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    try {
        CORBA::ORB_var orb = CORBA::ORB_init(argc, argv);
        CORBA::Object_var object = orb->string_to_object(argv[1]);
        IKovBiz_var module = IKovBiz::_narrow(object);
        if (CORBA::is_nil(module)) return fail("the reference is not an IKovBiz");
        std::printf("module object reached, ObjetKov = 0x%llx\n",
                    static_cast<unsigned long long>(module->ObjetKov()));

        IKovKrnTipo_var category_class = module->ICategoria();
        std::printf("class object of ICategoria: %s\n",
                    CORBA::is_nil(category_class) ? "nil" : "a reference");

        IKovBizICategoria_var category = module->ICategoria1();
        if (CORBA::is_nil(category)) return fail("ICategoria1() gave nil");
        std::printf("created an ICategoria, ObjetKov = 0x%llx\n",
                    static_cast<unsigned long long>(category->ObjetKov()));
        category->Estado(7);
        std::printf("ICategoria.Estado set to 7, reads back %u\n",
                    static_cast<unsigned>(category->Estado()));
        category->Estado(0x1234);
        std::printf("ICategoria.Estado set to 0x1234, reads back 0x%x (one runtime byte)\n",
                    static_cast<unsigned>(category->Estado()));

        IKovBizIContrato_var contract = module->IContrato1();
        if (CORBA::is_nil(contract)) return fail("IContrato1() gave nil");
        contract->Categoria(category);
        IKovBizICategoria_var read_back = contract->Categoria();
        std::printf("IContrato.Categoria set to the category, reads back %s\n",
                    CORBA::is_nil(read_back) ? "nil" : "a reference");

        IKovKrnBoleano_var same = category->Igual(category);
        std::printf("ICategoria == itself: %s\n", CORBA::is_nil(same) ? "nil" : "a truth value");

        orb->destroy();
    } catch (const CORBA::Exception& e) {
        std::fprintf(stderr, "demo client: CORBA exception %s\n", e._name());
        return 1;
    }
    return 0;
}
