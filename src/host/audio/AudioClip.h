#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace host {

// Sampled sound: PCM frames, one sample per channel each, interleaved, either as floats (-1..1) or
// as 16-bit integers. Immutable once made, so backends may upload it once and share it; clips are
// handed around as shared pointers and served by key through host::Resources ("clip:engine_low").
class AudioClip {
public:
    enum class SampleFormat { Float32, Int16 };

    // `channels` is 1 or 2 and `frequency` positive (std::invalid_argument otherwise); a trailing
    // partial frame is dropped.
    AudioClip(std::string name, int channels, int frequency, std::vector<float> samples);
    AudioClip(std::string name, int channels, int frequency, std::vector<std::int16_t> samples);

    const std::string& Name() const { return name_; }
    // The resource key the clip was served under; empty for clips made in code.
    const std::string& Key() const { return key_; }
    void SetKey(std::string key) { key_ = std::move(key); }

    int Channels() const { return channels_; }
    int Frequency() const { return frequency_; }                          // frames per second
    int Samples() const { return frames_; }                               // frames (samples per channel)
    float Length() const { return static_cast<float>(LengthPrecise()); }  // s
    double LengthPrecise() const { return static_cast<double>(frames_) / frequency_; }
    SampleFormat Format() const { return format_; }

    // The raw interleaved data; the other format's span is empty.
    std::span<const float> FloatData() const { return floats_; }
    std::span<const std::int16_t> Int16Data() const { return ints_; }
    // One sample as a float in -1..1; 0 outside the clip.
    float Sample(int frame, int channel = 0) const;
    // Copies interleaved float samples starting at frame `offset` (wrapping around the end, as a
    // looping clip does) until `out` is full.
    void GetData(std::span<float> out, int offset) const;

private:
    std::string name_;
    std::string key_;
    int channels_;
    int frequency_;
    int frames_;
    SampleFormat format_;
    std::vector<float> floats_;
    std::vector<std::int16_t> ints_;
};

}  // namespace host
