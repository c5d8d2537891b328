// The stand-in runtime: plays the virtual machine and the runtime modules for
// the tests, the demo and the benchmarks. Tables and data blocks are laid at
// the offsets of the stand-in's own list (standin/offsets.h); the calls the
// module makes are recorded in `log` when a test asks for it; results and
// runtime errors can be scripted by call name; any table or machine interface
// can be withheld.
//
// Like a real runtime it serves any thread at once: task contexts and their
// error frames are per thread, and the object store, class tables, scripted
// results and registrations are guarded inside the stand-in. A runtime error
// leaves by longjmp from a point where no object with a destructor is alive.
#ifndef KOV_STANDIN_RUNTIME_H
#define KOV_STANDIN_RUNTIME_H

#include <csetjmp>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "runtime/machine_interface.h"
#include "runtime/module_records.h"
#include "standin/biz/object_store.h"
#include "standin/core/call_log.h"
#include "standin/core/runtime_table.h"
#include "standin/core/script.h"
#include "standin/oms/task_contexts.h"

namespace standin {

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

// Servant factories by type number, as class registration hands them over.
class FactoryTable {
public:
    void set(int type_number, void* factory);
    void* find(int type_number) const;  // null when the class has none
    void* at(int type_number) const;    // throws std::out_of_range when it has none

private:
    mutable std::mutex mutex_;
    std::map<int, void*> factories_;
};

class Runtime {
public:
    Runtime();

    CallLog log;
    Script script;
    RuntimeErrors errors;
    CallHooks hooks;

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
    // The class table whose word stands at `offset` of the business module's
    // table; a layout naming no such table is a fault of the stand-in: abort.
    RuntimeTable& class_table_at(uint32_t offset);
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

    // Withholding (set before start).
    std::set<std::pair<std::string, uint32_t>> withheld_tables;
    std::set<std::string> withheld_machine_interfaces;  // "KovSys", "KovMat", "KovCrb"

    // Task contexts and error frames, per thread.
    TaskContexts contexts{log};
    void* global_context();
    void* current_context() { return contexts.current(); }  // 0 when the calling thread has none
    void* create_context() { return contexts.create(); }
    void set_current_context(void* ctx) { contexts.set_current(ctx); }
    struct __jmp_buf_tag* push_frame(void* ctx) { return contexts.push_frame(ctx); }
    void pop_frame(void* ctx) { contexts.pop_frame(ctx); }
    size_t frame_depth(void* ctx) const { return contexts.frame_depth(ctx); }
    // Leaves through the innermost error frame of ctx, as a runtime error
    // does. Only the calling thread's own frames can be left through.
    [[noreturn]] void raise_error(void* ctx);

    // A runtime error on demand: the call named `call` (a call log name such
    // as "KovCrbServantCree" or "KovBizClasse108+140") raises one once it is
    // recorded, after letting `skip` earlier calls of that name pass.
    void raise_at(const std::string& call, int skip = 0) { errors.once(call, skip); }
    // Every call of that name raises one.
    void raise_always(const std::string& call) { errors.always(call); }
    // A scalar getter raises one whenever it would answer `answer`.
    void raise_when_answering(const std::string& call, uint32_t answer) {
        errors.when_answering(call, answer);
    }
    // A test's action when a call reaches the stand-in, before a runtime
    // error asked for it is raised.
    void on_call(const std::string& call, std::function<void()> action) {
        hooks.set(call, std::move(action));
    }
    // Called by a stand-in function after it recorded itself: runs the call's
    // hook, then raises a runtime error when one is due. ctx null means the
    // calling thread's context. `call` must outlive nothing: the caller holds
    // no object with a destructor.
    void reached(const char* call, void* ctx = nullptr);

    // The runtime's objects behind the class tables and kernel values.
    ObjectStore objects;

    // Servant factories by type number, as class registration hands them over.
    FactoryTable factories;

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

    // Quiet mode, for the benchmarks (standin/quiet/quiet_mode.cpp): the
    // calls of servant calls, factories, start and stop answer at once, with
    // no call log, no store, no scripts. Set before start; never undone.
    void make_quiet();

    // Phase and mode of the virtual machine.
    void set_phase(int32_t phase);
    void set_mode(int32_t mode);

private:
    std::vector<std::unique_ptr<std::vector<unsigned char>>> segments_;
    unsigned char markers_[4096] = {};
    mutable std::mutex registrations_mutex_;
    std::map<int, void*> registrations_;  // type number (0: the module) -> registration
    void* registration(int type_number);
};

// The one stand-in runtime of the process.
Runtime& runtime();

}  // namespace standin

#endif
