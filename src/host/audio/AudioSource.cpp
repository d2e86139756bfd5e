/*
 * Keeps one source's playback state: its clip, the position in it and a list of one-shots. Play,
 * SetTime and PlayOneShot take a fresh voice id from the AudioSystem and leave the sound unmixed;
 * BuildMix marks it mixed when it enters a mix, and Advance moves just the mixed ones. So a
 * sound's first mix carries its exact start position, whenever in the frame it was started.
 */
#include "host/audio/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "host/audio/AudioSystem.h"
#include "host/core/Host.h"
#include "host/core/Node.h"

namespace host {

float AudioRolloff(AudioRolloffMode mode, float minDistance, float maxDistance, float distance) {
    const float lo = std::max(minDistance, 1e-3f);
    // Raising hi to at least lo keeps the bounds in order, which std::clamp requires.
    const float hi = std::max(maxDistance, lo);
    const float d = std::clamp(distance, lo, hi);
    if (mode == AudioRolloffMode::Linear) {
        // An empty range would make the division below 0 / 0, so the fall becomes a step at lo.
        if (hi <= lo) return distance <= lo ? 1.0f : 0.0f;
        return 1.0f - (d - lo) / (hi - lo);
    }
    // With distances 2 to 10 and a sound at 4, this gives 2 / 4 = 0.5, where linear gives 1 - 2 /
    // 8 = 0.75.
    return lo / d;
}

AudioSource::AudioSource(Node& node) : Component(node) {
    AudioSystem::Of(GetHost()).AddSource(*this);
}

std::shared_ptr<AudioClip> AudioSource::Clip() const {
    // The resolved clip is cached; while the lookup yields none, the next call asks again.
    if (!clip_ && !ClipAsset.Empty()) clip_ = ClipAsset.Shared(GetHost());
    return clip_;
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    // Setting the clip already in use leaves its playback undisturbed.
    if (clip == Clip()) return;
    StopClip();
    ClipAsset.SetKey(clip ? std::string_view(clip->Key()) : std::string_view());
    clip_ = std::move(clip);
}

void AudioSource::Play() {
    if (!IsActiveAndEnabled() || !Clip()) return;
    // A paused clip still has playing_ set, so it restarts too; a stopped one keeps the position
    // from SetTime.
    if (playing_) time_ = 0;
    playing_ = true;
    paused_ = false;
    mixed_ = false;
    voice_ = AudioSystem::Of(GetHost()).NextVoiceId();
}

void AudioSource::StopClip() {
    playing_ = false;
    paused_ = false;
    mixed_ = false;
    time_ = 0;
}

void AudioSource::Stop() {
    StopClip();
    oneShots_.clear();
}

void AudioSource::Pause() {
    if (playing_ || !oneShots_.empty()) paused_ = true;
}

void AudioSource::UnPause() {
    paused_ = false;
}

void AudioSource::SetTime(float seconds) {
    const auto clip = Clip();
    const double length = clip ? clip->LengthPrecise() : 0.0;
    // NaN and infinity become 0, and without a clip the length of 0 forces the position to 0.
    const double t = std::isfinite(seconds) ? std::clamp(static_cast<double>(seconds), 0.0, length) : 0.0;
    if (t == time_) return;
    time_ = t;
    // A jump while sounding is a new start for the backends.
    if (playing_) {
        voice_ = AudioSystem::Of(GetHost()).NextVoiceId();
        mixed_ = false;
    }
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) {
    if (!clip || !IsActiveAndEnabled()) return;
    if (oneShots_.size() >= MaxOneShots) oneShots_.erase(oneShots_.begin());  // the oldest gives way
    const float scale = std::isfinite(volumeScale) ? std::max(volumeScale, 0.0f) : 0.0f;
    oneShots_.push_back({std::move(clip), scale, 0.0, AudioSystem::Of(GetHost()).NextVoiceId(), false});
}

AudioSource* AudioSource::PlayClipAtPoint(Host& host, std::shared_ptr<AudioClip> clip,
                                          const Vector3& position, float volume) {
    if (!clip) return nullptr;
    Node& node = host.CreateNode("One shot audio");
    node.SetPosition(position);
    auto* source = node.AddComponent<AudioSource>();
    // PlayOnAwake cannot start the sound before this point, as there is no clip, hence the
    // explicit Play below.
    source->SetClip(std::move(clip));
    source->SpatialBlend = 1;
    source->Volume = volume;
    source->destroyWhenDone_ = true;
    source->Play();
    if (!source->playing_) host.Destroy(node);  // created inactive (inside a batch, say): nothing to wait for
    return source;
}

AudioSource::~AudioSource() {
    // Looks the system up without Of, which would install a new one if it were already gone.
    if (AudioSystem* system = GetHost().Service<AudioSystem>()) {
        system->SourceDisabled(*this);  // normally gone already, with OnDisable
        system->SourceGone();
    }
}

void AudioSource::OnEnable() {
    AudioSystem::Of(GetHost()).SourceEnabled(*this);
    if (PlayOnAwake) Play();
}

void AudioSource::OnDisable() {
    if (AudioSystem* system = GetHost().Service<AudioSystem>()) system->SourceDisabled(*this);
    Stop();
    // Forgetting the position keeps a move made while disabled from counting as velocity in the
    // next mix.
    hasLastPosition_ = false;
}

void AudioSource::Advance(double gameDelta, double realDelta) {
    // At pitch 2 a 0.016 s frame advances the clip by 0.032 s.
    const double dt = (UseUnscaledTime ? realDelta : gameDelta) * std::max(Pitch, 0.0f);
    if (!paused_ && dt > 0) {
        if (playing_ && mixed_) {
            const auto clip = Clip();
            const double length = clip ? clip->LengthPrecise() : 0.0;
            time_ += dt;
            if (length <= 0)
                StopClip();
            else if (time_ >= length) {
                // Looping keeps the overshoot: a 2 s clip reaching 2.05 s goes on from 0.05 s. The
                // length check above keeps zero out of fmod.
                if (Loop)
                    time_ = std::fmod(time_, length);
                else
                    StopClip();
            }
        }
        std::erase_if(oneShots_, [dt](OneShot& s) {
            if (!s.mixed) return false;
            s.time += dt;
            return s.time >= s.clip->LengthPrecise();
        });
    }
    // A paused clip still counts as playing here, so it holds off the node's destruction.
    if (destroyWhenDone_ && !playing_ && oneShots_.empty() && !IsPendingDestroy())
        GetHost().Destroy(GetNode());
}

void AudioSource::HashState(StateHasher& hasher) const {
    hasher.Add(playing_);
    hasher.Add(paused_);
    hasher.Add(time_);
    hasher.Add(static_cast<std::int64_t>(oneShots_.size()));
    for (const OneShot& s : oneShots_) {
        hasher.Add(s.clip->Name());
        hasher.Add(s.time);
    }
}

}  // namespace host
