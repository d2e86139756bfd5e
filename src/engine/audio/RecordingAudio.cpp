/*
 * Keeps a copy of each mix and logs a start for each voice id that the mix before did not list.
 * Voice and OneShots look only at that copy, so the pointers they return hold until the next Mix.
 */
#include "engine/audio/RecordingAudio.h"

#include <algorithm>

#include "host/audio/AudioSource.h"

namespace engine {

void RecordingAudio::Mix(const host::AudioMix& mix) {
    last_ = mix;
    ++mixes_;
    // Sorted id lists, kept between frames, so a steady mix allocates nothing.
    current_.clear();
    for (const host::AudioVoice& v : mix.voices) {
        current_.push_back(v.id);
        if (!std::binary_search(previous_.begin(), previous_.end(), v.id))
            starts_.push_back({mix.frame, v.sourceId, v.oneShot, v.clip, v.volume, v.gain, v.pitch});
    }
    // A long headless session keeps only the recent history.
    if (starts_.size() > MaxStarts) starts_.erase(starts_.begin(), starts_.begin() + MaxStarts / 2);
    // Sorted for the binary search of the next mix. A voice id that misses a mix counts as a new
    // start when it returns.
    std::sort(current_.begin(), current_.end());
    previous_.swap(current_);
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
