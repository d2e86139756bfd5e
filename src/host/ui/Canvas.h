#pragma once

#include <tuple>

#include "host/core/Component.h"
#include "host/math/Vector2.h"
#include "host/reflect/EnumInfo.h"
#include "host/reflect/Fields.h"

namespace host {

enum class UiScaleMode {
    ConstantPixelSize,    // one UI unit is ScaleFactor pixels
    ScaleWithScreenSize,  // the reference resolution is stretched to the screen
};
ZORVAN_ENUM(UiScaleMode, ConstantPixelSize, ScaleWithScreenSize)

// The root of a UI tree drawn over the whole screen. Its rectangle is the screen in UI units; the
// UiRects below it are anchored to that. Canvases draw in SortOrder (higher on top; equal orders in
// the order they were enabled). A Canvas below another canvas is an ordinary node of that tree.
class Canvas : public Component {
public:
    UiScaleMode ScaleMode = UiScaleMode::ScaleWithScreenSize;
    Vector2 ReferenceResolution{800, 600};  // UI units spanning the screen at scale 1
    // 0 scales with the screen's width, 1 with its height, between blends them (logarithmically).
    float MatchWidthOrHeight = 0;
    float ScaleFactor = 1;  // pixels per UI unit with ConstantPixelSize
    // Millimetres a UI unit spans on the glass at the least and at the most (0: no limit), with
    // ScaleWithScreenSize: on a small, dense screen the scale grows until a unit is MinUnitSize,
    // so a touch target authored in units keeps a size a finger can hit; on a big one it stops at
    // MaxUnitSize, so controls keep to the edges instead of growing over the picture. The floor
    // wins over the ceiling.
    float MinUnitSize = 0;
    float MaxUnitSize = 0;
    int SortOrder = 0;

    static constexpr auto Fields() {
        return std::tuple_cat(
            Component::Fields(),
            FieldList(ZORVAN_FIELD(Canvas, ScaleMode), ZORVAN_FIELD(Canvas, ReferenceResolution),
                      ZORVAN_FIELD(Canvas, MatchWidthOrHeight), ZORVAN_FIELD(Canvas, ScaleFactor),
                      ZORVAN_FIELD(Canvas, MinUnitSize), ZORVAN_FIELD(Canvas, MaxUnitSize),
                      ZORVAN_FIELD(Canvas, SortOrder)));
    }

    using Component::Component;
    ~Canvas() override;

    void OnEnable() override;
    void OnDisable() override;

    // Pixels per UI unit on a screen of this size and density (pixels per inch).
    float ScaleFor(const Vector2& screenSize, float dpi = 96) const;
    // As of the last layout.
    float Scale() const { return scale_; }
    Vector2 ScreenSize() const { return screenSize_; }
    // Records the layout's screen (UiLayout).
    void SetLaidOut(const Vector2& screenSize, float scale) {
        screenSize_ = screenSize;
        scale_ = scale;
    }

private:
    float scale_ = 1;
    Vector2 screenSize_{};
    bool registered_ = false;
};

}  // namespace host
