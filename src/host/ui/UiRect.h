#pragma once

#include <array>
#include <tuple>

#include "host/core/Component.h"
#include "host/math/Affine2.h"
#include "host/math/Rect.h"
#include "host/math/Vector2.h"
#include "host/math/Vector3.h"
#include "host/reflect/Fields.h"

namespace host {

// The rectangle of a UI node, anchored to its parent's. Anchors are fractions of the parent's
// rectangle; the node's size is the anchors' span plus SizeDelta; the pivot (a fraction of the
// node's own rectangle) sits AnchoredPosition away from the anchors' reference point (the anchor
// rectangle's point at the pivot fraction). Everything is in UI units: a canvas maps them to pixels.
//
// The node's local position is kept equal to that placement (x, y; z is free), so moving the node
// (SetLocalPosition) moves the anchored position with it, and SetAnchoredPosition moves the node.
// The node's local rotation and scale turn and scale the rectangle about its pivot.
class UiRect : public Component {
public:
    Vector2 AnchorMin{0.5f, 0.5f};
    Vector2 AnchorMax{0.5f, 0.5f};
    Vector2 Pivot{0.5f, 0.5f};
    Vector2 SizeDelta{100, 100};  // UI units added to the anchors' span

    static constexpr auto Fields() {
        return std::tuple_cat(
            Component::Fields(),
            FieldList(ZORVAN_FIELD(UiRect, AnchorMin), ZORVAN_FIELD(UiRect, AnchorMax),
                      ZORVAN_FIELD(UiRect, Pivot),
                      FieldInfo<UiRect, Vector2>{"AnchoredPosition", &UiRect::anchoredPosition_},
                      ZORVAN_FIELD(UiRect, SizeDelta)));
    }

    explicit UiRect(Node& node);

    Vector2 AnchoredPosition() const;
    void SetAnchoredPosition(const Vector2& position);
    // The anchored position with the node's local z.
    Vector3 AnchoredPosition3D() const;
    void SetAnchoredPosition3D(const Vector3& position);

    // ---- As last laid out (UiLayout runs before pointer events and after LateUpdate) ----
    bool IsLaidOut() const { return placed_; }
    // In the node's own units, the pivot at the origin.
    const host::Rect& LocalRect() const { return rect_; }
    Vector2 Size() const { return rect_.Size(); }
    // Local units to screen pixels (y up, origin at the bottom-left).
    const Affine2& LocalToScreen() const { return toScreen_; }
    // Bottom-left, bottom-right, top-right, top-left on the screen.
    std::array<Vector2, 4> ScreenCorners() const;
    // The axis-aligned box around the corners.
    host::Rect ScreenRect() const;
    bool ContainsScreenPoint(const Vector2& point) const;

    // ---- Layout (UiLayout) ----
    // Places the rectangle in the parent's (local rectangle, local-to-screen map).
    void Place(const host::Rect& parentRect, const Affine2& parentToScreen);
    // A canvas root: the rectangle and map are given.
    void PlaceRoot(const host::Rect& rect, const Affine2& toScreen);

private:
    Vector2 anchoredPosition_{};

    Vector2 anchorReference_{};  // in the parent's local units, as last placed
    Vector3 syncedLocal_{};      // the node's local position as this rect last saw or wrote it
    host::Rect rect_{};
    Affine2 toScreen_{};
    bool placed_ = false;
};

}  // namespace host
