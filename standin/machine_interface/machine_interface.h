// The stand-in runtime's machine-interface record, as the virtual machine hands
// it to a module's start entry: string comparison (+0), bounded formatting
// (+48), memory (+116, class 2) and, in the otherwise unused word +120, the
// byte count of a block from +116. Every other word holds a trap that names
// its offset and aborts. The words are filled from the stand-in's own offsets,
// not from the product's header, so that a wrong offset shows as a wrong call.
#ifndef KOV_STANDIN_MACHINE_INTERFACE_H
#define KOV_STANDIN_MACHINE_INTERFACE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/machine_interface.h"

namespace kov::standin {

// One call of the formatting service, as the service saw it.
struct FormatCall {
    uint32_t size;
    std::string format;
    uint32_t arguments[6];
    std::string text;  // what it wrote
};

// One call of the memory service.
struct Allocation {
    uint32_t memory_class;
    uint32_t byte_count;
    void* block;  // null when refused
};

// Word offsets of the services, in bytes.
namespace offsets {
constexpr uint32_t kComparerChaines = 0;
constexpr uint32_t kFormater = 48;
constexpr uint32_t kAllouerMemoire = 116;
constexpr uint32_t kTailleMemoire = 120;
}  // namespace offsets

// The one stand-in record of the process, with its call log.
class MachineInterface {
public:
    // Fills the record again (all services present, traps elsewhere), frees
    // the blocks handed out and clears the log and the scripted failures.
    static void reset();

    // The record to hand to a module.
    static typkovvtmmachineinterface_1_1_0* record();

    // Takes a service out of the record (its word becomes 0).
    static void remove_service(uint32_t offset);

    // From now on the memory service refuses every request (null).
    static void refuse_allocations(bool refuse);

    // From now on the formatting service writes at most `characters`
    // characters, whatever size it is given: a runtime with a smaller limit.
    static void cut_formatting_at(uint32_t characters);

    // Blocks the memory service handed out that `reset` has not freed yet.
    static size_t blocks_not_freed();

    static const std::vector<FormatCall>& format_calls();
    static const std::vector<Allocation>& allocations();
};

}  // namespace kov::standin

#endif
