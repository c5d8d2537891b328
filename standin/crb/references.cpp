/*
 * Maps CORBA object references to runtime objects, identifying each reference by its object id in
 * the root adapter of the process's ORB. ReferenceTable keeps two maps under one mutex: reference
 * key to object, and object to one owned reference with its key, so conversions run both ways.
 * bind and unbind compute keys before locking and release displaced references after unlocking.
 * KeySet is a mutex-guarded string set used for servant bookkeeping, and handed_back reissues
 * results under fresh interface ids while plain_object_results is set.
 */
#include "standin/crb/references.h"

#include <atomic>

#include "standin/biz/object_store.h"

namespace standin {

PortableServer::POA_ptr root_adapter() {
    // A function-local static is initialised once, even under concurrent first calls; ORB_init
    // hands back the process's ORB when one already exists.
    static PortableServer::POA_ptr adapter = [] {
        // The process's ORB; should none exist yet, one on the loopback address.
        int argc = 3;
        char arg0[] = "standin", arg1[] = "-ORBendPoint", arg2[] = "giop:tcp:127.0.0.1:";
        char* argv[] = {arg0, arg1, arg2, nullptr};
        CORBA::ORB_var orb = CORBA::ORB_init(argc, argv);
        CORBA::Object_var root = orb->resolve_initial_references("RootPOA");
        return PortableServer::POA::_narrow(root);
    }();
    return adapter;
}

std::string reference_key(CORBA::Object_ptr reference) {
    if (reference == nullptr || CORBA::is_nil(reference)) return "";
    try {
        // reference_to_id throws for a reference the root adapter did not make, and the catch
        // turns that into ""; the id's bytes are copied by length because they need not end in a
        // zero.
        PortableServer::ObjectId_var id = root_adapter()->reference_to_id(reference);
        return std::string(reinterpret_cast<const char*>(id->get_buffer()), id->length());
    } catch (...) {
        return "";
    }
}

// ---------------------------------------------------------------- keys

std::string address_key(const void* address) {
    std::ostringstream out;
    out << address;
    return out.str();
}

CORBA::Object_ptr handed_back(CORBA::Object_ptr owned) {
    if (!references().plain_object_results || owned == nullptr || CORBA::is_nil(owned)) return owned;
    // Each reference handed back is a new one of an interface the module does
    // not know, as a foreign object's would be: the ORB shares no reference
    // between two of them, so one that is never released stays on the heap.
    static std::atomic<unsigned> serial{0};
    // The atomic counter gives concurrent calls distinct ids, the first being
    // IDL:StandInForeign0:1.0.
    const std::string interface_id = "IDL:StandInForeign" + std::to_string(serial++) + ":1.0";
    try {
        PortableServer::ObjectId_var id = root_adapter()->reference_to_id(owned);
        // The new reference keeps the object id, so reference_key and every table lookup treat it
        // as the original; on failure the original comes back unreleased.
        CORBA::Object_ptr plain =
            root_adapter()->create_reference_with_id(id.in(), interface_id.c_str());
        CORBA::release(owned);
        return plain;
    } catch (const CORBA::Exception&) {
        return owned;
    }
}

void KeySet::insert(const std::string& key) {
    std::lock_guard<std::mutex> guard(mutex_);
    keys_.insert(key);
}

void KeySet::erase(const std::string& key) {
    std::lock_guard<std::mutex> guard(mutex_);
    keys_.erase(key);
}

size_t KeySet::count(const std::string& key) const {
    std::lock_guard<std::mutex> guard(mutex_);
    return keys_.count(key);
}

size_t KeySet::size() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return keys_.size();
}

// ---------------------------------------------------------------- bindings

void ReferenceTable::bind(CORBA::Object_ptr reference, uint32_t object) {
    std::string key = reference_key(reference);  // asks the adapter: outside the lock
    if (key.empty()) return;
    CORBA::Object_ptr replaced = CORBA::Object::_nil();
    {
        std::lock_guard<std::mutex> guard(mutex_);
        // Rebinding swaps the kept reference for that object, but the key of an earlier reference
        // bound to it stays in objects_ and still resolves.
        objects_[key] = object;
        Kept& kept = references_[object];
        if (kept.reference) replaced = kept.reference;
        kept.reference = CORBA::Object::_duplicate(reference);
        kept.key = std::move(key);
    }
    // Released after unlocking; releasing the nil left when nothing was replaced does nothing.
    CORBA::release(replaced);
}

void ReferenceTable::unbind(CORBA::Object_ptr reference) {
    const std::string key = reference_key(reference);
    if (key.empty()) return;
    CORBA::Object_ptr released = CORBA::Object::_nil();
    {
        std::lock_guard<std::mutex> guard(mutex_);
        auto bound = objects_.find(key);
        if (bound == objects_.end()) return;
        auto kept = references_.find(bound->second);
        // Example: bind(r1, 3), bind(r2, 3), unbind(r1) drops r1's key but leaves r2 kept for
        // object 3, since only a kept reference with the same key is removed.
        if (kept != references_.end() && kept->second.key == key) {
            released = kept->second.reference;
            references_.erase(kept);
        }
        objects_.erase(bound);
    }
    CORBA::release(released);
}

uint32_t ReferenceTable::object_of(CORBA::Object_ptr reference) const {
    if (reference == nullptr || CORBA::is_nil(reference)) return ObjectStore::kNil;
    const std::string key = reference_key(reference);
    std::lock_guard<std::mutex> guard(mutex_);
    auto found = objects_.find(key);
    // bind never stores an empty key, so a reference the adapter does not know finds nothing and
    // reads kNotAValue.
    return found == objects_.end() ? ObjectStore::kNotAValue : found->second;
}

CORBA::Object_ptr ReferenceTable::duplicate_bound_reference(uint32_t object) const {
    std::lock_guard<std::mutex> guard(mutex_);
    auto found = references_.find(object);
    return found == references_.end() ? nullptr : CORBA::Object::_duplicate(found->second.reference);
}

std::string ReferenceTable::describe(CORBA::Object_ptr reference) const {
    const uint32_t object = object_of(reference);
    if (object == ObjectStore::kNil) return "nil";
    return "ref" + ObjectStore::describe_number(object);
}

size_t ReferenceTable::bound_count() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return references_.size();
}

ReferenceTable& references() {
    static ReferenceTable* table = new ReferenceTable();  // outlives the servants
    return *table;
}

}  // namespace standin
