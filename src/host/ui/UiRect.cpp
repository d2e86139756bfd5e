/*
 * Computes a rectangle and its map to the screen from anchors, pivot and size, and keeps the
 * node's position and the anchored position in step. Place does the work during layout, and the
 * screen queries answer from what it last stored. A node position that differs from syncedLocal_
 * means someone else moved the node, so each write here must update that field too.
 */
#include "host/ui/UiRect.h"

#include "host/core/Node.h"
#include "host/math/Quaternion.h"

namespace host {

// Starting in sync keeps the node's initial position from counting as a move, so the first Place
// uses the stored anchored position.
UiRect::UiRect(Node& node) : Component(node), syncedLocal_(node.LocalPosition()) {}

Vector2 UiRect::AnchoredPosition() const {
    const Vector3& local = GetNode().LocalPosition();
    // Moved as a node since the last layout: the placement follows the node.
    if (placed_ && local != syncedLocal_) return Vector2{local.x, local.y} - anchorReference_;
    return anchoredPosition_;
}

void UiRect::SetAnchoredPosition(const Vector2& position) {
    anchoredPosition_ = position;
    Node& node = GetNode();
    // Before the first layout there is no reference point yet, so the value is only stored and
    // Place moves the node later.
    if (placed_) {
        const Vector2 p = anchorReference_ + position;
        node.SetLocalPosition({p.x, p.y, node.LocalPosition().z});
    }
    syncedLocal_ = node.LocalPosition();
}

Vector3 UiRect::AnchoredPosition3D() const {
    const Vector2 p = AnchoredPosition();
    return {p.x, p.y, GetNode().LocalPosition().z};
}

void UiRect::SetAnchoredPosition3D(const Vector3& position) {
    Node& node = GetNode();
    const Vector3& local = node.LocalPosition();
    // The z goes first because SetAnchoredPosition records the whole node position as synced;
    // written afterwards, it would look like an outside move.
    node.SetLocalPosition({local.x, local.y, position.z});
    SetAnchoredPosition({position.x, position.y});
}

std::array<Vector2, 4> UiRect::ScreenCorners() const {
    return {toScreen_.Apply({rect_.XMin(), rect_.YMin()}), toScreen_.Apply({rect_.XMax(), rect_.YMin()}),
            toScreen_.Apply({rect_.XMax(), rect_.YMax()}), toScreen_.Apply({rect_.XMin(), rect_.YMax()})};
}

host::Rect UiRect::ScreenRect() const {
    const auto corners = ScreenCorners();
    Vector2 lo = corners[0], hi = corners[0];
    for (const Vector2& c : corners) {
        lo = Min(lo, c);
        hi = Max(hi, c);
    }
    return host::Rect::MinMaxRect(lo.x, lo.y, hi.x, hi.y);
}

bool UiRect::ContainsScreenPoint(const Vector2& point) const {
    // A rectangle never placed, or flattened by a zero scale so that its map has no inverse,
    // contains no point.
    if (!placed_ || toScreen_.Determinant() == 0) return false;
    const Vector2 local = toScreen_.Inverse().Apply(point);
    return rect_.Contains(local);
}

// With a parent from x -200 to 200, anchors 0 and 1, pivot 0.5 and SizeDelta -20, the reference is
// 0 and the width 380.
void UiRect::Place(const host::Rect& parentRect, const Affine2& parentToScreen) {
    const Vector2 parentSize = parentRect.Size();
    const Vector2 anchorMin = parentRect.Min() + Scale(AnchorMin, parentSize);
    const Vector2 anchorMax = parentRect.Min() + Scale(AnchorMax, parentSize);
    const Vector2 reference = anchorMin + Scale(anchorMax - anchorMin, Pivot);
    const Vector2 size = anchorMax - anchorMin + SizeDelta;

    Node& node = GetNode();
    const Vector3 local = node.LocalPosition();
    // Measured from the old reference, as the move was made against the last layout; the new one
    // would mix in a parent's resize.
    if (local != syncedLocal_)  // the node was moved: keep where it was put relative to the anchors
        anchoredPosition_ = Vector2{local.x, local.y} - (placed_ ? anchorReference_ : reference);
    const Vector2 position = reference + anchoredPosition_;
    if (local.x != position.x || local.y != position.y)
        node.SetLocalPosition({position.x, position.y, local.z});
    syncedLocal_ = node.LocalPosition();
    anchorReference_ = reference;

    // Rotation and scale about the pivot; a 3-D rotation is seen flattened onto the screen.
    const Quaternion& q = node.LocalRotation();
    const Vector3& s = node.LocalScale();
    const Vector3 x = q * Vector3{s.x, 0, 0};
    const Vector3 y = q * Vector3{0, s.y, 0};
    toScreen_ = parentToScreen * Affine2::Columns({x.x, x.y}, {y.x, y.y}, position);
    // The pivot is the local origin: pivot (0, 1) and size 100 by 40 give x 0, y -40.
    rect_ = host::Rect(-Pivot.x * size.x, -Pivot.y * size.y, size.x, size.y);
    placed_ = true;
}

// The anchors and the node's own transform play no part here, and the node isn't moved.
void UiRect::PlaceRoot(const host::Rect& rect, const Affine2& toScreen) {
    rect_ = rect;
    toScreen_ = toScreen;
    placed_ = true;
}

}  // namespace host
