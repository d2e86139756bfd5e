#pragma once

#include <cstdint>
#include <vector>

namespace host {

class Host;
class ObjectTable;

// Base of everything a Ref can point at (nodes and components). Identity lives in the host's
// object table, so a handle can tell a live object from a destroyed one without owning it.
class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    // Unique within one host for the host's lifetime; never reused.
    std::uint64_t InstanceId() const { return id_; }
    Host& GetHost() const { return *host_; }

    // True between a Destroy request and the end of the frame that applies it.
    bool IsPendingDestroy() const { return pendingDestroy_; }

protected:
    explicit Object(Host& host);

private:
    friend class ObjectTable;
    friend class Host;
    Host* host_;
    std::uint64_t id_ = 0;
    std::uint32_t slot_ = 0;
    std::uint32_t generation_ = 0;
    bool pendingDestroy_ = false;
};

// Slot table behind Ref: a slot's generation changes when its object dies, so stale handles read
// empty. Slots are reused; generations never repeat within a slot.
class ObjectTable {
public:
    struct Handle {
        std::uint32_t slot = 0;
        std::uint32_t generation = 0;  // 0 never names a live object
    };

    Handle Register(Object& object);
    void Unregister(Object& object);

    Object* Lookup(Handle h) const {
        if (h.slot >= slots_.size()) return nullptr;
        const Slot& s = slots_[h.slot];
        return s.generation == h.generation ? s.object : nullptr;
    }
    static Handle HandleOf(const Object& o) { return {o.slot_, o.generation_}; }
    std::size_t LiveCount() const { return live_; }

private:
    struct Slot {
        Object* object = nullptr;
        std::uint32_t generation = 0;
    };
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
    std::size_t live_ = 0;
};

}  // namespace host
