/*
 * Expresses the safe area as fractions of the parent's box on the screen and stores them as a
 * rectangle's anchors.
 */
#include "host/ui/UiSafeArea.h"

#include <algorithm>

#include "host/math/Affine2.h"
#include "host/math/Mathf.h"
#include "host/math/Rect.h"
#include "host/ui/UiRect.h"

namespace host {

void UiSafeArea::Fit(UiRect& rect, const Rect& parentRect, const Affine2& parentToScreen,
                     const Rect& safeArea) {
    // The parent's corners on the screen; a turned parent is taken by its bounding box.
    const Vector2 a = parentToScreen.Apply(parentRect.Min());
    const Vector2 b = parentToScreen.Apply(parentRect.Max());
    const Vector2 lo{std::min(a.x, b.x), std::min(a.y, b.y)};
    const Vector2 hi{std::max(a.x, b.x), std::max(a.y, b.y)};
    // For a parent from 0 to 2400, an edge at 120 gives 0.05. Edges beyond the parent clamp to 0
    // or 1, and a parent without extent gives 0.
    const auto share = [](float edge, float from, float to) {
        return to > from ? Mathf::Clamp01((edge - from) / (to - from)) : 0.0f;
    };
    rect.AnchorMin = {share(safeArea.XMin(), lo.x, hi.x), share(safeArea.YMin(), lo.y, hi.y)};
    rect.AnchorMax = {share(safeArea.XMax(), lo.x, hi.x), share(safeArea.YMax(), lo.y, hi.y)};
    rect.SizeDelta = {};
    rect.SetAnchoredPosition({});
}

}  // namespace host
