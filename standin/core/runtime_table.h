// A stand-in runtime table: words at byte offsets, each either a stand-in
// function or a trap that records the call of a slot the module must not use.
#ifndef KOV_STANDIN_RUNTIME_TABLE_H
#define KOV_STANDIN_RUNTIME_TABLE_H

#include <cstdint>
#include <string>
#include <vector>

namespace standin {

constexpr uint32_t kTableWords = 1024;  // 4096 bytes: room for every slot used

class RuntimeTable {
public:
    explicit RuntimeTable(std::string name);
    RuntimeTable(const RuntimeTable&) = delete;
    RuntimeTable& operator=(const RuntimeTable&) = delete;

    template <class Fn>
    void set(uint32_t offset, Fn function) {
        set_word(offset, reinterpret_cast<void*>(function));
    }
    void set_word(uint32_t offset, void* word);
    void* word(uint32_t offset) const;
    void* address() { return words_.data(); }
    const std::string& name() const { return name_; }

private:
    std::string name_;
    std::vector<void*> words_;
};

// A plain data block of the runtime, zero-filled.
class DataBlock {
public:
    explicit DataBlock(uint32_t size) : bytes_(size, 0) {}
    void* address() { return bytes_.data(); }
    template <class T>
    T& at(uint32_t offset) {
        return *reinterpret_cast<T*>(bytes_.data() + offset);
    }

private:
    std::vector<unsigned char> bytes_;
};

// The traps that have fired, as "trap +offset" lines, in order (read while no
// call is running).
std::vector<std::string>& trapped_slots();

}  // namespace standin

#endif
