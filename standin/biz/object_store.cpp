/*
 * Keeps the runtime's objects in a deque numbered from 1, so number n sits at index n - 1 and 0
 * stays nil. Because push_back on a deque never moves existing elements, a pointer from find stays
 * valid while later objects are added. index_ guards the deque and the cached truth numbers.
 * designate and designated write and read a runtime value carrying the mark and such a number.
 */
#include "standin/biz/object_store.h"

#include "standin/krnsc/kernel_values.h"

namespace standin {
namespace {
// Marks a runtime value that the stand-in wrote, in its first word.
constexpr uint32_t kValueMark = 0x564F4B23u;  // "#KOV"
}  // namespace

uint32_t ObjectStore::add(RuntimeObject object) {
    std::lock_guard<std::mutex> guard(index_);
    objects_.push_back(std::move(object));
    // The number is the new size, so the first object is 1 and no object is ever numbered kNil.
    return static_cast<uint32_t>(objects_.size());
}

uint32_t ObjectStore::create_business(int type_number) {
    RuntimeObject object;
    object.kind = RuntimeObject::Kind::Business;
    object.type = type_number;
    return add(std::move(object));
}

uint32_t ObjectStore::create_kernel(int kernel_type, const std::string& description) {
    RuntimeObject object;
    object.kind = RuntimeObject::Kind::Kernel;
    object.type = kernel_type;
    object.description = description;
    return add(std::move(object));
}

uint32_t ObjectStore::truth(bool value) {
    std::lock_guard<std::mutex> guard(index_);
    uint32_t& number = truth_[value ? 1 : 0];
    // Each truth value is made on first request and reused until clear.
    if (number == kNil) {
        RuntimeObject object;
        object.kind = RuntimeObject::Kind::Kernel;
        object.type = kBoleano;
        object.description = value ? "true" : "false";
        // Pushes directly rather than through add, because add locks index_, which is already held
        // here, and std::mutex is not recursive.
        objects_.push_back(std::move(object));
        number = static_cast<uint32_t>(objects_.size());
    }
    return number;
}

RuntimeObject* ObjectStore::find(uint32_t number) {
    std::lock_guard<std::mutex> guard(index_);
    // 0 and any number past the last object, kNotAValue included, give null.
    if (number == kNil || number > objects_.size()) return nullptr;
    return &objects_[number - 1];
}

size_t ObjectStore::size() const {
    std::lock_guard<std::mutex> guard(index_);
    return objects_.size();
}

void ObjectStore::clear() {
    std::lock_guard<std::mutex> guard(index_);
    objects_.clear();
    // The truth numbers are reset too; otherwise they would still name objects that were just
    // removed.
    truth_[0] = truth_[1] = kNil;
}

void ObjectStore::designate(KovVmValeur* value, uint32_t number) {
    // All 32 bytes are zeroed first, then the mark and the number go in the first two words.
    std::memset(value, 0, sizeof *value);
    value->mots[0] = kValueMark;
    value->mots[1] = number;
}

uint32_t ObjectStore::designated(const KovVmValeur* value) {
    // A null or unmarked value gives kNotAValue, which describe_number shows as "?".
    if (value == nullptr || value->mots[0] != kValueMark) return kNotAValue;
    return value->mots[1];
}

std::string ObjectStore::describe_number(uint32_t number) {
    if (number == kNil) return "nil";
    if (number == kNotAValue) return "?";
    return "#" + std::to_string(number);
}

std::string ObjectStore::describe(const KovVmValeur* value) {
    return describe_number(designated(value));
}

}  // namespace standin
