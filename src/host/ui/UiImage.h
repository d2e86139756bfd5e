#pragma once

#include <memory>
#include <tuple>
#include <vector>

#include "host/math/Rect.h"
#include "host/reflect/AssetRef.h"
#include "host/reflect/EnumInfo.h"
#include "host/render/Texture.h"
#include "host/ui/UiGraphic.h"

namespace host {

enum class UiFillMethod { None, Horizontal, Vertical, Radial360 };
ZORVAN_ENUM(UiFillMethod, None, Horizontal, Vertical, Radial360)

// A rectangle of colour, or of a sprite tinted by the colour, optionally filled only in part
// (bars, dials). FillOrigin: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top; Radial360 0
// bottom, 1 right, 2 top, 3 left (the ray the sweep starts from, about the centre).
class UiImage : public UiGraphic {
public:
    AssetRef<Texture> Sprite;  // empty: solid colour
    UiFillMethod FillMethod = UiFillMethod::None;
    int FillOrigin = 0;
    float FillAmount = 1;  // 0..1
    bool FillClockwise = true;

    static constexpr auto Fields() {
        return std::tuple_cat(UiGraphic::Fields(),
                              FieldList(ZORVAN_FIELD(UiImage, Sprite), ZORVAN_FIELD(UiImage, FillMethod),
                                        ZORVAN_FIELD(UiImage, FillOrigin), ZORVAN_FIELD(UiImage, FillAmount),
                                        ZORVAN_FIELD(UiImage, FillClockwise)));
    }

    using UiGraphic::UiGraphic;

    // A sprite set from code wins over the authored key.
    void SetSprite(std::shared_ptr<Texture> texture) { sprite_ = std::move(texture); }
    std::shared_ptr<Texture> GetSprite() const;

    void Populate(const UiBuildContext& context, const UiRect& rect) override;

    // The filled part of `rect` as convex quads in the rectangle's own space, uvs spanning `uv`
    // over the whole rectangle. Empty when nothing is filled.
    struct LocalQuad {
        Vector2 position[4];
        Vector2 uv[4];
    };
    static std::vector<LocalQuad> FillGeometry(const host::Rect& rect, const host::Rect& uv,
                                               UiFillMethod method, int origin, float amount, bool clockwise);

private:
    std::shared_ptr<Texture> sprite_;
};

}  // namespace host
