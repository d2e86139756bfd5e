#pragma once

#include <memory>
#include <tuple>

#include "damage/GlassDO.h"
#include "feedback/CarLightType.h"
#include "host/core/Ref.h"
#include "host/core/Routine.h"
#include "host/math/Color.h"
#include "host/reflect/Fields.h"
#include "host/render/Light.h"
#include "host/render/PropertyBlock.h"
#include "host/ui/Animator.h"

namespace Zorvan {

// A lamp: breakable glass that is lit either by swapping in its lit material or, soft, by fading
// its emission, with an optional real light and animator. A broken lamp stays dark.
class LightObject : public GlassDO {
public:
    Zorvan::CarLightType CarLightType = Zorvan::CarLightType::Main;
    host::Ref<host::Light> LightGO;  // its node is active exactly while the lamp is lit
    host::AssetRef<host::Material> OnLightMaterial;
    bool IsSoftSwitch = false;
    float OnSwitchSpeed = 10;  // share of the fade per second
    float OffSwitchSpeed = 2;
    float Intensity = 2;  // multiplier of the lit emission
    bool EnableOnStart = false;

    static constexpr auto Fields() {
        return std::tuple_cat(
            GlassDO::Fields(),
            host::FieldList(
                ZORVAN_FIELD(LightObject, CarLightType), ZORVAN_FIELD(LightObject, LightGO),
                ZORVAN_FIELD(LightObject, OnLightMaterial), ZORVAN_FIELD(LightObject, IsSoftSwitch),
                ZORVAN_FIELD(LightObject, OnSwitchSpeed).Positive(),
                ZORVAN_FIELD(LightObject, OffSwitchSpeed).Positive(),
                ZORVAN_FIELD(LightObject, Intensity).AtLeast(0), ZORVAN_FIELD(LightObject, EnableOnStart)));
    }

    // ---- Run-time state ----
    host::PropertyBlock MaterialBlock;                      // carries the emission colour
    std::shared_ptr<host::Material> MaterialForSoftSwitch;  // set once soft switching is prepared
    host::Ref<host::Animator> LightsAnimator;
    int EmissionColorPropertyID = 0;
    int AnimatorLightIsOnID = 0;
    host::RoutineHandle SoftSwitchRoutine;

    explicit LightObject(host::Node& node) : GlassDO(node) {}

    bool LightIsOn() const { return lightIsOn_; }
    // The lit glass for a lamp made in code (a built body's); wins over OnLightMaterial.
    void SetOnLightMaterial(std::shared_ptr<host::Material> material) { onLight_ = std::move(material); }
    std::shared_ptr<host::Material> LitMaterial() const;
    // The emission the renderer is given now (black before the first fade).
    host::Color EmissionColor() const { return MaterialBlock.GetColor("_EmissionColor"); }

    void Switch(bool value, bool forceSwitch);
    void Switch() { Switch(!lightIsOn_, true); }
    void TryInitSoftSwitch();
    void HardSwitch();

    void InitDamageObject() override;
    void DoDeath() override;
    void Start() override;

private:
    host::Routine SoftSwitch(bool value, bool forceSwitch);
    void SetEmission(const host::Color& colour);

    bool lightIsOn_ = false;
    std::shared_ptr<host::Material> onLight_;
    host::Color tint_{1, 1, 1, 1};
};

}  // namespace Zorvan
