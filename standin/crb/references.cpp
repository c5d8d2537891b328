#include "standin/crb/references.h"

#include "standin/biz/object_store.h"

namespace standin {

PortableServer::POA_ptr root_adapter() {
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
        PortableServer::ObjectId_var id = root_adapter()->reference_to_id(reference);
        return std::string(reinterpret_cast<const char*>(id->get_buffer()), id->length());
    } catch (...) {
        return "";
    }
}

void ReferenceTable::bind(CORBA::Object_ptr reference, uint32_t object) {
    const std::string key = reference_key(reference);
    if (key.empty()) return;
    objects_[key] = object;
    CORBA::Object_ptr& kept = references_[object];
    if (kept) CORBA::release(kept);
    kept = CORBA::Object::_duplicate(reference);
}

uint32_t ReferenceTable::object_of(CORBA::Object_ptr reference) const {
    if (reference == nullptr || CORBA::is_nil(reference)) return ObjectStore::kNil;
    auto found = objects_.find(reference_key(reference));
    return found == objects_.end() ? ObjectStore::kNotAValue : found->second;
}

CORBA::Object_ptr ReferenceTable::bound_reference(uint32_t object) const {
    auto found = references_.find(object);
    return found == references_.end() ? nullptr : found->second;
}

std::string ReferenceTable::describe(CORBA::Object_ptr reference) const {
    const uint32_t object = object_of(reference);
    if (object == ObjectStore::kNil) return "nil";
    return "ref" + ObjectStore::describe_number(object);
}

ReferenceTable& references() {
    static ReferenceTable* table = new ReferenceTable();  // outlives the servants
    return *table;
}

}  // namespace standin
