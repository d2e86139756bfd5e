#include "feedback/LightObject.h"

#include <algorithm>

#include "host/core/Node.h"
#include "host/core/Time.h"

namespace Zorvan {

namespace {
constexpr const char* EmissionName = "_EmissionColor";
}

std::shared_ptr<host::Material> LightObject::LitMaterial() const {
    if (onLight_) return onLight_;
    return OnLightMaterial.Empty() ? nullptr : OnLightMaterial.Shared(GetHost());
}

void LightObject::InitDamageObject() {
    if (IsInited()) return;
    GlassDO::InitDamageObject();
    LightsAnimator = GetNode().GetComponent<host::Animator>();
    EmissionColorPropertyID = host::Animator::StringToHash(EmissionName);
    AnimatorLightIsOnID = host::Animator::StringToHash("LightIsOn");
    MaterialBlock = {};
}

void LightObject::TryInitSoftSwitch() {
    if (!IsSoftSwitch) return;
    if (!IsInited()) InitDamageObject();
    host::MeshRenderer* renderer = Renderer.Get();
    if (!renderer) return;
    MaterialForSoftSwitch = LitMaterial();
    if (!MaterialForSoftSwitch) return;
    // Our materials have no emission map: the fade keeps the hue of the lit glass's own emission,
    // so a brake lamp glows red, not white. A lit material without emission fades in white.
    const host::Color e = MaterialForSoftSwitch->EmissionColor;
    const float peak = std::max({e.r, e.g, e.b});
    tint_ = peak > 0 ? host::Color{e.r / peak, e.g / peak, e.b / peak, 1} : host::Color{1, 1, 1, 1};
    if (const int slot = GlassSlot(); slot >= 0) {
        Materials[static_cast<std::size_t>(slot)] = MaterialForSoftSwitch;
        renderer->SetMaterials(Materials);
    }
    // Prepared after the lamp started, the lit glass would glow at full emission until the first
    // switch: show the state the lamp is already in.
    SetEmission(lightIsOn_ ? host::Color{1, 1, 1, 1} * Intensity : host::Color{0, 0, 0, 0});
}

void LightObject::Start() {
    lightIsOn_ = !EnableOnStart;
    Switch(EnableOnStart, true);
}

void LightObject::Switch(bool value, bool forceSwitch) {
    const bool on = value && !IsDead();
    if (on == lightIsOn_) return;
    lightIsOn_ = on;
    if (Renderer) {
        if (IsSoftSwitch) {
            StopRoutine(SoftSwitchRoutine);
            if (MaterialForSoftSwitch) SoftSwitchRoutine = StartRoutine(SoftSwitch(lightIsOn_, forceSwitch));
        } else if (!IsDead()) {
            HardSwitch();
        }
    }
    if (LightGO) LightGO->GetNode().SetActive(on);
    if (LightsAnimator && !IsDead()) LightsAnimator->SetBool(AnimatorLightIsOnID, lightIsOn_);
}

void LightObject::HardSwitch() {
    host::MeshRenderer* renderer = Renderer.Get();
    const int slot = GlassSlot();
    if (!renderer || slot < 0) return;
    std::shared_ptr<host::Material> glass = lightIsOn_ ? LitMaterial() : DefaultGlassMaterial;
    if (!glass) return;
    Materials[static_cast<std::size_t>(slot)] = std::move(glass);
    renderer->SetMaterials(Materials);
}

void LightObject::SetEmission(const host::Color& colour) {
    MaterialBlock.SetColor(EmissionName,
                           {colour.r * tint_.r, colour.g * tint_.g, colour.b * tint_.b, colour.a});
    if (Renderer) Renderer->SetPropertyBlock(MaterialBlock);
}

host::Routine LightObject::SoftSwitch(bool value, bool forceSwitch) {
    const host::Color white{1, 1, 1, 1}, black{0, 0, 0, 0};
    const host::Color target = value ? white * Intensity : black;
    // Every fade starts from its fixed colour, not from where an interrupted one stopped.
    const host::Color start = value ? black * Intensity : white;
    const float rate = value ? OnSwitchSpeed : OffSwitchSpeed;
    float timer = 0;
    if (forceSwitch) {
        SetEmission(target);
        SoftSwitchRoutine = {};
        co_return;
    }
    while (timer < 1) {
        SetEmission(host::Lerp(start, target, timer));
        timer += rate * GetTime().DeltaTime();
        co_await host::NextFrame();
    }
    SetEmission(target);
    SoftSwitchRoutine = {};
}

void LightObject::DoDeath() {
    GlassDO::DoDeath();
    if (LightsAnimator) LightsAnimator->SetBool("IsBroken", true);
    if (LightGO) LightGO->GetNode().SetActive(false);
}

}  // namespace Zorvan
