// What the stand-in CORBA bridge knows of object references: which runtime
// object each one designates (bound by KovCrbLierObjet or when the stand-in
// made the reference), and which servants registered with it. Any ORB thread
// may ask; the tables are guarded inside.
//
// The ORB is the process's own: a test or the host initialises it (listening
// on the loopback address) before any reference reaches the stand-in.
#ifndef KOV_STANDIN_CRB_REFERENCES_H
#define KOV_STANDIN_CRB_REFERENCES_H

#include <omniORB4/CORBA.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>

namespace standin {

// The root object adapter of the process's ORB (borrowed).
PortableServer::POA_ptr root_adapter();

// A reference's identity: its object id in the root adapter; "" for nil or a
// reference the root adapter does not know.
std::string reference_key(CORBA::Object_ptr reference);

// A module servant's address as a key of a KeySet.
std::string address_key(const void* address);

// An object result as the stand-in hands it back: `owned` itself, or, while
// `references().plain_object_results` is set, a new reference to the same
// object, releasing `owned`, of an interface the receiver does not know (a
// repository id of the stand-in's own, new each time), as a runtime hands
// back a foreign object's reference (`owned` when it is nil or not the root
// adapter's).
CORBA::Object_ptr handed_back(CORBA::Object_ptr owned);

// A set of reference keys that any thread may change.
class KeySet {
public:
    void insert(const std::string& key);
    void erase(const std::string& key);
    size_t count(const std::string& key) const;
    size_t size() const;
    bool empty() const { return size() == 0; }

private:
    mutable std::mutex mutex_;
    std::set<std::string> keys_;
};

class ReferenceTable {
public:
    // Binds the reference to a runtime object; keeps a reference of its own
    // for later conversions of that object.
    void bind(CORBA::Object_ptr reference, uint32_t object);
    // Forgets what the reference was bound to (its servant is gone), and the
    // reference kept for that object when it is this one.
    void unbind(CORBA::Object_ptr reference);
    // The object a reference designates: ObjectStore::kNil for nil,
    // ObjectStore::kNotAValue when unknown.
    uint32_t object_of(CORBA::Object_ptr reference) const;
    // A new reference (the caller owns it) bound to the object, null if none.
    CORBA::Object_ptr duplicate_bound_reference(uint32_t object) const;
    // "nil", "ref#3", or "ref?" for a reference bound to nothing yet.
    std::string describe(CORBA::Object_ptr reference) const;
    // References bound (for tests that look for leftovers).
    size_t bound_count() const;

    // Servants the bridge was told of by KovCrbServantCree and not yet by
    // KovCrbServantDetruit, by reference key.
    KeySet registered_servants;
    bool is_registered(CORBA::Object_ptr reference) const {
        return registered_servants.count(reference_key(reference)) != 0;
    }

    // Module servants the bridge was told of by KovCrbModuleCree and not yet
    // released by KovCrbLibererServant, by address_key.
    KeySet module_servants;

    // When set, every object result the bridge (KovCrbValeurVersObjet) or the
    // kernel's server module hands back is a reference of an unknown interface.
    std::atomic<bool> plain_object_results{false};

private:
    struct Kept {
        CORBA::Object_ptr reference = nullptr;  // owned
        std::string key;
    };
    mutable std::mutex mutex_;
    std::map<std::string, uint32_t> objects_;  // by reference key
    std::map<uint32_t, Kept> references_;      // by object
};

ReferenceTable& references();

// A reference word in the call log ("ref#3"), described only when a line is
// written.
struct ReferenceArg {
    const void* word;
};
inline void format_arg(std::ostringstream& out, ReferenceArg argument) {
    out << references().describe(static_cast<CORBA::Object_ptr>(const_cast<void*>(argument.word)));
}

}  // namespace standin

#endif
