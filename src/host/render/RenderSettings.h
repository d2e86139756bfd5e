#pragma once

#include <tuple>

#include "host/core/Component.h"
#include "host/core/Ref.h"
#include "host/math/Color.h"
#include "host/reflect/EnumInfo.h"
#include "host/reflect/Fields.h"
#include "host/render/Light.h"

namespace host {

class Host;

enum class FogMode { Linear, Exponential, ExponentialSquared };
ZORVAN_ENUM(FogMode, Linear, Exponential, ExponentialSquared)

// Sky, ambient light and fog of a scene, as the renderer uses them.
struct RenderEnvironment {
    host::Color SkyColor{0.32f, 0.52f, 0.85f, 1};            // straight up
    host::Color HorizonColor{0.72f, 0.80f, 0.90f, 1};        // at the horizon
    host::Color GroundColor{0.36f, 0.34f, 0.31f, 1};         // below the horizon
    host::Color AmbientSkyColor{0.45f, 0.50f, 0.60f, 1};     // light from above
    host::Color AmbientGroundColor{0.25f, 0.23f, 0.20f, 1};  // light from below
    float AmbientIntensity = 1;
    bool Fog = true;  // distance haze towards the horizon's colour
    host::FogMode FogMode = host::FogMode::ExponentialSquared;
    host::Color FogColor{0.70f, 0.77f, 0.86f, 1};
    float FogDensity = 0.003f;   // 1/m: a tenth gone at 110 m, two thirds at 350 m
    float FogStartDistance = 0;  // m, linear fog
    float FogEndDistance = 300;  // m, linear fog
};

// A scene's sky, ambient light and fog: put one on any node of the scene. The first enabled one
// counts; without one the renderer uses the defaults above. Sun names the directional light that
// lights the sky and casts the shadows; empty: the brightest enabled directional light.
class RenderSettings final : public Component, public RenderEnvironment {
public:
    Ref<Light> Sun;

    static constexpr auto Fields() {
        return std::tuple_cat(
            Component::Fields(),
            FieldList(
                ZORVAN_FIELD(RenderSettings, SkyColor), ZORVAN_FIELD(RenderSettings, HorizonColor),
                ZORVAN_FIELD(RenderSettings, GroundColor), ZORVAN_FIELD(RenderSettings, AmbientSkyColor),
                ZORVAN_FIELD(RenderSettings, AmbientGroundColor),
                ZORVAN_FIELD(RenderSettings, AmbientIntensity), ZORVAN_FIELD(RenderSettings, Fog),
                ZORVAN_FIELD(RenderSettings, FogMode), ZORVAN_FIELD(RenderSettings, FogColor),
                ZORVAN_FIELD(RenderSettings, FogDensity), ZORVAN_FIELD(RenderSettings, FogStartDistance),
                ZORVAN_FIELD(RenderSettings, FogEndDistance), ZORVAN_FIELD(RenderSettings, Sun)));
    }

    explicit RenderSettings(Node& node) : Component(node) {}
    ~RenderSettings() override;
    void OnEnable() override;
    void OnDisable() override;

    // The scene's active settings, none when no RenderSettings is enabled.
    static RenderSettings* Active(Host& host);
    // The environment to draw with: the active settings', else the defaults.
    static RenderEnvironment Current(Host& host);

private:
    bool registered_ = false;
};

}  // namespace host
