/*
 * Each function fetches the machine interface record at call time and forwards to one of its
 * services. A null record or service makes it return null or false without calling anything.
 */
#include "javabridge/conversions/runtime_services.h"

#include <cstring>

#include "javabridge/kovjavnat.h"

namespace kovjavnat::conversions {
namespace {

// The memory class of what the bridge hands the runtime.
constexpr uint32_t kMemoryClass = 2;

}  // namespace

void* allocate_runtime_block(uint64_t byte_count) {
    const typkovvtmmachineinterface_1_1_0* machine_interface = KovJavNatMachineInterfaceKovVtm;
    if (machine_interface == nullptr || machine_interface->KovVtmAllouerMemoire == nullptr) return nullptr;
    // The allocator takes a 32-bit count, so larger counts are refused rather than cut down: 2^32
    // bytes would otherwise wrap to 0.
    if (byte_count > UINT32_MAX) return nullptr;
    return machine_interface->KovVtmAllouerMemoire(kMemoryClass, static_cast<uint32_t>(byte_count));
}

bool runtime_block_size(const void* block, uint32_t& byte_count) {
    const typkovvtmmachineinterface_1_1_0* machine_interface = KovJavNatMachineInterfaceKovVtm;
    // On false, byte_count is left as the caller had it.
    if (machine_interface == nullptr || machine_interface->KovVtmTailleMemoire == nullptr) return false;
    byte_count = machine_interface->KovVtmTailleMemoire(block);
    return true;
}

bool format_decimal(int32_t value, char (&text)[kDecimalTextSize]) {
    const typkovvtmmachineinterface_1_1_0* machine_interface = KovJavNatMachineInterfaceKovVtm;
    if (machine_interface == nullptr || machine_interface->KovVtmFormater == nullptr) return false;
    // Bytes the formatter leaves unwritten stay NUL.
    std::memset(text, 0, sizeof text);
    // The integer is the first of the six argument words, the others 0.
    machine_interface->KovVtmFormater(text, kDecimalTextSize, "%ld", static_cast<uint32_t>(value), 0, 0, 0, 0, 0);
    // Keeps the text terminated even when the formatter fills all 256 bytes.
    text[kDecimalTextSize - 1] = '\0';
    return true;
}

}  // namespace kovjavnat::conversions
