#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <tuple>
#include <vector>

#include "host/audio/AudioClip.h"
#include "host/core/Component.h"
#include "host/math/Vector3.h"
#include "host/reflect/AssetRef.h"
#include "host/reflect/EnumInfo.h"
#include "host/reflect/Fields.h"
#include "host/reflect/StateHash.h"

namespace host {

enum class AudioRolloffMode { Logarithmic, Linear };
ZORVAN_ENUM(AudioRolloffMode, Logarithmic, Linear)

// Distance attenuation of a fully 3-D sound, 0..1: full up to minDistance, then minDistance ÷
// distance (logarithmic) or a straight fall to silence at maxDistance (linear). Beyond
// maxDistance a logarithmic sound keeps the level it had there.
float AudioRolloff(AudioRolloffMode mode, float minDistance, float maxDistance, float distance);

// Plays one clip at a time, plus any number of overlapping one-shots, from its node's position.
// Playback is simulated by the host with game time (a non-looping clip stops at its end, after
// length ÷ pitch seconds; a time scale of 0 holds it), so headless runs are exact; the installed
// AudioDevice only renders what the host decided. UseUnscaledTime sources run on real time.
class AudioSource final : public Component {
public:
    AssetRef<AudioClip> ClipAsset;  // the authored clip ("clip:engine_low"), until SetClip
    float Volume = 1;               // 0..1
    float Pitch = 1;                // playback speed; 0 holds the clip, negatives count as 0
    bool Loop = false;
    bool PlayOnAwake = true;  // plays whenever the source is enabled with a clip
    bool Mute = false;
    float SpatialBlend = 0;   // 0: 2-D (no distance, no panning) .. 1: fully 3-D
    float MinDistance = 1;    // m: full volume within
    float MaxDistance = 500;  // m: where the fall ends
    AudioRolloffMode RolloffMode = AudioRolloffMode::Logarithmic;
    float DopplerLevel = 1;        // 0: no doppler shift
    bool UseUnscaledTime = false;  // plays on through pauses and slow motion (menus)

    static constexpr auto Fields() {
        return std::tuple_cat(
            Component::Fields(),
            FieldList(ZORVAN_FIELD(AudioSource, ClipAsset), ZORVAN_FIELD(AudioSource, Volume),
                      ZORVAN_FIELD(AudioSource, Pitch), ZORVAN_FIELD(AudioSource, Loop),
                      ZORVAN_FIELD(AudioSource, PlayOnAwake), ZORVAN_FIELD(AudioSource, Mute),
                      ZORVAN_FIELD(AudioSource, SpatialBlend), ZORVAN_FIELD(AudioSource, MinDistance),
                      ZORVAN_FIELD(AudioSource, MaxDistance), ZORVAN_FIELD(AudioSource, RolloffMode),
                      ZORVAN_FIELD(AudioSource, DopplerLevel), ZORVAN_FIELD(AudioSource, UseUnscaledTime)));
    }

    explicit AudioSource(Node& node);
    ~AudioSource() override;

    // The clip in use: the one set from code, else the authored one; none when there is none.
    std::shared_ptr<AudioClip> Clip() const;
    // A different clip stops the source's own playback (its one-shots play on). The clip's
    // resource key becomes the authored key, so copies and saved scenes keep it.
    void SetClip(std::shared_ptr<AudioClip> clip);

    // Starts the clip from the position SetTime gave (0 after a stop or the clip's end); from the
    // beginning when it is already playing or paused. Nothing happens without a clip or while the
    // source is disabled or inactive.
    void Play();
    // Stops the clip and every one-shot; the position goes back to 0.
    void Stop();
    // Holds the clip and the one-shots where they are; UnPause resumes them.
    void Pause();
    void UnPause();
    // The source's own clip is playing (paused counts as not playing).
    bool IsPlaying() const { return playing_ && !paused_; }
    bool IsPaused() const { return paused_; }
    // Seconds into the clip.
    float Time() const { return static_cast<float>(time_); }
    void SetTime(float seconds);

    // Plays `clip` once over whatever else the source plays, at the source's volume times
    // `volumeScale` and with its pitch and position. Ignored without a clip or while disabled.
    void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1);
    std::size_t OneShotCount() const { return oneShots_.size(); }

    // A fully 3-D source on a new node at `position`, playing `clip` once; the node is destroyed
    // when the clip ends. nullptr without a clip.
    static AudioSource* PlayClipAtPoint(Host& host, std::shared_ptr<AudioClip> clip, const Vector3& position,
                                        float volume = 1);

    void OnEnable() override;
    void OnDisable() override;
    void HashState(StateHasher& hasher) const;

private:
    friend class AudioSystem;

    static constexpr std::size_t MaxOneShots = 32;

    struct OneShot {
        std::shared_ptr<AudioClip> clip;
        float volumeScale;
        double time;
        std::uint64_t voice;
        bool mixed;  // reached a mix: it sounds, so it advances
    };

    // Called by the audio system at the start of each frame with the frame's clocks.
    void Advance(double gameDelta, double realDelta);
    void StopClip();

    mutable std::shared_ptr<AudioClip> clip_;
    bool playing_ = false;
    bool paused_ = false;
    bool mixed_ = false;
    double time_ = 0;
    std::uint64_t voice_ = 0;
    std::vector<OneShot> oneShots_;
    bool destroyWhenDone_ = false;
    bool hasLastPosition_ = false;
    Vector3 lastPosition_;
};

}  // namespace host
