// A client of the load test: a process of its own that works over IIOP on
// business objects of its own through a mix of calls, and checks every answer
// against what it wrote (or against the failure value, where the host's
// runtime is scripted to refuse the call).
//
// usage: load_client IOR CLIENT_NUMBER CALLS WARM_UP_CALLS
//
// It makes WARM_UP_CALLS calls, writes "warm", waits for a line on its
// standard input, makes CALLS calls and writes "done <calls made>". Every
// answer that is not the expected one is written on standard error, and the
// exit status is then 1.
#include <omniORB4/CORBA.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "KovBiz.hh"
#include "scripted_errors.h"

namespace {

// What the client wrote into one of its objects, as the runtime keeps it.
struct Written {
    CORBA::UShort estado = 0;  // one runtime byte
    int categoria = -1;        // which of the client's categories; -1 for nil
};

template <class I>
struct Held {
    using Interface = I;
    typename I::_var_type reference;
    Written written;
};

// The nil reference of a held object's interface.
template <class Object>
auto nil_like(const Object&) {
    return Object::Interface::_nil();
}

// A few objects of each class are made at the start; a few more during each
// phase, whatever the number of calls (the runtime keeps every object made,
// so creations bound the memory a run may add).
constexpr int kCategoriesAtStart = 3;
constexpr int kContractsAtStart = 2;
constexpr int kCreationsPerPhase = 4;

class Client {
public:
    Client(IKovBiz_ptr module, int number) : module(IKovBiz::_duplicate(module)), number(number), random(number) {}

    IKovBiz_var module;
    const int number;
    std::mt19937 random;
    std::vector<Held<IKovBizICategoria>> categories;
    std::vector<Held<IKovBizIContrato>> contracts;
    long calls = 0;
    long failures = 0;
    const char* row = "";  // the kind of call under way, for the failure lines

    int pick(size_t count) { return static_cast<int>(random() % count); }
    bool one_in(unsigned n) { return random() % n == 0; }

    void fail(const std::string& what) {
        ++failures;
        std::fprintf(stderr, "client %d, call %ld (%s): %s\n", number, calls, row, what.c_str());
    }

    // One of the client's categories or contracts, at random, with its list:
    // `act` is a generic callable taking (Held&, list&).
    template <class Act>
    void on_any_object(Act act) {
        if (one_in(2))
            act(categories[pick(categories.size())], categories);
        else
            act(contracts[pick(contracts.size())], contracts);
    }

    void create_category() { create(categories, "ICategoria1", [this] { return module->ICategoria1(); }); }
    void create_contract() { create(contracts, "IContrato1", [this] { return module->IContrato1(); }); }

private:
    // A new object of the client's own, from one of the module's creation
    // operations.
    template <class I, class Make>
    void create(std::vector<Held<I>>& list, const char* operation, Make make) {
        Held<I> made;
        made.reference = make();
        ++calls;
        if (CORBA::is_nil(made.reference))
            fail(std::string(operation) + " gave nil");
        else
            list.push_back(made);
    }
};

std::string text_of(Client& client, IKovKrnObjeto_ptr value) {
    if (CORBA::is_nil(value)) return "nil";
    CORBA::String_var text = value->Descripcion();
    ++client.calls;
    return text.in();
}

// ---------------------------------------------------------------- the mix
//
// One row per kind of call: a name, how often it comes, and what it does and
// checks. Attributes of other kinds (long, double, boolean) get rows of their
// own here.

void estado_written(Client& c) {
    c.on_any_object([&](auto& object, auto&) {
        // One in eight writes the byte the runtime refuses to read back (also
        // above 255: only the low byte is kept).
        CORBA::UShort value = static_cast<CORBA::UShort>(c.random() % 512);
        if (c.one_in(8)) value = c.one_in(2) ? load::kRefusedEstado : load::kRefusedEstado + 256;
        object.reference->Estado(value);
        ++c.calls;
        object.written.estado = value & 0xFF;
    });
}

void estado_read(Client& c) {
    c.on_any_object([&](auto& object, auto&) {
        const CORBA::UShort read = object.reference->Estado();
        ++c.calls;
        const CORBA::UShort expected = object.written.estado == load::kRefusedEstado ? 0 : object.written.estado;
        if (read != expected)
            c.fail("Estado read " + std::to_string(read) + ", expected " + std::to_string(expected));
    });
}

void categoria_written(Client& c) {
    c.on_any_object([&](auto& object, auto&) {
        const int chosen = c.one_in(5) ? -1 : c.pick(c.categories.size());
        object.reference->Categoria(chosen < 0 ? IKovBizICategoria::_nil()
                                               : c.categories[chosen].reference.in());
        ++c.calls;
        object.written.categoria = chosen;
    });
}

void categoria_read(Client& c) {
    c.on_any_object([&](auto& object, auto&) {
        IKovBizICategoria_var read = object.reference->Categoria();
        ++c.calls;
        const int expected = object.written.categoria;
        if (expected < 0) {
            if (!CORBA::is_nil(read)) c.fail("Categoria read an object, expected nil");
        } else if (CORBA::is_nil(read) || !read->_is_equivalent(c.categories[expected].reference)) {
            c.fail("Categoria read another object than the one written");
        }
    });
}

// A category takes the other's attributes; a contract's assignment is refused
// by the runtime and changes nothing.
void afectar(Client& c) {
    if (c.one_in(2)) {
        auto& target = c.categories[c.pick(c.categories.size())];
        auto& source = c.categories[c.pick(c.categories.size())];
        target.reference->Afectar(source.reference);
        target.written = source.written;
    } else {
        auto& target = c.contracts[c.pick(c.contracts.size())];
        auto& source = c.contracts[c.pick(c.contracts.size())];
        target.reference->Afectar(source.reference);
    }
    ++c.calls;
}

// A nil reference where an object is expected: nothing to assign from.
void afectar_nil(Client& c) {
    c.on_any_object([&](auto& object, auto&) { object.reference->Afectar(nil_like(object)); });
    ++c.calls;
}

// Igual against itself, another object of its class or nil.
void igual(Client& c) {
    c.on_any_object([&](auto& object, auto& list) {
        auto& other = list[c.pick(list.size())];
        const bool with_nil = c.one_in(6);
        IKovKrnBoleano_var answer;
        if (with_nil) {
            answer = object.reference->Igual(nil_like(object));
        } else {
            answer = object.reference->Igual(other.reference);
        }
        ++c.calls;
        const bool same = !with_nil && &other == &object;
        const std::string text = text_of(c, answer);
        if (text != (same ? "true" : "false"))
            c.fail("Igual answered " + text + ", expected " + (same ? "true" : "false"));
    });
}

// A contract answers; a category's Diferente is refused: nil.
void diferente(Client& c) {
    if (c.one_in(2)) {
        auto& object = c.contracts[c.pick(c.contracts.size())];
        auto& other = c.contracts[c.pick(c.contracts.size())];
        IKovKrnBoleano_var answer = object.reference->Diferente(other.reference);
        ++c.calls;
        const bool different = &object != &other;
        const std::string text = text_of(c, answer);
        if (text != (different ? "true" : "false")) c.fail("Diferente answered " + text);
    } else {
        auto& object = c.categories[c.pick(c.categories.size())];
        IKovKrnBoleano_var answer = object.reference->Diferente(object.reference);
        ++c.calls;
        if (!CORBA::is_nil(answer)) c.fail("a refused Diferente answered an object, not nil");
    }
}

// The runtime refuses to create a profit centre: nil.
void creation_refused(Client& c) {
    IKovBizICentroDeBeneficios_var made = c.module->ICentroDeBeneficios1();
    ++c.calls;
    if (!CORBA::is_nil(made)) c.fail("a refused creation answered an object, not nil");
}

struct Row {
    const char* name;
    unsigned weight;
    void (*run)(Client&);
};

const Row kRows[] = {
    {"Estado written", 6, estado_written},
    {"Estado read", 6, estado_read},
    {"Categoria written", 4, categoria_written},
    {"Categoria read", 4, categoria_read},
    {"Afectar", 2, afectar},
    {"Afectar with nil", 1, afectar_nil},
    {"Igual", 2, igual},
    {"Diferente", 2, diferente},
    {"creation refused", 1, creation_refused},
};

const Row& pick_row(Client& c) {
    unsigned total = 0;
    for (const Row& row : kRows) total += row.weight;
    unsigned ticket = static_cast<unsigned>(c.random() % total);
    for (const Row& row : kRows) {
        if (ticket < row.weight) return row;
        ticket -= row.weight;
    }
    return kRows[0];
}

// `count` calls of the mix, with a few creations spread over them.
void run_phase(Client& c, long count) {
    const long start = c.calls;
    const long creation_every = std::max(1L, count / (kCreationsPerPhase + 1));
    long next_creation = creation_every;
    while (c.calls - start < count) {
        try {
            if (c.calls - start >= next_creation) {
                next_creation += creation_every;
                c.row = "creation";
                if (c.one_in(2))
                    c.create_category();
                else
                    c.create_contract();
                continue;
            }
            const Row& row = pick_row(c);
            c.row = row.name;
            row.run(c);
        } catch (const CORBA::Exception& e) {
            ++c.calls;
            c.fail(std::string("the ORB raised ") + e._name());
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: load_client IOR CLIENT_NUMBER CALLS WARM_UP_CALLS\n");
        return 2;
    }
    const char* ior = argv[1];
    const int number = std::atoi(argv[2]);
    const long calls = std::atol(argv[3]);
    const long warm_up = std::atol(argv[4]);

    int orb_argc = 1;
    char* orb_argv[] = {argv[0], nullptr};
    CORBA::ORB_var orb = CORBA::ORB_init(orb_argc, orb_argv);
    long failures = 0;
    try {
        CORBA::Object_var object = orb->string_to_object(ior);
        IKovBiz_var module = IKovBiz::_narrow(object);
        if (CORBA::is_nil(module)) {
            std::fprintf(stderr, "client %d: the reference is not the module's\n", number);
            return 1;
        }
        Client client(module, number);
        client.row = "objects made at the start";
        for (int i = 0; i < kCategoriesAtStart; ++i) client.create_category();
        for (int i = 0; i < kContractsAtStart; ++i) client.create_contract();
        if (client.failures == 0) {
            run_phase(client, warm_up);
            std::printf("warm\n");
            std::fflush(stdout);
            std::string go;
            std::getline(std::cin, go);
            const long before = client.calls;
            run_phase(client, calls);
            std::printf("done %ld\n", client.calls - before);
            std::fflush(stdout);
        }
        failures = client.failures;
    } catch (const CORBA::Exception& e) {
        std::fprintf(stderr, "client %d: the ORB raised %s\n", number, e._name());
        failures = 1;
    }
    try {
        orb->destroy();
    } catch (const CORBA::Exception&) {
    }
    return failures == 0 ? 0 : 1;
}
