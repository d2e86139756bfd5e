#pragma once

#include <compare>
#include <cstddef>
#include <type_traits>

#include "host/core/Object.h"

namespace host {

ObjectTable& TableOf(const Host& host);

// Weak handle to a node or component. Reads empty once its target has been destroyed; never
// dangles. Every cross-object field in game logic is one of these, never a raw pointer.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) {  // NOLINT: implicit by design, like assigning a pointer
        if (object) {
            table_ = &TableOf(object->GetHost());
            handle_ = ObjectTable::HandleOf(*object);
        }
    }
    Ref(T& object) : Ref(&object) {}
    template <class U>
    requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>) Ref(const Ref<U>& other)
        : Ref(other.Get()) {}

    T* Get() const {
        // Checked here, not on the class: a component may hold a Ref to its own, still incomplete, type.
        static_assert(std::is_base_of_v<Object, T>, "Ref points at nodes and components");
        if (!table_) return nullptr;
        return static_cast<T*>(table_->Lookup(handle_));
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    operator T*() const { return Get(); }
    void Reset() {
        table_ = nullptr;
        handle_ = {};
    }

    // Two handles are equal when they name the same live object, or both read empty.
    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

    // Casts to a derived type; empty when the target is not one.
    template <class U>
    Ref<U> As() const {
        return Ref<U>(dynamic_cast<U*>(Get()));
    }

private:
    ObjectTable* table_ = nullptr;
    ObjectTable::Handle handle_{};
};

}  // namespace host
