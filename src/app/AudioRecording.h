#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {
class OpenAlAudio;
}
namespace host {
class Host;
class Node;
}  // namespace host

namespace app {

// What the listener hears, rendered through OpenAL Soft's loopback device: the same mixing,
// resampling and panning the game plays through the sound card, but into memory, one host frame
// at a time, as fast as the run goes. A run renders the same samples every time.
class AudioRecording {
public:
    static constexpr int Frequency = 48000;

    // Installs the loopback device as the host's audio device (replacing the silent recorder).
    explicit AudioRecording(host::Host& host);
    ~AudioRecording();
    AudioRecording(const AudioRecording&) = delete;
    AudioRecording& operator=(const AudioRecording&) = delete;

    // False (and logged) when OpenAL has no loopback rendering.
    bool Ok() const;
    // Renders the sound of the frame just run: as many stereo frames as its real time covers.
    void Capture();
    const std::vector<float>& Samples() const { return samples_; }  // interleaved stereo
    // 16-bit stereo PCM, whole or nothing.
    bool Write(const std::filesystem::path& path, std::string& error) const;

private:
    host::Host& host_;
    engine::OpenAlAudio* device_ = nullptr;
    std::int64_t rendered_ = 0;  // stereo frames so far
    std::vector<float> samples_;
};

// A listener (and a camera for the vehicle's visibility) riding on the car, as the game's own
// player has, for a headless run that listens.
void AddCarListener(host::Host& host, host::Node& car);

// The bytes of a 16-bit PCM WAV file of interleaved float samples.
std::string WavBytes(const std::vector<float>& interleaved, int channels, int frequency);

}  // namespace app
