/*
 * Drives audio from two host events: BeforeFrame advances the enabled sources, LateFrame turns
 * their state into a mix of voices. Sources join sources_ when constructed and enabled_ while
 * enabled, and listeners keep a list of their own. BuildMix also sets the mixed flags that Advance
 * waits for, and remembers positions from which the next mix derives velocities.
 */
#include "host/audio/AudioSystem.h"

#include <algorithm>
#include <memory>

#include "host/audio/AudioListener.h"
#include "host/audio/AudioSource.h"
#include "host/core/Host.h"
#include "host/core/Node.h"
#include "host/math/Mathf.h"

namespace host {

namespace {

// Frame-to-frame velocities jump when something is teleported; beyond this the doppler shift
// would only be a glitch.
constexpr float MaxDopplerSpeed = 150;  // m/s

// A vector of 300 m/s with a cap of 150 is scaled by 0.5; a zero vector is never divided by its
// length.
Vector3 ClampLength(const Vector3& v, float max) {
    const float m = v.Magnitude();
    return m > max ? v * (max / m) : v;
}

}  // namespace

AudioSystem::AudioSystem(Host& host) : host_(host) {
    // Both handlers capture this, so the subscriptions are members and end with the system.
    beforeFrame_ = host.BeforeFrame.Subscribe([this](float) { Advance(); });
    lateFrame_ = host.LateFrame.Subscribe([this] { BuildMix(); });
}

AudioSystem::~AudioSystem() = default;

AudioSystem& AudioSystem::Of(Host& host) {
    if (AudioSystem* system = host.Service<AudioSystem>()) return *system;
    return host.Install(std::make_unique<AudioSystem>(host));
}

AudioListener* AudioSystem::ActiveListener() const {
    // Walks from the latest enabled back, skipping listeners that are gone or whose node is
    // inactive.
    for (auto it = listeners_.rbegin(); it != listeners_.rend(); ++it)
        if (AudioListener* l = it->Get(); l && l->IsActiveAndEnabled()) return l;
    return nullptr;
}

void AudioSystem::AddSource(AudioSource& source) {
    // The id is stored beside the Ref because a freed source can no longer be asked for it.
    sources_.push_back({Ref<AudioSource>(source), source.InstanceId()});
}

void AudioSystem::SourceEnabled(AudioSource& source) {
    // The binary search relies on enabled_ staying sorted by instance id; a source already listed
    // is not inserted twice.
    const auto at =
        std::lower_bound(enabled_.begin(), enabled_.end(), source.InstanceId(),
                         [](const AudioSource* s, std::uint64_t id) { return s->InstanceId() < id; });
    if (at == enabled_.end() || *at != &source) enabled_.insert(at, &source);
}

void AudioSystem::SourceDisabled(AudioSource& source) {
    const auto at =
        std::lower_bound(enabled_.begin(), enabled_.end(), source.InstanceId(),
                         [](const AudioSource* s, std::uint64_t id) { return s->InstanceId() < id; });
    // Does nothing for an absent source, so OnDisable and the destructor can both call it. The
    // list holds raw pointers, so a source must leave it before being freed.
    if (at != enabled_.end() && *at == &source) enabled_.erase(at);
}

void AudioSystem::ListenerEnabled(AudioListener& listener) {
    // Removing the listener first moves a re-enabled one to the back without a duplicate.
    ListenerDisabled(listener);
    listeners_.emplace_back(listener);
}

void AudioSystem::ListenerDisabled(AudioListener& listener) {
    std::erase_if(listeners_, [&](const Ref<AudioListener>& r) { return !r || r.Get() == &listener; });
}

void AudioSystem::Advance() {
    const auto& time = host_.GetTime();
    const double game = time.DeltaTime();
    const double real = time.UnscaledDeltaTime();
    advancing_ = enabled_;
    // A source disabled by an earlier one's Advance is still in the copy, so each is checked
    // again.
    for (AudioSource* s : advancing_)  // Advance may destroy nodes, never sources now
        if (s->IsActiveAndEnabled()) s->Advance(game, real);
}

void AudioSystem::BuildMix() {
    const auto& time = host_.GetTime();
    const float dt = time.DeltaTime();
    mix_.frame = time.FrameCount();
    mix_.timeScale = time.TimeScale();
    mix_.voices.clear();

    const AudioListener* listener = ActiveListener();
    mix_.hasListener = listener != nullptr;
    mix_.listenerPosition = listener ? listener->GetNode().Position() : Vector3{};
    mix_.listenerRotation = listener ? listener->GetNode().Rotation() : Quaternion{};
    const std::uint64_t listenerId = listener ? listener->InstanceId() : 0;
    Vector3 listenerVelocity;
    // Needs the same listener as in the last mix; otherwise switching between two would look like
    // a huge velocity.
    if (listenerId != 0 && listenerId == lastListener_ && dt > 0)
        listenerVelocity = (mix_.listenerPosition - lastListenerPosition_) / dt;
    lastListener_ = listenerId;
    lastListenerPosition_ = mix_.listenerPosition;
    const Quaternion toListener = Inverse(mix_.listenerRotation);
    const float master = Mathf::Clamp01(MasterVolume);

    if (pruneNeeded_)
        std::erase_if(sources_, [&](const Entry& e) {
            // Drops entries whose source is gone and collects their ids for the device.
            if (e.source) return false;
            removed_.push_back(e.id);
            return true;
        });
    pruneNeeded_ = false;
    for (AudioSource* source : enabled_) {
        AudioSource& s = *source;
        if (!s.IsActiveAndEnabled()) continue;
        const Vector3 position = s.GetNode().Position();
        Vector3 velocity;
        // Positions are recorded before silent sources are skipped, so a sound started later has a
        // velocity in its first mix.
        if (s.hasLastPosition_ && dt > 0) velocity = (position - s.lastPosition_) / dt;
        s.hasLastPosition_ = true;
        s.lastPosition_ = position;
        if (!s.playing_ && s.oneShots_.empty()) continue;

        const float blend = Mathf::Clamp01(s.SpatialBlend);
        const Vector3 offset = position - mix_.listenerPosition;
        const float distance = offset.Magnitude();
        // The blend fades distance in: a rolloff of 0.2 at blend 0.5 gives 0.6.
        const float spatial =
            Mathf::Lerp(1.0f, AudioRolloff(s.RolloffMode, s.MinDistance, s.MaxDistance, distance), blend);
        const float volume = Mathf::Clamp01(s.Volume);
        // A muted source still enters the mix with gain 0, so its playback keeps advancing.
        const float gain = s.Mute ? 0.0f : volume * master * spatial;
        const float pitch = std::max(s.Pitch, 0.0f);
        AudioVoice v;
        v.sourceId = s.InstanceId();
        v.pitch = pitch;
        v.rate = pitch * (s.UseUnscaledTime ? 1.0f : mix_.timeScale);
        v.paused = s.paused_;
        v.spatialBlend = blend;
        v.position = toListener * offset;
        // The cap applies before DopplerLevel, so at level 2 and full blend the result can reach
        // 300 m/s.
        v.velocity = ClampLength(toListener * (velocity - listenerVelocity), MaxDopplerSpeed) *
                     (std::max(s.DopplerLevel, 0.0f) * blend);
        if (s.playing_) {
            v.id = s.voice_;
            v.clip = s.Clip();
            v.volume = volume;
            v.gain = gain;
            v.loop = s.Loop;
            v.time = s.time_;
            mix_.voices.push_back(v);
            s.mixed_ = true;
        }
        // One-shots reuse v with the pitch, position and velocity set above. The clip's voice was
        // pushed first, as a copy, so marking v as a one-shot does not affect it.
        for (AudioSource::OneShot& shot : s.oneShots_) {
            v.id = shot.voice;
            v.oneShot = true;
            v.clip = shot.clip;
            v.volume = volume * shot.volumeScale;
            v.gain = gain * shot.volumeScale;
            v.loop = false;
            v.time = shot.time;
            mix_.voices.push_back(v);
            shot.mixed = true;
        }
    }
    // Swapping and clearing hands each removed id over in a single mix.
    mix_.removedSources.swap(removed_);
    removed_.clear();
    // The mix is built and sounds are marked mixed even without a device, so playback advances all
    // the same.
    if (AudioDevice* device = host_.Service<AudioDevice>()) device->Mix(mix_);
}

}  // namespace host
