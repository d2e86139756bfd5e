#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "host/math/Color.h"
#include "host/math/Vector2.h"
#include "host/reflect/AssetRef.h"
#include "host/reflect/EnumInfo.h"
#include "host/reflect/Fields.h"
#include "host/render/MaterialProperty.h"
#include "host/render/Texture.h"

namespace host {

class Host;

// How a material mixes with what is behind it.
enum class RenderMode {
    Opaque,       // writes depth, hides what is behind
    Cutout,       // opaque where alpha >= Cutoff, a hole elsewhere (foliage, fences)
    Transparent,  // alpha-blended after every opaque object, far to near (glass)
    Additive,     // adds its light, never darkens (glows, flares)
};
ZORVAN_ENUM(RenderMode, Opaque, Cutout, Transparent, Additive)

// The look of a surface: a base colour with an optional texture, an emitted colour (a lamp that is
// on glows whatever the lighting) and the way it blends. A data asset ("materials/glass"); a
// renderer shares it until it asks for its own copy. Named properties follow the usual shader
// names: "_Color" is Color, "_EmissionColor" EmissionColor, "_Cutoff" Cutoff and "_Glossiness"
// Smoothness; any other name is kept in Colors / Floats.
class Material {
public:
    std::string Name;
    host::Color Color{1, 1, 1, 1};
    AssetRef<Texture> MainTexture;  // empty: untextured
    Vector2 TextureScale{1, 1};     // texture repeats per unit of uv
    Vector2 TextureOffset{0, 0};
    host::Color EmissionColor{0, 0, 0, 1};  // added to the lit colour; may exceed 1
    RenderMode Mode = RenderMode::Opaque;
    float Cutoff = 0.5f;      // alpha threshold of Cutout
    float Smoothness = 0.2f;  // 0 matte .. 1 mirror-like highlight
    float ClearCoat = 0;      // 0..1: a lacquer over the colour mirroring the sky and the sun (car paint)
    bool DoubleSided = false;
    std::vector<NamedColor> Colors;
    std::vector<NamedFloat> Floats;

    static constexpr auto Fields() {
        return FieldList(ZORVAN_FIELD(Material, Name), ZORVAN_FIELD(Material, Color),
                         ZORVAN_FIELD(Material, MainTexture), ZORVAN_FIELD(Material, TextureScale),
                         ZORVAN_FIELD(Material, TextureOffset), ZORVAN_FIELD(Material, EmissionColor),
                         ZORVAN_FIELD(Material, Mode), ZORVAN_FIELD(Material, Cutoff),
                         ZORVAN_FIELD(Material, Smoothness), ZORVAN_FIELD(Material, ClearCoat).Between(0, 1),
                         ZORVAN_FIELD(Material, DoubleSided), ZORVAN_FIELD(Material, Colors),
                         ZORVAN_FIELD(Material, Floats));
    }

    Material() = default;
    explicit Material(host::Color color) : Color(color) {}

    // Unknown names read as clear / 0.
    host::Color GetColor(std::string_view name) const;
    void SetColor(std::string_view name, const host::Color& value);
    float GetFloat(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    bool HasProperty(std::string_view name) const;

    // The texture in use: one set from code, else the authored key's (resolved through the host's
    // resources). None when neither exists.
    std::shared_ptr<Texture> GetTexture(Host& host) const;
    void SetTexture(std::shared_ptr<Texture> texture) { texture_ = std::move(texture); }
    // The texture set from code, if any (not the one MainTexture names).
    const std::shared_ptr<Texture>& AssignedTexture() const { return texture_; }

    bool IsTransparent() const { return Mode == RenderMode::Transparent || Mode == RenderMode::Additive; }

private:
    std::shared_ptr<Texture> texture_;
};

}  // namespace host
