#include "standin/runtime.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <stdexcept>

#include "standin/krnsc/kernel_values.h"
#include "standin/offsets.h"

namespace standin {

// Each runtime part fills its own table (one file per part).
void install_virtual_machine(Runtime&);
void install_kernel(Runtime&);
void install_object_manager(Runtime&);
void install_corba_bridge(Runtime&);
void install_business_module(Runtime&);
void install_kernel_server_module(Runtime&);
void install_system_modules(Runtime&);

// An earlier factory for the same type number is overwritten. The lock is taken because
// registration may run on any thread.
void FactoryTable::set(int type_number, void* factory) {
    std::lock_guard<std::mutex> guard(mutex_);
    factories_[type_number] = factory;
}

void* FactoryTable::find(int type_number) const {
    std::lock_guard<std::mutex> guard(mutex_);
    auto found = factories_.find(type_number);
    return found == factories_.end() ? nullptr : found->second;
}

// Differs from find only in turning a missing factory into an exception.
void* FactoryTable::at(int type_number) const {
    void* factory = find(type_number);
    if (factory == nullptr) throw std::out_of_range("no factory registered for that class");
    return factory;
}

Runtime::Runtime() {
    // Every module start binds, with a data block large enough for the fields used.
    for (const char* name : {"KovKrn", "KovSys", "KovNls", "KovNet", "KovOms", "KovSec", "KovOrb",
                             "KovMat"})
        modules.push_back(std::make_unique<ModuleStandIn>(name, 1, 256));
    modules.push_back(std::make_unique<ModuleStandIn>("KovCrb", 2, 256));
    for (const char* name : {"KovKrn", "KovSys", "KovNls", "KovNet", "KovSec", "KovOrb", "KovMat"})
        modules.push_back(std::make_unique<ModuleStandIn>(name, 8, 256));
    modules.push_back(std::make_unique<ModuleStandIn>("KovBiz", 2, 256));
    // Index n - 1 holds type number n, the same index class_table_at takes from BizClassTable.
    for (int n = 1; n <= 45; ++n)
        class_tables.push_back(std::make_unique<RuntimeTable>("class " + std::to_string(n)));

    install_virtual_machine(*this);
    install_kernel(*this);
    install_object_manager(*this);
    install_corba_bridge(*this);
    install_business_module(*this);
    install_kernel_server_module(*this);
    install_system_modules(*this);
    // Runs last, after the module loop has created the KovOms data block that global_context
    // points into.
    contexts.add_global(global_context());
}

ModuleStandIn& Runtime::module(const std::string& name, uint32_t kind) {
    for (auto& m : modules)
        if (m->name == name && m->kind == kind) return *m;
    // Both name and kind must match: ("KovCrb", 1) throws, since KovCrb is laid only as kind 2.
    throw std::out_of_range("no stand-in module " + name);
}

RuntimeTable& Runtime::class_table_at(uint32_t offset) {
    for (size_t n = 0; n < std::size(offsets::BizClassTable); ++n)
        if (offsets::BizClassTable[n] == offset) return *class_tables[n];
    std::fprintf(stderr, "stand-in: no class table at %u\n", offset);
    std::abort();
}

// Distinct addresses inside one marker block stand for handles and marshallers.
void* Runtime::class_handle(int type_number) { return &markers_[type_number]; }
int Runtime::type_number_of_class(const void* handle) const {
    auto byte = static_cast<const unsigned char*>(handle);
    // Type numbers are 1 to 45. For example, &markers_[7] answers 7, while &markers_[0] and
    // &markers_[46] answer 0.
    if (byte < &markers_[1] || byte > &markers_[45]) return 0;
    return static_cast<int>(byte - markers_);
}
void* Runtime::kernel_type(int n) { return &markers_[100 + n]; }
int Runtime::kernel_type_number(const void* handle) const {
    auto byte = static_cast<const unsigned char*>(handle);
    // Kernel types 1 to 24 lie at markers_[101] to markers_[124]; &markers_[105] answers 5.
    if (byte < &markers_[101] || byte > &markers_[124]) return 0;
    return static_cast<int>(byte - markers_) - 100;
}
int Runtime::registered_type_number(const void* handle) const {
    // Searches by value. The module's registration is stored under 0, so it answers 0 like an
    // unknown handle.
    if (handle == nullptr) return 0;
    std::lock_guard<std::mutex> guard(registrations_mutex_);
    for (const auto& [number, registration] : registrations_)
        if (registration == handle) return number;
    return 0;
}
void* Runtime::registration(int type_number) {
    {
        std::lock_guard<std::mutex> guard(registrations_mutex_);
        auto kept = registrations_.find(type_number);
        if (kept != registrations_.end()) return kept->second;
    }
    // Registrations are kernel objects outside the object store, so that they
    // leave the store's numbering to the business objects. Made outside the
    // lock: the ORB activates a servant for it.
    constexpr uint32_t kRegistrationObjects = 0x40000000u;
    void* made = nullptr;
    try {
        // The object key is 0x40000000 plus the type number. Number 0, the module, gets kModulo;
        // each class gets kTipo.
        made = kernel_reference(kRegistrationObjects + static_cast<uint32_t>(type_number),
                                type_number == 0 ? kModulo : kTipo);
    } catch (const CORBA::Exception&) {
        made = nullptr;  // no ORB in this process
    }
    if (made == nullptr || CORBA::is_nil(static_cast<CORBA::Object_ptr>(made)))
        made = &markers_[type_number == 0 ? 300 : 200 + type_number];
    std::lock_guard<std::mutex> guard(registrations_mutex_);
    // Should another thread have made it meanwhile, the first one stays.
    auto [kept, inserted] = registrations_.emplace(type_number, made);
    // A marker address is not a CORBA object, so only a reference made by kernel_reference is
    // released when another thread's entry won.
    if (!inserted && made != &markers_[type_number == 0 ? 300 : 200 + type_number])
        CORBA::release(static_cast<CORBA::Object_ptr>(made));
    return kept->second;
}
void* Runtime::type_registration(int type_number) { return registration(type_number); }
void* Runtime::module_registration() { return registration(0); }
void* Runtime::marshaller(const std::string& module, int n) {
    // For example, ("KovNetSC", 3) answers &markers_[1203]; any other module name answers null.
    const std::string order[] = {"KovKrnSC", "KovSysSC", "KovNetSC", "KovSecSC"};
    for (int i = 0; i < 4; ++i)
        if (order[i] == module) return &markers_[1000 + 100 * i + n];
    return nullptr;
}

void* Runtime::global_context() {
    return static_cast<char*>(module("KovOms", 1).data.address()) + offsets::OmsContexteGlobal;
}

void Runtime::raise_error(void* ctx) {
    jmp_buf target;
    // take_innermost_frame has already reported the fault when it fails. It copies the frame into
    // the local `target` and removes it from the context's stack before the jump.
    if (!contexts.take_innermost_frame(ctx, target)) std::abort();
    if (log.wanted()) log.note("runtime error");
    std::longjmp(target, 1);
}

void Runtime::reached(const char* call, void* ctx) {
    hooks.run(call);
    // The hook runs first, so a test's action sees the call even when that call then raises an
    // error.
    if (errors.due(call)) raise_error(ctx ? ctx : current_context());
}

void Runtime::set_tracing(bool on) {
    module("KovCrb", 2).data.at<uint16_t>(offsets::CrbTraceActive) = on ? 1 : 0;
}

typkovvtmdescripteurmodule* Runtime::load(KovVtmDemarrerModuleFn entry, uint32_t module_number) {
    // A null descriptor returns at once, with no segment allocated.
    descriptor = entry(module_number, &machine_interface, vtm_table.address(), vtm_data.address());
    if (!descriptor) return nullptr;
    // Allocate every data segment the descriptor declares and fill its variable.
    auto allocate = [this](const typkovvtmsegmentsdonnees& pair) {
        for (const typkovvtmsegment& segment : pair.Segments) {
            // Each buffer is zero-filled and owned by segments_ for the runtime's life. Because
            // the vectors are held through unique_ptr, growing segments_ never moves a block whose
            // address was written.
            if (segment.Taille == 0 || segment.AdresseVariable == nullptr) continue;
            segments_.push_back(std::make_unique<std::vector<unsigned char>>(segment.Taille, 0));
            *segment.AdresseVariable = segments_.back()->data();
        }
    };
    allocate(descriptor->SegmentsModule);
    for (const typkovvtmsegmentsdonnees& unit : descriptor->SegmentsUnites) allocate(unit);
    return descriptor;
}

void Runtime::bind_all_data() {
    // Kind-8 blocks are delivered under their "SC" name, for example "KovKrnSC".
    for (auto& m : modules) descriptor->LierDonnees(m->data_name().c_str(), m->data.address());
}

void Runtime::set_start_word(uint32_t word) {
    // The word fills the first 4 bytes of the module's first data segment, so load must already
    // have allocated it.
    void* block = *descriptor->SegmentsModule.Segments[0].AdresseVariable;
    std::memcpy(block, &word, sizeof word);
}

uint16_t Runtime::start() { return descriptor->Demarrer(); }
void Runtime::stop() { descriptor->Terminer(); }

void Runtime::set_phase(int32_t phase) { vtm_data.at<int32_t>(offsets::VtmPhase) = phase; }
void Runtime::set_mode(int32_t mode) { vtm_data.at<int32_t>(offsets::VtmMode) = mode; }

Runtime& runtime() {
    // The first call builds the runtime once, whichever thread makes it, because local static
    // initialisation is thread-safe.
    static Runtime* instance = new Runtime();  // never destroyed: servants may outlive tests
    return *instance;
}

}  // namespace standin
