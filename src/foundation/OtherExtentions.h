#pragma once

namespace host {
class Component;
class Node;
}  // namespace host

struct OtherExtentions {
    // Activates or deactivates the component's node.
    static void SetActive(host::Component& component, bool active);
    // The node first, then each child in child order, depth first.
    static void SetLayerRecursively(host::Node& node, int layer);
};
