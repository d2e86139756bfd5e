#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "host/audio/AudioDevice.h"

namespace host {
class AudioSource;
}

namespace engine {

// The headless audio backend: plays nothing and keeps what it was told, the last mix (each
// source's clip, volume, pitch, playing state and position) and every voice that started.
class RecordingAudio final : public host::AudioDevice {
public:
    struct Start {
        std::int64_t frame;
        std::uint64_t sourceId;
        bool oneShot;
        std::shared_ptr<const host::AudioClip> clip;
        float volume;
        float gain;
        float pitch;
    };

    void Mix(const host::AudioMix& mix) override;
    bool Muted() const override { return true; }

    const host::AudioMix& Last() const { return last_; }
    std::int64_t MixCount() const { return mixes_; }
    // The source's own clip in the last mix; null when it was not playing or paused.
    const host::AudioVoice* Voice(const host::AudioSource& source) const;
    // The source's one-shots in the last mix, oldest first.
    std::vector<const host::AudioVoice*> OneShots(const host::AudioSource& source) const;
    // Every voice start (a voice id first seen), in order; the oldest half goes past MaxStarts.
    static constexpr std::size_t MaxStarts = 100000;
    const std::vector<Start>& Starts() const { return starts_; }
    void ClearStarts() { starts_.clear(); }

private:
    host::AudioMix last_;
    std::int64_t mixes_ = 0;
    std::vector<std::uint64_t> previous_;
    std::vector<std::uint64_t> current_;
    std::vector<Start> starts_;
};

}  // namespace engine
