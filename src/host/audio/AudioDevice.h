#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/audio/AudioClip.h"
#include "host/math/Quaternion.h"
#include "host/math/Vector3.h"

namespace host {

// One sounding voice as the host's audio simulation sees it at the end of a frame: a source's own
// clip, or one of its one-shots. Everything a backend needs is already worked out here (volume,
// distance, time scale), so every backend plays the same thing.
struct AudioVoice {
    std::uint64_t id = 0;        // new for each start: a changed id means "start again at `time`"
    std::uint64_t sourceId = 0;  // the AudioSource's InstanceId
    bool oneShot = false;
    std::shared_ptr<const AudioClip> clip;
    float volume = 1;  // the source's volume (times the one-shot's scale), 0..1
    float gain = 1;    // what is heard: volume, mute, master volume and distance applied
    float pitch = 1;   // the source's pitch
    float rate = 1;    // playback speed against real time: pitch times the time scale (0: held)
    bool loop = false;
    bool paused = false;
    double time = 0;  // s into the clip, by the host's clock
    float spatialBlend = 0;
    // The source seen from the listener: x right, y up, z forward (m), and its velocity relative to
    // the listener in the same frame (m/s), scaled by the source's doppler level and blend.
    Vector3 position;
    Vector3 velocity;
};

// What the host hands the device once per frame, after LateUpdate.
struct AudioMix {
    std::int64_t frame = 0;
    bool hasListener = false;
    Vector3 listenerPosition;
    Quaternion listenerRotation;
    float timeScale = 1;
    // Every playing or paused voice, sources in creation order, each source's own clip before its
    // one-shots.
    std::vector<AudioVoice> voices;
    // Sources destroyed since the previous mix: a backend releases what it kept for them.
    std::vector<std::uint64_t> removedSources;
};

// The sound backend (OpenAL, or the recording one for headless runs), installed into the host as
// host.Install<host::AudioDevice>(...). It only plays what it is told: playback positions, ends of
// clips and destruction of finished sources are decided by the host, by game time.
class AudioDevice {
public:
    virtual ~AudioDevice();
    AudioDevice() = default;
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    virtual void Mix(const AudioMix& mix) = 0;
    // True when nothing is heard (no sound hardware, or a recording backend).
    virtual bool Muted() const = 0;
};

}  // namespace host
