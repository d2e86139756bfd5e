/*
 * Drives a car's engine, turbo, boost and backfire sounds from its running state. Start finds the
 * car, works out the pitch range, resolves the clips and builds one audio source per engine clip;
 * Update then sets pitch and volume from engine speed and turbo pressure. Backfires come as events
 * instead. EngineSources and EngineSourcesRanges are read by the same index, so their order, from
 * low to high revs, must agree.
 */
#include "feedback/CarSFX.h"

#include <string>

#include "host/core/Host.h"
#include "host/core/Node.h"
#include "host/core/Time.h"
#include "host/math/Mathf.h"
#include "host/reflect/Clone.h"
#include "host/reflect/StateHash.h"
#include "vehicle/CarController.h"

namespace Zorvan {

namespace {

using host::Mathf::Clamp01;
using host::Mathf::InverseLerp;
using host::Mathf::Lerp;

constexpr float BlowOffTurbo = 0.2f;     // pressure above which a lift vents
constexpr float BlowOffThrottle = 0.2f;  // throttle below which the driver has lifted
constexpr float FadeInBelow = 0.2f;      // share of the rpm range a layer fades in over
constexpr float FadeOutAbove = 0.3f;     // and out over

}  // namespace

void CarSFX::Start() {
    VehicleSFX::Start();
    if (!started_) return;
    Car = dynamic_cast<CarController*>(Vehicle.Get());
    if (!Car) {
        GetLog().Error("[{0}] CarSFX without CarController in parent", GetNode().Name());
        SetEnabled(false);
        return;
    }
    // The update methods return early for a feature the engine lacks, so a source that is already
    // playing has to be stopped here.
    if (!Car->Engine.EnableBoost && BoostSource) BoostSource->Stop();
    if (!Car->Engine.EnableTurbo && TurboSource) TurboSource->Stop();
    if (EngineCylinders > 0) {
        // A four-stroke fires every cylinder once in two turns.
        const float perRpm = static_cast<float>(EngineCylinders) / 120 / EngineClipFiringHz;
        // With 6 cylinders and a 150 Hz clip, perRpm is 1/3000: 900 rpm gives pitch 0.3 and 6000
        // rpm gives pitch 2.
        MinEnginePitch = Car->MinRPM() * perRpm;
        MaxEnginePitch = Car->MaxRPM() * perRpm;
    }
    // Backfires pick their pop from a stream of their own, so the car's sound never moves the
    // scene's random numbers.
    random_.Seed(0x5fd1'b0a3ull ^ Car->InstanceId());
    backFire_ = Car->BackFireAction.Subscribe([this] { OnBackFire(); });
    blowOffClip_ = TurboBlowOffClip.Shared(GetHost());
    // Clips that do not resolve are left out, so a random pick cannot land on an empty entry.
    for (const auto& ref : BackFireClips)
        if (auto clip = ref.Shared(GetHost())) backFireClips_.push_back(std::move(clip));

    // Unresolved clips close up while keeping their order, so low and high alone become a
    // two-layer set.
    std::vector<std::shared_ptr<host::AudioClip>> clips;
    for (const auto* ref : {&LowEngineClip, &MediumEngineClip, &HighEngineClip})
        if (auto clip = ref->Shared(GetHost())) clips.push_back(std::move(clip));
    // Each entry is the upper end of a layer's full-volume band, as a share of the rev range; the
    // last one reaches 1 so that the top layer never fades out at high revs.
    if (clips.size() == 3)
        EngineSourcesRanges = {0.3f, 0.6f, 1.0f};
    else if (clips.size() == 2)
        EngineSourcesRanges = {0.3f, 1.0f};
    if (clips.empty()) return;
    if (!EngineSourceRef) {
        GetLog().Error("Engine source is NULL");
        return;
    }
    BuildEngineLayers(clips);
}

// Makes one source per clip. The template itself serves the first clip it already carries, and the
// others get a clone beside it under the same parent. If the template carries no clip it matches
// nothing, because the list holds no nulls.
void CarSFX::BuildEngineLayers(const std::vector<std::shared_ptr<host::AudioClip>>& clips) {
    host::AudioSource& templ = *EngineSourceRef;
    host::Node& templNode = templ.GetNode();
    const auto carried = templ.Clip();
    bool templateUsed = false;
    for (std::size_t i = 0; i < clips.size(); ++i) {
        host::AudioSource* layer = nullptr;
        if (!templateUsed && carried == clips[i]) {
            layer = &templ;
            templateUsed = true;
        } else if (host::AudioSource* copy = host::Clone(templ, templNode.Parent())) {
            copy->SetClip(clips[i]);
            copy->Play();
            layer = copy;
        }
        if (!layer) continue;
        layer->GetNode().SetName("Engine source (" + std::to_string(i) + ")");
        EngineSources.emplace_back(*layer);
    }
    // A template that serves no layer would stay behind as an extra source.
    if (!templateUsed) GetHost().Destroy(templ);
}

void CarSFX::Update() {
    VehicleSFX::Update();
    if (!Car) return;
    UpdateEngine();
    UpdateTurbo();
    UpdateBoost();
}

void CarSFX::UpdateEngine() {
    // Equal minimum and maximum revs would divide by zero, so t is then taken as 0.
    const float span = Car->MaxRPM() - Car->MinRPM();
    float t = span != 0 ? (Car->EngineRPM - Car->MinRPM()) / span : 0.0f;
    if (EngineSources.empty()) {
        if (EngineSourceRef) EngineSourceRef->Pitch = Lerp(MinEnginePitch, MaxEnginePitch, t);
        return;
    }
    if (EngineSources.size() < 2) return;
    t = Clamp01(t);
    const float pitch = Lerp(MinEnginePitch, MaxEnginePitch, t);
    // Each layer is at full volume inside its own band and fades outside it. With bands 0.3, 0.6
    // and 1 and t = 0.4, the low layer is 0.1 past its end and gets (0.3 - 0.1) / 0.3 = 0.67, the
    // middle one gets 1, and the high one is 0.2 short of its start and gets 0.
    for (std::size_t i = 0; i < EngineSources.size() && i < EngineSourcesRanges.size(); ++i) {
        host::AudioSource* layer = EngineSources[i].Get();
        if (!layer) continue;
        layer->Pitch = pitch;
        float volume = 1;
        if (i > 0 && t < EngineSourcesRanges[i - 1])
            volume = InverseLerp(FadeInBelow, 0, EngineSourcesRanges[i - 1] - t);
        else if (t > EngineSourcesRanges[i])
            volume = InverseLerp(FadeOutAbove, 0, t - EngineSourcesRanges[i]);
        layer->Volume = volume;
        // A silent layer is stopped rather than played at zero volume, and started again once it
        // becomes audible.
        if (host::Mathf::Approximately(volume, 0)) {
            if (layer->IsPlaying()) layer->Stop();
        } else if (!layer->IsPlaying()) {
            layer->Play();
        }
    }
}

void CarSFX::UpdateTurbo() {
    if (!Car->Engine.EnableTurbo || !TurboSource) return;
    const float turbo = Car->CurrentTurbo;
    TurboSource->Volume = Lerp(0, MaxTurboVolume, turbo);
    TurboSource->Pitch = Lerp(MinTurboPith, MaxTurboPith, turbo);
    const float now = GetTime().RealtimeSinceStartup();
    // Lifting off and changing gear both vent the turbo. Either condition can hold for many
    // frames, so the minimum interval is what keeps one lift from sounding again on each of them.
    if (turbo > BlowOffTurbo && (Car->CurrentAcceleration < BlowOffThrottle || Car->InChangeGear()) &&
        now - LastBlowOffTime > MinTimeBetweenBlowOffSounds) {
        // Louder with more pressure: at turbo 0.6 and the default maximum of 0.5, the volume is
        // 0.3.
        PlayOneShot(blowOffClip_, MaxBlowOffVolume * turbo);
        LastBlowOffTime = now;
    }
}

// Play and Stop are called only when the source disagrees with the car, not on every frame.
void CarSFX::UpdateBoost() {
    if (!Car->Engine.EnableBoost || !BoostSource) return;
    if (Car->InBoost && !BoostSource->IsPlaying())
        BoostSource->Play();
    else if (!Car->InBoost && BoostSource->IsPlaying())
        BoostSource->Stop();
}

void CarSFX::OnBackFire() {
    // Backfires arrive by event, not through Update, so the enabled state has to be checked here.
    if (backFireClips_.empty() || !IsActiveAndEnabled()) return;
    PlayOneShot(
        backFireClips_[static_cast<std::size_t>(random_.Range(0, static_cast<int>(backFireClips_.size())))],
        1);
}

void CarSFX::HashState(host::StateHasher& hasher) const {
    VehicleSFX::HashState(hasher);
    hasher.Add(LastBlowOffTime);
    hasher.Add(static_cast<std::int64_t>(EngineSources.size()));
}

}  // namespace Zorvan
