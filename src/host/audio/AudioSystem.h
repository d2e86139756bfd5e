#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/audio/AudioDevice.h"
#include "host/core/Event.h"
#include "host/core/Ref.h"
#include "host/math/Vector3.h"

namespace host {

class AudioListener;
class AudioSource;
class Host;

// The host's side of sound: advances every source's playback with the frame's clocks at the start
// of each frame, and after LateUpdate works out what is heard (listener, distances, volumes) and
// hands it to the installed AudioDevice, if any. Created with the first source or listener.
class AudioSystem {
public:
    explicit AudioSystem(Host& host);
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // The host's audio system, installed on first use.
    static AudioSystem& Of(Host& host);

    float MasterVolume = 1;  // 0..1, over every source

    AudioListener* ActiveListener() const;
    // What was handed to the device at the end of the last frame.
    const AudioMix& LastMix() const { return mix_; }
    std::size_t SourceCount() const { return sources_.size(); }

private:
    friend class AudioSource;
    friend class AudioListener;

    struct Entry {
        Ref<AudioSource> source;
        std::uint64_t id;
    };

    void AddSource(AudioSource& source);
    void SourceEnabled(AudioSource& source);
    void SourceDisabled(AudioSource& source);
    void SourceGone() { pruneNeeded_ = true; }
    void ListenerEnabled(AudioListener& listener);
    void ListenerDisabled(AudioListener& listener);
    std::uint64_t NextVoiceId() { return ++lastVoice_; }
    void Advance();
    void BuildMix();

    Host& host_;
    std::vector<Entry> sources_;  // creation order
    // The enabled ones (between OnEnable and OnDisable), in creation order: a race's field
    // carries thousands of sources on cars parked inactive, and every frame walked them all.
    std::vector<AudioSource*> enabled_;
    std::vector<AudioSource*> advancing_;        // the frame's copy: Advance may enable or disable some
    bool pruneNeeded_ = false;                   // a source was freed since the last mix
    std::vector<Ref<AudioListener>> listeners_;  // enable order, the active one last
    std::vector<std::uint64_t> removed_;
    AudioMix mix_;
    std::uint64_t lastVoice_ = 0;
    std::uint64_t lastListener_ = 0;
    Vector3 lastListenerPosition_;
    Subscription beforeFrame_;
    Subscription lateFrame_;
};

}  // namespace host
