#pragma once

#include <tuple>

#include "host/core/Component.h"
#include "host/math/Color.h"
#include "host/reflect/Fields.h"

namespace host {

class UiDrawList;
class UiFont;
class UiRect;

// What a graphic needs to add its quads to the frame's list.
struct UiBuildContext {
    UiDrawList& list;
    UiFont* font;  // none in runs without a font: text draws nothing
};

// Base of everything a UI node draws (images, text). Drawn in hierarchy order, parents first;
// RaycastTarget graphics are what the UI ray cast and pointer events see.
class UiGraphic : public Component {
public:
    host::Color Color{1, 1, 1, 1};
    bool RaycastTarget = true;

    static constexpr auto Fields() {
        return std::tuple_cat(Component::Fields(), FieldList(ZORVAN_FIELD(UiGraphic, Color),
                                                             ZORVAN_FIELD(UiGraphic, RaycastTarget)));
    }

    using Component::Component;

    // A multiplier set by controls (a button's colour states), kept apart from Color so game code
    // may recolour a graphic without fighting its button.
    const host::Color& Tint() const { return tint_; }
    void SetTint(const host::Color& tint) { tint_ = tint; }
    host::Color DrawColor() const { return Color * tint_; }

    // Adds this graphic's quads for the rectangle as laid out.
    virtual void Populate(const UiBuildContext& context, const UiRect& rect) = 0;

private:
    host::Color tint_{1, 1, 1, 1};
};

}  // namespace host
