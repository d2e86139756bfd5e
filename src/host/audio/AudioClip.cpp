/*
 * Builds clips from float or 16-bit samples and reads both back as floats. Each constructor fills
 * one of the two sample vectors and sets the format to match, which single-sample reads use to
 * pick the vector. Bulk copies go through those reads, so the conversion sits in one place.
 */
#include "host/audio/AudioClip.h"

#include "host/core/Assert.h"

#include <utility>

namespace host {

namespace {

int CheckedFrames(int channels, int frequency, std::size_t samples) {
    ZORVAN_ASSERT(channels == 1 || channels == 2, "an audio clip has 1 or 2 channels");
    ZORVAN_ASSERT(frequency > 0, "an audio clip's frequency must be positive");
    return channels == 1 || channels == 2 ? static_cast<int>(samples / static_cast<std::size_t>(channels))
                                          : 0;
}

}  // namespace

// frames_ is declared before floats_, so the size is read before the vector is moved from.
AudioClip::AudioClip(std::string name, int channels, int frequency, std::vector<float> samples)
    : name_(std::move(name)),
      channels_(channels),
      frequency_(frequency),
      frames_(CheckedFrames(channels, frequency, samples.size())),
      format_(SampleFormat::Float32),
      floats_(std::move(samples)) {
    // Seven stereo samples make 3 frames, so 6 samples are kept.
    floats_.resize(static_cast<std::size_t>(frames_) * channels_);
}

AudioClip::AudioClip(std::string name, int channels, int frequency, std::vector<std::int16_t> samples)
    : name_(std::move(name)),
      channels_(channels),
      frequency_(frequency),
      frames_(CheckedFrames(channels, frequency, samples.size())),
      format_(SampleFormat::Int16),
      ints_(std::move(samples)) {
    ints_.resize(static_cast<std::size_t>(frames_) * channels_);
}

float AudioClip::Sample(int frame, int channel) const {
    if (frame < 0 || frame >= frames_ || channel < 0 || channel >= channels_) return 0;
    const std::size_t i = static_cast<std::size_t>(frame) * channels_ + channel;
    return format_ == SampleFormat::Float32 ? floats_[i] : static_cast<float>(ints_[i]) / 32768.0f;
}

void AudioClip::GetData(std::span<float> out, int offset) const {
    // Without frames the modulo below would divide by zero.
    if (frames_ == 0) {
        for (float& s : out)
            s = 0;
        return;
    }
    // The second modulo brings negative offsets into range: with 10 frames, -1 gives 9 and 23
    // gives 3.
    int frame = ((offset % frames_) + frames_) % frames_;
    std::size_t i = 0;
    while (i < out.size()) {
        for (int c = 0; c < channels_ && i < out.size(); ++c)
            out[i++] = Sample(frame, c);
        if (++frame == frames_) frame = 0;
    }
}

}  // namespace host
