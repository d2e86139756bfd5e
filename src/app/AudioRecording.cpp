/*
 * Renders a run's sound into memory and turns it into a WAV file. The constructor hands a loopback
 * device to the host, Capture is called after each frame to pull the sound that has fallen due,
 * and Write encodes everything gathered so far. The count of rendered frames ties the samples to
 * the host's clock, so the recording stays as long as the run.
 */
#include "app/AudioRecording.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/audio/OpenAlAudio.h"
#include "engine/files/OutputFile.h"
#include "host/audio/AudioListener.h"
#include "host/core/Host.h"
#include "host/core/Node.h"
#include "host/core/Time.h"
#include "host/render/Camera.h"

namespace app {

AudioRecording::AudioRecording(host::Host& host) : host_(host) {
    auto device = engine::OpenAlAudio::Loopback(host, Frequency);
    // The plain pointer is taken before ownership moves to the host, so it is borrowed and good
    // only while the host keeps this device installed.
    device_ = device.get();
    host.Install<host::AudioDevice>(std::move(device));
}

AudioRecording::~AudioRecording() = default;

bool AudioRecording::Ok() const {
    return device_ && !device_->Muted();
}

void AudioRecording::Capture() {
    if (!Ok()) return;
    // Counted from the clock, so frames of any length add up without drifting.
    const auto due = static_cast<std::int64_t>(std::llround(host_.GetTime().RealtimePrecise() * Frequency));
    // At 48000 Hz a clock of 0.05 s makes 2400 frames due; if 1600 are already rendered, 800 are
    // requested now. When the clock has not moved on by a whole frame, nothing is rendered.
    if (due <= rendered_) return;
    const std::vector<float> out = device_->Render(static_cast<int>(due - rendered_));
    samples_.insert(samples_.end(), out.begin(), out.end());
    rendered_ = due;
}

bool AudioRecording::Write(const std::filesystem::path& path, std::string& error) const {
    return engine::WriteOutputFile(path, WavBytes(samples_, 2, Frequency), error);
}

void AddCarListener(host::Host& host, host::Node& car) {
    car.AddComponent<host::AudioListener>();
    host::Node& eye = host.CreateNode("Recording camera");
    eye.SetParent(&car, false);
    eye.SetLocalPosition({0, 2.2f, -6.5f});
    eye.AddComponent<host::Camera>();
}

// Writes a 44-byte header followed by the samples, low byte first as WAV requires, whatever the
// byte order of the machine.
std::string WavBytes(const std::vector<float>& interleaved, int channels, int frequency) {
    std::string out;
    const auto data = static_cast<std::uint32_t>(interleaved.size() * 2);
    out.reserve(44 + data);
    auto put = [&out](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    out += "RIFF";
    // The RIFF size leaves out its own first 8 bytes, hence 36 of the 44 header bytes plus the
    // data.
    put(36 + data, 4);
    out += "WAVEfmt ";
    put(16, 4);
    put(1, 2);  // PCM
    put(static_cast<std::uint32_t>(channels), 2);
    put(static_cast<std::uint32_t>(frequency), 4);
    put(static_cast<std::uint32_t>(frequency * channels * 2), 4);
    put(static_cast<std::uint32_t>(channels * 2), 2);
    put(16, 2);
    out += "data";
    put(data, 4);
    for (float s : interleaved) {
        // Values outside the range would wrap round in 16 bits, so 1.5 is held at 1 and becomes
        // 32767. A NaN or infinity becomes silence.
        const float v = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
        put(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v * 32767.0f))), 2);
    }
    return out;
}

}  // namespace app
