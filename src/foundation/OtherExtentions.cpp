/*
 * Small node helpers: one switches a component's whole node, the other writes a layer to a node
 * and recurses through its children.
 */
#include "foundation/OtherExtentions.h"

#include "host/core/Component.h"
#include "host/core/Node.h"

void OtherExtentions::SetActive(host::Component& component, bool active) {
    component.GetNode().SetActive(active);
}

void OtherExtentions::SetLayerRecursively(host::Node& node, int layer) {
    node.SetLayer(layer);
    for (std::size_t i = 0; i < node.ChildCount(); ++i)
        SetLayerRecursively(node.GetChild(i), layer);
}
