#pragma once

#include <tuple>

#include "host/core/Component.h"
#include "host/reflect/Reflect.h"

namespace host {

struct Affine2;
struct Rect;
class UiRect;

// Fits the node's UiRect to the screen's safe area (Screen::SafeArea), the part no notch, rounded
// corner or system bar covers: its anchors become the safe area's share of the parent rectangle,
// its offsets zero. Children anchored to its edges then keep clear of the cut-outs on any screen.
// Applied by the layout pass itself, so a new screen size or safe area counts at once.
class UiSafeArea : public Component {
public:
    static constexpr auto Fields() { return Component::Fields(); }

    using Component::Component;

    // Sets `rect` for a parent at `parentRect` (its own units) drawn by `parentToScreen`, on a
    // screen whose safe area is `safeArea` (pixels).
    static void Fit(UiRect& rect, const Rect& parentRect, const Affine2& parentToScreen,
                    const Rect& safeArea);
};

}  // namespace host
