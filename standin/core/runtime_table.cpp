#include "standin/core/runtime_table.h"

#include <array>
#include <cstring>
#include <mutex>
#include <utility>

namespace standin {

std::vector<std::string>& trapped_slots() {
    static std::vector<std::string> slots;
    return slots;
}

namespace {

// Traps may fire on any thread.
void note_trap(uint32_t offset) {
    static std::mutex mutex;
    std::lock_guard<std::mutex> guard(mutex);
    trapped_slots().push_back("trap +" + std::to_string(offset));
}

// One trap per word index, so that a fired trap tells which slot was called.
template <uint32_t Index>
uint32_t trap() {
    note_trap(Index * 4);
    return 0;
}

template <uint32_t... Indices>
constexpr std::array<void*, sizeof...(Indices)> make_traps(std::integer_sequence<uint32_t, Indices...>) {
    return {reinterpret_cast<void*>(&trap<Indices>)...};
}

const std::array<void*, kTableWords>& traps() {
    static const std::array<void*, kTableWords> all =
        make_traps(std::make_integer_sequence<uint32_t, kTableWords>{});
    return all;
}

}  // namespace

RuntimeTable::RuntimeTable(std::string name)
    : name_(std::move(name)), words_(traps().begin(), traps().end()) {}

void RuntimeTable::set_word(uint32_t offset, void* word) { words_.at(offset / 4) = word; }

void* RuntimeTable::word(uint32_t offset) const { return words_.at(offset / 4); }

}  // namespace standin
