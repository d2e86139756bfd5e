#include "engine/audio/RecordingAudio.h"

#include "host/audio/AudioSource.h"

namespace engine {

void RecordingAudio::Mix(const host::AudioMix& mix) {
    last_ = mix;
    ++mixes_;
    std::unordered_set<std::uint64_t> current;
    for (const host::AudioVoice& v : mix.voices) {
        current.insert(v.id);
        if (!previous_.contains(v.id))
            starts_.push_back({mix.frame, v.sourceId, v.oneShot, v.clip, v.volume, v.gain, v.pitch});
    }
    // A long headless session keeps only the recent history.
    if (starts_.size() > MaxStarts) starts_.erase(starts_.begin(), starts_.begin() + MaxStarts / 2);
    previous_.swap(current);
}

const host::AudioVoice* RecordingAudio::Voice(const host::AudioSource& source) const {
    for (const host::AudioVoice& v : last_.voices)
        if (v.sourceId == source.InstanceId() && !v.oneShot) return &v;
    return nullptr;
}

std::vector<const host::AudioVoice*> RecordingAudio::OneShots(const host::AudioSource& source) const {
    std::vector<const host::AudioVoice*> out;
    for (const host::AudioVoice& v : last_.voices)
        if (v.sourceId == source.InstanceId() && v.oneShot) out.push_back(&v);
    return out;
}

}  // namespace engine
