#pragma once

#include <tuple>

#include "host/core/Component.h"
#include "host/math/Color.h"
#include "host/reflect/EnumInfo.h"
#include "host/reflect/Fields.h"

namespace host {

enum class LightType { Directional, Point, Spot };
ZORVAN_ENUM(LightType, Directional, Point, Spot)

enum class LightShadows { None, Hard, Soft };
ZORVAN_ENUM(LightShadows, None, Hard, Soft)

// A light source on its node. A directional light (the sun) shines along the node's forward axis
// from infinitely far away and may cast shadows (as the quality level allows); point lights shine
// all round up to Range; spot lights in a cone of SpotAngle along the node's forward axis.
class Light final : public Component {
public:
    LightType Type = LightType::Point;
    host::Color Color{1, 1, 1, 1};
    float Intensity = 1;
    float Range = 10;      // m, point and spot
    float SpotAngle = 30;  // deg, the whole cone
    LightShadows Shadows = LightShadows::None;
    float ShadowStrength = 1;  // 0 no darkening .. 1 full shadow

    static constexpr auto Fields() {
        return std::tuple_cat(
            Component::Fields(),
            FieldList(ZORVAN_FIELD(Light, Type), ZORVAN_FIELD(Light, Color), ZORVAN_FIELD(Light, Intensity),
                      ZORVAN_FIELD(Light, Range), ZORVAN_FIELD(Light, SpotAngle),
                      ZORVAN_FIELD(Light, Shadows), ZORVAN_FIELD(Light, ShadowStrength)));
    }

    explicit Light(Node& node) : Component(node) {}
    ~Light() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    bool registered_ = false;
};

}  // namespace host
