// The runtime's objects as the stand-in keeps them: business objects behind
// the class tables and kernel values (texts, dates, truth values...) behind
// the kernel's interfaces. A runtime value designates one of them by number,
// so that what a servant writes through a class table reads back.
//
// Any thread may create and use objects. An object stays where it is once made
// (find's pointer stays valid); what it holds is read and written under
// contents(), which no runtime error ever leaves locked.
#ifndef KOV_STANDIN_BIZ_OBJECT_STORE_H
#define KOV_STANDIN_BIZ_OBJECT_STORE_H

#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <utility>

#include "runtime/runtime_interface.h"

namespace standin {

// What a class-table pair stores: an object number, or up to 8 bytes of scalar.
struct StoredValue {
    uint32_t object = 0;
    unsigned char bytes[8] = {};
};

struct RuntimeObject {
    enum class Kind { Business, Kernel };
    Kind kind = Kind::Business;
    int type = 0;             // business type number, or kernel type number
    std::string description;  // a kernel value's text, fixed when it is made
    // Attribute pairs by (class-table word offset, setter slot).
    std::map<std::pair<uint32_t, uint32_t>, StoredValue> attributes;
    // The object's data as the kernel's field access sees it (the variant
    // discriminant at 33, the amount's fields at 0 and 8).
    unsigned char data[64] = {};
    // Characteristics written through the kernel's server module, by name.
    std::map<std::string, uint32_t> characteristics;
};

class ObjectStore {
public:
    static constexpr uint32_t kNil = 0;
    static constexpr uint32_t kNotAValue = 0xFFFFFFFFu;

    uint32_t create_business(int type_number);
    uint32_t create_kernel(int kernel_type, const std::string& description);
    // The kernel's two truth values, made once each.
    uint32_t truth(bool value);
    RuntimeObject* find(uint32_t number);
    size_t size() const;

    // Held while an object's attributes, data or characteristics are read or
    // written.
    std::mutex& contents() { return contents_; }

    // Runtime values: what the stand-in writes into the module's 32 bytes.
    static void designate(KovVmValeur* value, uint32_t number);
    static uint32_t designated(const KovVmValeur* value);  // kNotAValue if not one of ours
    // "#3", "nil" or "?" for the call log.
    static std::string describe(const KovVmValeur* value);
    static std::string describe_number(uint32_t number);

    void clear();

private:
    uint32_t add(RuntimeObject object);

    std::mutex contents_;
    mutable std::mutex index_;  // guards objects_ and truth_; taken after contents_, never before
    std::deque<RuntimeObject> objects_;  // number n at index n - 1
    uint32_t truth_[2] = {kNil, kNil};
};

// A runtime value in the call log, described only when a line is written.
struct ValueArg {
    const KovVmValeur* value;
};
inline void format_arg(std::ostringstream& out, ValueArg argument) {
    out << ObjectStore::describe(argument.value);
}

}  // namespace standin

#endif
