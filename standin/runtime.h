// The stand-in runtime: plays the virtual machine and the runtime modules for
// the tests, the demo and the benchmarks. Tables and data blocks are laid at
// the offsets of the stand-in's own list (standin/offsets.h); every call the
// module makes is recorded in `log`; results can be scripted by call name;
// any table or machine interface can be withheld.
#ifndef KOV_STANDIN_RUNTIME_H
#define KOV_STANDIN_RUNTIME_H

#include <csetjmp>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "runtime/machine_interface.h"
#include "runtime/module_records.h"
#include "standin/biz/object_store.h"
#include "standin/core/call_log.h"
#include "standin/core/runtime_table.h"

namespace standin {

// Results by call name: queued values first, then the default.
class Script {
public:
    void queue(const std::string& call, uint32_t result) { queued_[call].push_back(result); }
    void set_default(const std::string& call, uint32_t result) { defaults_[call] = result; }
    uint32_t result(const std::string& call, uint32_t fallback);
    void clear() {
        queued_.clear();
        defaults_.clear();
    }

private:
    std::map<std::string, std::deque<uint32_t>> queued_;
    std::map<std::string, uint32_t> defaults_;
};

// One runtime module as the stand-in plays it: its table and data block.
struct ModuleStandIn {
    ModuleStandIn(const std::string& name, uint32_t kind, uint32_t data_size)
        : name(name), kind(kind), table(name + (kind == 8 ? "SC" : "")), data(data_size) {}
    std::string name;  // module name as looked up ("KovKrn")
    uint32_t kind;     // 1, 2 or 8
    RuntimeTable table;
    DataBlock data;
    // The name under which bind-data delivers the data block ("KovKrnSC").
    std::string data_name() const { return kind == 8 ? name + "SC" : name; }
};

class Runtime {
public:
    Runtime();

    CallLog log;
    Script script;

    // The virtual machine's own table, data block and machine interface.
    RuntimeTable vtm_table{"KovVtm"};
    DataBlock vtm_data{4096};
    typkovvtmmachineinterface_1_1_0 machine_interface{};

    // Every module start binds, in a fixed order.
    std::vector<std::unique_ptr<ModuleStandIn>> modules;
    ModuleStandIn& module(const std::string& name, uint32_t kind);

    // The machine interfaces the system, mathematics and CORBA bridge modules
    // hand out (the system one has a code-transmission service at +36).
    RuntimeTable sys_machine_interface{"KovSys machine interface"};
    RuntimeTable mat_machine_interface{"KovMat machine interface"};
    RuntimeTable crb_machine_interface{"KovCrb machine interface"};

    // The business module's class tables and class handles, by type number.
    std::vector<std::unique_ptr<RuntimeTable>> class_tables;  // index N - 1
    void* class_handle(int type_number);
    int type_number_of_class(const void* handle) const;

    // What the stand-in's getters hand out, distinct per getter.
    void* kernel_type(int n);                           // KovKrnSCKovType<n>_get
    void* marshaller(const std::string& module, int n);  // <module>MarshallerKovType<n>_get
    // Registrations, as the kernel's CORBA server module writes them: an
    // IKovKrnTipo reference per class and an IKovKrnModulo reference for the
    // module when an ORB runs in the process (clients receive them), distinct
    // marker addresses otherwise. The same one each time.
    void* type_registration(int type_number);
    void* module_registration();

    // Withholding.
    std::set<std::pair<std::string, uint32_t>> withheld_tables;
    std::set<std::string> withheld_machine_interfaces;  // "KovSys", "KovMat", "KovCrb"

    // Task contexts and error frames.
    void* global_context();
    void* current_context();  // 0 when the calling thread has none
    void* create_context();
    void set_current_context(void* ctx);
    struct __jmp_buf_tag* push_frame(void* ctx);
    void pop_frame(void* ctx);
    size_t frame_depth(void* ctx) const;
    // Leaves through the innermost error frame of ctx, as a runtime error does.
    [[noreturn]] void raise_error(void* ctx);

    // A runtime error on demand: the call named `call` (a call log name such
    // as "KovCrbServantCree" or "KovBizClasse108+140") raises one once it is
    // recorded, after letting `skip` earlier calls of that name pass.
    void raise_at(const std::string& call, int skip = 0) { raise_at_[call] = skip; }
    // Called by a stand-in function after it recorded itself; ctx null means
    // the calling thread's context.
    void raise_if_asked(const std::string& call, void* ctx = nullptr);

    // The runtime's objects behind the class tables and kernel values.
    ObjectStore objects;

    // Servant factories by type number, as class registration hands them over.
    std::map<int, void*> factories;

    // The kernel type or business class a type handle stands for (0: neither).
    int kernel_type_number(const void* handle) const;
    int registered_type_number(const void* handle) const;

    // The CORBA bridge's trace flag.
    void set_tracing(bool on);

    // The module under test, loaded the way the virtual machine loads one.
    typkovvtmdescripteurmodule* descriptor = nullptr;
    typkovvtmdescripteurmodule* load(KovVtmDemarrerModuleFn entry, uint32_t module_number);
    void bind_all_data();
    void set_start_word(uint32_t word);
    uint16_t start();
    void stop();

    // Phase and mode of the virtual machine.
    void set_phase(int32_t phase);
    void set_mode(int32_t mode);

private:
    std::vector<std::unique_ptr<std::vector<unsigned char>>> segments_;
    std::deque<std::unique_ptr<int>> contexts_;
    struct Frame {
        jmp_buf buffer;
    };
    std::map<void*, std::vector<std::unique_ptr<Frame>>> frames_;
    std::map<std::string, int> raise_at_;
    unsigned char markers_[4096] = {};
    std::map<int, void*> registrations_;  // type number (0: the module) -> registration
    void* registration(int type_number);
};

// The one stand-in runtime of the process.
Runtime& runtime();

}  // namespace standin

#endif
