/*
 * Gives each object a slot in its host's table for as long as it lives: the constructor registers
 * it and the destructor unregisters it. The table must therefore outlive its objects.
 */
#include "host/core/Object.h"

#include "host/core/Host.h"

namespace host {

ObjectTable& TableOf(const Host& host) {
    return const_cast<Host&>(host).Objects();
}

Object::Object(Host& host) : host_(&host) {
    host.Objects().Register(*this);
}

Object::~Object() {
    host_->Objects().Unregister(*this);
}

ObjectTable::Handle ObjectTable::Register(Object& object) {
    static_assert(sizeof(std::uint32_t) == 4);
    std::uint32_t slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(slots_.size());
        slots_.push_back({});
    }
    Slot& s = slots_[slot];
    // A slot's first object gets generation 1, its death makes that 2, and the next object gets 3.
    if (++s.generation == 0) s.generation = 1;  // 0 marks a handle that names nothing
    s.object = &object;
    object.slot_ = slot;
    object.generation_ = s.generation;
    // Generation 3 in slot 5 gives 3 * 2^32 + 5 = 12884901893.
    object.id_ = (static_cast<std::uint64_t>(s.generation) << 32) | slot;
    ++live_;
    return {slot, s.generation};
}

void ObjectTable::Unregister(Object& object) {
    Slot& s = slots_[object.slot_];
    // A repeated call stops here, so a slot is not put on the free list twice.
    if (s.object != &object) return;
    s.object = nullptr;
    ++s.generation;  // every handle to the old object now misses
    if (s.generation == 0) s.generation = 1;
    free_.push_back(object.slot_);
    --live_;
}

}  // namespace host
