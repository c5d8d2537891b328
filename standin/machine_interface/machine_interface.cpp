// The stand-in machine-interface record and its services.
#include "standin/machine_interface/machine_interface.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

namespace kov::standin {
namespace {

constexpr uint32_t kWords = 47;
constexpr uint32_t kMemoryClass = 2;

uint32_t record_words[kWords];
// The services may be called from any thread: the logs, the blocks handed out
// and the scripted failures are guarded.
std::mutex state_mutex;
std::vector<FormatCall> format_log;
std::vector<Allocation> allocation_log;
// The blocks handed out and their sizes. Like a runtime's allocator, the
// stand-in owns them to the end: what `reset` has not freed goes with the
// process's teardown, so a test that leaves blocks to the runtime, as the
// bridge does, leaves no leak behind.
struct Blocks : std::map<const void*, uint32_t> {
    ~Blocks() { free_all(); }
    void free_all() {
        for (const auto& [block, size] : *this) std::free(const_cast<void*>(block));
        clear();
    }
};
Blocks block_sizes;
bool allocations_refused = false;
uint32_t formatting_limit = UINT32_MAX;  // characters

// The comparison: -1 when a sorts after b, +1 when before, 0 when
// equal; characters compared as signed bytes, a longer text sorting after.
uint32_t comparer_chaines(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        const signed char ca = static_cast<signed char>(*a);
        const signed char cb = static_cast<signed char>(*b);
        if (ca > cb) return static_cast<uint32_t>(-1);
        if (ca < cb) return 1;
    }
    if (*a != '\0') return static_cast<uint32_t>(-1);
    if (*b != '\0') return 1;
    return 0;
}

// Bounded formatting with six argument words. On i386 a word pushed for a
// variadic call is exactly what the format reads: a pointer or 32-bit integer
// per word, a double over two.
int32_t formater(char* destination, uint32_t size, const char* format, uint32_t a1, uint32_t a2, uint32_t a3,
                 uint32_t a4, uint32_t a5, uint32_t a6) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
    std::lock_guard<std::mutex> guard(state_mutex);
    const uint32_t bounded = formatting_limit < size ? formatting_limit + 1 : size;
    const int written = std::snprintf(destination, bounded, format, a1, a2, a3, a4, a5, a6);
#pragma GCC diagnostic pop
    FormatCall call{size, format, {a1, a2, a3, a4, a5, a6}, size > 0 ? std::string(destination) : std::string()};
    format_log.push_back(std::move(call));
    return written;
}

void* allouer_memoire(uint32_t memory_class, uint32_t byte_count) {
    std::lock_guard<std::mutex> guard(state_mutex);
    void* block = nullptr;
    if (memory_class == kMemoryClass && !allocations_refused) {
        block = std::malloc(byte_count > 0 ? byte_count : 1);
        if (block != nullptr) block_sizes[block] = byte_count;
    }
    allocation_log.push_back(Allocation{memory_class, byte_count, block});
    return block;
}

uint32_t taille_memoire(const void* block) {
    std::lock_guard<std::mutex> guard(state_mutex);
    const auto found = block_sizes.find(block);
    return found == block_sizes.end() ? 0 : found->second;
}

template <uint32_t Offset>
void trap() {
    std::fprintf(stderr, "stand-in machine interface: unexpected call of the service at +%u\n",
                 static_cast<unsigned>(Offset));
    std::abort();
}

template <uint32_t... Word>
void fill_traps(std::integer_sequence<uint32_t, Word...>) {
    ((record_words[Word] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&trap<4 * Word>))), ...);
}

template <typename Service>
void put(uint32_t offset, Service service) {
    record_words[offset / 4] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(service));
}

bool filled = false;

void fill() {
    fill_traps(std::make_integer_sequence<uint32_t, kWords>{});
    put(offsets::kComparerChaines, &comparer_chaines);
    put(offsets::kFormater, &formater);
    put(offsets::kAllouerMemoire, &allouer_memoire);
    put(offsets::kTailleMemoire, &taille_memoire);
    filled = true;
}

}  // namespace

static_assert(sizeof(record_words) == sizeof(typkovvtmmachineinterface_1_1_0), "47 words");

void MachineInterface::reset() {
    std::lock_guard<std::mutex> guard(state_mutex);
    block_sizes.free_all();
    format_log.clear();
    allocation_log.clear();
    allocations_refused = false;
    formatting_limit = UINT32_MAX;
    fill();
}

typkovvtmmachineinterface_1_1_0* MachineInterface::record() {
    std::lock_guard<std::mutex> guard(state_mutex);
    if (!filled) fill();
    return reinterpret_cast<typkovvtmmachineinterface_1_1_0*>(record_words);
}

void MachineInterface::remove_service(uint32_t offset) {
    std::lock_guard<std::mutex> guard(state_mutex);
    if (!filled) fill();
    record_words[offset / 4] = 0;
}

void MachineInterface::refuse_allocations(bool refuse) {
    std::lock_guard<std::mutex> guard(state_mutex);
    allocations_refused = refuse;
}

size_t MachineInterface::blocks_not_freed() {
    std::lock_guard<std::mutex> guard(state_mutex);
    return block_sizes.size();
}

void MachineInterface::cut_formatting_at(uint32_t characters) {
    std::lock_guard<std::mutex> guard(state_mutex);
    formatting_limit = characters;
}

const std::vector<FormatCall>& MachineInterface::format_calls() { return format_log; }

const std::vector<Allocation>& MachineInterface::allocations() { return allocation_log; }

}  // namespace kov::standin
