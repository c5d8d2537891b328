#include "standin/runtime.h"

#include <cstring>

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

uint32_t Script::result(const std::string& call, uint32_t fallback) {
    auto queued = queued_.find(call);
    if (queued != queued_.end() && !queued->second.empty()) {
        uint32_t value = queued->second.front();
        queued->second.pop_front();
        return value;
    }
    auto configured = defaults_.find(call);
    return configured != defaults_.end() ? configured->second : fallback;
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
    for (int n = 1; n <= 45; ++n)
        class_tables.push_back(std::make_unique<RuntimeTable>("class " + std::to_string(n)));

    install_virtual_machine(*this);
    install_kernel(*this);
    install_object_manager(*this);
    install_corba_bridge(*this);
    install_business_module(*this);
    install_kernel_server_module(*this);
    install_system_modules(*this);
    name_context(global_context(), "global");
}

ModuleStandIn& Runtime::module(const std::string& name, uint32_t kind) {
    for (auto& m : modules)
        if (m->name == name && m->kind == kind) return *m;
    throw std::out_of_range("no stand-in module " + name);
}

// Distinct addresses inside one marker block stand for handles and marshallers.
void* Runtime::class_handle(int type_number) { return &markers_[type_number]; }
int Runtime::type_number_of_class(const void* handle) const {
    auto byte = static_cast<const unsigned char*>(handle);
    if (byte < &markers_[1] || byte > &markers_[45]) return 0;
    return static_cast<int>(byte - markers_);
}
void* Runtime::kernel_type(int n) { return &markers_[100 + n]; }
int Runtime::kernel_type_number(const void* handle) const {
    auto byte = static_cast<const unsigned char*>(handle);
    if (byte < &markers_[101] || byte > &markers_[124]) return 0;
    return static_cast<int>(byte - markers_) - 100;
}
int Runtime::registered_type_number(const void* handle) const {
    if (handle == nullptr) return 0;
    for (const auto& [number, registration] : registrations_)
        if (registration == handle) return number;
    return 0;
}
void* Runtime::registration(int type_number) {
    void*& kept = registrations_[type_number];
    if (kept == nullptr) {
        // Registrations are kernel objects outside the object store, so that
        // they leave the store's numbering to the business objects.
        constexpr uint32_t kRegistrationObjects = 0x40000000u;
        try {
            kept = kernel_reference(kRegistrationObjects + static_cast<uint32_t>(type_number),
                                    type_number == 0 ? kModulo : kTipo);
        } catch (const CORBA::Exception&) {
            kept = nullptr;  // no ORB in this process
        }
        if (kept == nullptr || CORBA::is_nil(static_cast<CORBA::Object_ptr>(kept)))
            kept = &markers_[type_number == 0 ? 300 : 200 + type_number];
    }
    return kept;
}
void* Runtime::type_registration(int type_number) { return registration(type_number); }
void* Runtime::module_registration() { return registration(0); }
void* Runtime::marshaller(const std::string& module, int n) {
    const std::string order[] = {"KovKrnSC", "KovSysSC", "KovNetSC", "KovSecSC"};
    for (int i = 0; i < 4; ++i)
        if (order[i] == module) return &markers_[1000 + 100 * i + n];
    return nullptr;
}

void* Runtime::global_context() {
    return static_cast<char*>(module("KovOms", 1).data.address()) + offsets::OmsContexteGlobal;
}

namespace {
thread_local void* thread_context = nullptr;
}

void* Runtime::current_context() { return thread_context; }
void Runtime::set_current_context(void* ctx) { thread_context = ctx; }
void* Runtime::create_context() {
    contexts_.push_back(std::make_unique<int>(static_cast<int>(contexts_.size())));
    thread_context = contexts_.back().get();
    name_context(thread_context, "ctx" + std::to_string(contexts_.size()));
    return thread_context;
}

struct __jmp_buf_tag* Runtime::push_frame(void* ctx) {
    frames_[ctx].push_back(std::make_unique<Frame>());
    return frames_[ctx].back()->buffer;
}
void Runtime::pop_frame(void* ctx) {
    auto& stack = frames_[ctx];
    if (stack.empty()) {
        log.note("ERROR: frame closed that was never opened");
        return;
    }
    stack.pop_back();
}
size_t Runtime::frame_depth(void* ctx) const {
    auto found = frames_.find(ctx);
    return found == frames_.end() ? 0 : found->second.size();
}
void Runtime::raise_error(void* ctx) {
    auto& stack = frames_[ctx];
    if (stack.empty()) {
        log.note("ERROR: runtime error with no error frame open");
        std::abort();
    }
    jmp_buf buffer;
    std::memcpy(buffer, stack.back()->buffer, sizeof buffer);
    stack.pop_back();
    log.note("runtime error");
    std::longjmp(buffer, 1);
}

void Runtime::raise_if_asked(const std::string& call, void* ctx) {
    auto asked = raise_at_.find(call);
    if (asked == raise_at_.end()) return;
    if (asked->second > 0) {
        --asked->second;
        return;
    }
    raise_at_.erase(asked);
    raise_error(ctx ? ctx : current_context());
}

void Runtime::set_tracing(bool on) {
    module("KovCrb", 2).data.at<uint16_t>(offsets::CrbTraceActive) = on ? 1 : 0;
}

typkovvtmdescripteurmodule* Runtime::load(KovVtmDemarrerModuleFn entry, uint32_t module_number) {
    descriptor = entry(module_number, &machine_interface, vtm_table.address(), vtm_data.address());
    if (!descriptor) return nullptr;
    // Allocate every data segment the descriptor declares and fill its variable.
    auto allocate = [this](const typkovvtmsegmentsdonnees& pair) {
        for (const typkovvtmsegment& segment : pair.Segments) {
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
    for (auto& m : modules) descriptor->LierDonnees(m->data_name().c_str(), m->data.address());
}

void Runtime::set_start_word(uint32_t word) {
    void* block = *descriptor->SegmentsModule.Segments[0].AdresseVariable;
    std::memcpy(block, &word, sizeof word);
}

uint16_t Runtime::start() { return descriptor->Demarrer(); }
void Runtime::stop() { descriptor->Terminer(); }

void Runtime::set_phase(int32_t phase) { vtm_data.at<int32_t>(offsets::VtmPhase) = phase; }
void Runtime::set_mode(int32_t mode) { vtm_data.at<int32_t>(offsets::VtmMode) = mode; }

Runtime& runtime() {
    static Runtime* instance = new Runtime();  // never destroyed: servants may outlive tests
    return *instance;
}

}  // namespace standin
