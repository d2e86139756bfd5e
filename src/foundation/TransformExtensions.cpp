/*
 * Shorthands that change one coordinate by reading the whole position, replacing a component and
 * writing it back, so the other coordinates keep the values just read. World, local and anchored
 * positions each go through their own getter and setter pair.
 */
#include "foundation/TransformExtensions.h"

#include "host/ui/UiRect.h"

void TransformExtensions::SetGlobalX(host::Node& node, float x) {
    host::Vector3 p = node.Position();
    p.x = x;
    node.SetPosition(p);
}

void TransformExtensions::SetGlobalY(host::Node& node, float y) {
    host::Vector3 p = node.Position();
    p.y = y;
    node.SetPosition(p);
}

void TransformExtensions::SetGlobalZ(host::Node& node, float z) {
    host::Vector3 p = node.Position();
    p.z = z;
    node.SetPosition(p);
}

void TransformExtensions::SetLocalX(host::Node& node, float x) {
    host::Vector3 p = node.LocalPosition();
    p.x = x;
    node.SetLocalPosition(p);
}

void TransformExtensions::SetLocalY(host::Node& node, float y) {
    host::Vector3 p = node.LocalPosition();
    p.y = y;
    node.SetLocalPosition(p);
}

void TransformExtensions::SetLocalZ(host::Node& node, float z) {
    host::Vector3 p = node.LocalPosition();
    p.z = z;
    node.SetLocalPosition(p);
}

void TransformExtensions::SetAnchoredX(host::UiRect& rect, float x) {
    host::Vector2 p = rect.AnchoredPosition();
    p.x = x;
    rect.SetAnchoredPosition(p);
}

void TransformExtensions::SetAnchoredY(host::UiRect& rect, float y) {
    host::Vector2 p = rect.AnchoredPosition();
    p.y = y;
    rect.SetAnchoredPosition(p);
}

// Goes through the 3-D anchored position, since the Vector2 that the x and y setters use has no z
// to replace.
void TransformExtensions::SetAnchoredZ(host::UiRect& rect, float z) {
    host::Vector3 p = rect.AnchoredPosition3D();
    p.z = z;
    rect.SetAnchoredPosition3D(p);
}

// Walks up from the node's parent, not the node itself, which is why a node never counts as its
// own ancestor. A null parent gives false.
bool TransformExtensions::CheckParent(const host::Node& node, const host::Node* parent) {
    if (!parent) return false;
    for (const host::Node* n = node.Parent(); n; n = n->Parent())
        if (n == parent) return true;
    return false;
}
