// What the stand-in CORBA bridge knows of object references: which runtime
// object each one designates (bound by KovCrbLierObjet or when the stand-in
// made the reference), and which servants registered with it.
//
// The ORB is the process's own: a test or the host initialises it (listening
// on the loopback address) before any reference reaches the stand-in.
#ifndef KOV_STANDIN_CRB_REFERENCES_H
#define KOV_STANDIN_CRB_REFERENCES_H

#include <omniORB4/CORBA.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace standin {

// The root object adapter of the process's ORB (borrowed).
PortableServer::POA_ptr root_adapter();

// A reference's identity: its object id in the root adapter; "" for nil or a
// reference the root adapter does not know.
std::string reference_key(CORBA::Object_ptr reference);

class ReferenceTable {
public:
    // Binds the reference to a runtime object; keeps a reference of its own
    // for later conversions of that object.
    void bind(CORBA::Object_ptr reference, uint32_t object);
    // The object a reference designates: ObjectStore::kNil for nil,
    // ObjectStore::kNotAValue when unknown.
    uint32_t object_of(CORBA::Object_ptr reference) const;
    // A reference bound to the object (borrowed), null if none.
    CORBA::Object_ptr bound_reference(uint32_t object) const;
    // "nil", "ref#3", or "ref?" for a reference bound to nothing yet.
    std::string describe(CORBA::Object_ptr reference) const;

    // Servants the bridge was told of by KovCrbServantCree and not yet by
    // KovCrbServantDetruit, by reference key.
    std::set<std::string> registered_servants;
    bool is_registered(CORBA::Object_ptr reference) const {
        return registered_servants.count(reference_key(reference)) != 0;
    }

private:
    std::map<std::string, uint32_t> objects_;             // by reference key
    std::map<uint32_t, CORBA::Object_ptr> references_;     // by object, owned
};

ReferenceTable& references();

}  // namespace standin

#endif
