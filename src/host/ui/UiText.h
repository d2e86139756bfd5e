#pragma once

#include <string>
#include <tuple>

#include "host/ui/UiGraphic.h"
#include "host/ui/UiTextLayout.h"

namespace host {

// A text label laid out in its rectangle with the UI font. Not a ray-cast target unless asked, so a
// label never hides the button beneath it.
class UiText : public UiGraphic {
public:
    std::string Text;
    float FontSize = 14;  // UI units
    UiTextAnchor Alignment = UiTextAnchor::UpperLeft;
    bool Wrap = false;      // break at spaces to fit the width
    float LineSpacing = 1;  // multiple of the font's line height

    static constexpr auto Fields() {
        return std::tuple_cat(UiGraphic::Fields(),
                              FieldList(ZORVAN_FIELD(UiText, Text), ZORVAN_FIELD(UiText, FontSize),
                                        ZORVAN_FIELD(UiText, Alignment), ZORVAN_FIELD(UiText, Wrap),
                                        ZORVAN_FIELD(UiText, LineSpacing)));
    }

    explicit UiText(Node& node);

    // Width of the widest line in UI units at the last layout's scale; 0 without a font.
    float PreferredWidth() const;

    void Populate(const UiBuildContext& context, const UiRect& rect) override;
};

}  // namespace host
