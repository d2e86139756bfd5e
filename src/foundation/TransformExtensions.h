#pragma once

#include <cstddef>
#include <vector>

#include "host/core/Node.h"

namespace host {
class UiRect;
}

// Node shorthands.
struct TransformExtensions {
    // Replace one component of the world position.
    static void SetGlobalX(host::Node& node, float x);
    static void SetGlobalY(host::Node& node, float y);
    static void SetGlobalZ(host::Node& node, float z);
    // Replace one component of the local position.
    static void SetLocalX(host::Node& node, float x);
    static void SetLocalY(host::Node& node, float y);
    static void SetLocalZ(host::Node& node, float z);
    // Replace one component of a UI rectangle's anchored position (z: of its 3-D one).
    static void SetAnchoredX(host::UiRect& rect, float x);
    static void SetAnchoredY(host::UiRect& rect, float y);
    static void SetAnchoredZ(host::UiRect& rect, float z);

    // True when `parent` is a strict ancestor of `node` (a node is not its own parent).
    static bool CheckParent(const host::Node& node, const host::Node* parent);

    // The T of the outermost strict ancestor that has one; none when no ancestor has one.
    template <class T>
    static T* GetTopmostParentComponent(const host::Node& node) {
        T* found = nullptr;
        for (const host::Node* n = node.Parent(); n; n = n->Parent())
            if (T* t = n->GetComponent<T>()) found = t;
        return found;
    }

    // The element at `index`, or none outside the array.
    template <class T>
    static T* GetSafe(std::vector<T>& array, std::ptrdiff_t index) {
        if (index < 0 || static_cast<std::size_t>(index) >= array.size()) return nullptr;
        return &array[static_cast<std::size_t>(index)];
    }
    template <class T>
    static const T* GetSafe(const std::vector<T>& array, std::ptrdiff_t index) {
        if (index < 0 || static_cast<std::size_t>(index) >= array.size()) return nullptr;
        return &array[static_cast<std::size_t>(index)];
    }
};
