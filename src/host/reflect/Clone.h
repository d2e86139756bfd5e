#pragma once

#include <type_traits>

#include "host/core/Component.h"
#include "host/core/Node.h"
#include "host/math/Quaternion.h"
#include "host/math/Vector3.h"

namespace host {

// Deep copy of a live node: its subtree, and every registered component with its authored fields
// (run-time state starts fresh, as in a new component). References inside the copy that pointed
// into the source subtree point at the matching objects of the copy; others stay as they were.
// Everything is built before anything wakes. Without a parent the copy is a root of the active
// scene at the source's world pose; with one it keeps the source's local pose under it.
// Components of unregistered types are left out (logged).
Node* Clone(Node& source, Node* parent = nullptr);
// The same, placed at a world pose.
Node* Clone(Node& source, const Vector3& position, const Quaternion& rotation, Node* parent = nullptr);

namespace detail {
Component* CloneOwner(Component& source, Node* parent, const Vector3* position, const Quaternion* rotation);
}

// Clones the component's node and returns the copy of the component.
template <class T>
requires std::is_base_of_v<Component, T> T* Clone(T& component, Node* parent = nullptr) {
    return static_cast<T*>(detail::CloneOwner(component, parent, nullptr, nullptr));
}
template <class T>
requires std::is_base_of_v<Component, T> T* Clone(T& component, const Vector3& position,
                                                  const Quaternion& rotation, Node* parent = nullptr) {
    return static_cast<T*>(detail::CloneOwner(component, parent, &position, &rotation));
}

}  // namespace host
