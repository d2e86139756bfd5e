#include "host/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "host/core/Host.h"
#include "host/ui/UiLayout.h"

namespace host {

Canvas::~Canvas() {
    if (registered_) GetHost().Statics<UiLayout>().RemoveCanvas(this);
}

void Canvas::OnEnable() {
    GetHost().Statics<UiLayout>().AddCanvas(this);
    registered_ = true;
}

void Canvas::OnDisable() {
    GetHost().Statics<UiLayout>().RemoveCanvas(this);
    registered_ = false;
}

float Canvas::ScaleFor(const Vector2& screenSize, float dpi) const {
    if (ScaleMode == UiScaleMode::ConstantPixelSize) return ScaleFactor > 0 ? ScaleFactor : 1.0f;
    if (ReferenceResolution.x <= 0 || ReferenceResolution.y <= 0 || screenSize.x <= 0 || screenSize.y <= 0)
        return 1;
    // Blending in log space makes the half-way match of a screen twice as wide as the reference
    // and half as tall come out at exactly 1.
    const float w = std::log2(screenSize.x / ReferenceResolution.x);
    const float h = std::log2(screenSize.y / ReferenceResolution.y);
    const float m = Mathf::Clamp01(MatchWidthOrHeight);
    float scale = std::exp2(w + (h - w) * m);
    const float pixelsPerMillimetre = dpi > 0 ? dpi / 25.4f : 0.0f;
    if (MaxUnitSize > 0 && pixelsPerMillimetre > 0)
        scale = std::min(scale, MaxUnitSize * pixelsPerMillimetre);
    if (MinUnitSize > 0 && pixelsPerMillimetre > 0)
        scale = std::max(scale, MinUnitSize * pixelsPerMillimetre);
    return scale;
}

}  // namespace host
