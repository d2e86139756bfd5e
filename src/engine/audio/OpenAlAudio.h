#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "host/audio/AudioDevice.h"

namespace host {
class Host;
}

namespace engine {

// Sound through OpenAL Soft. Each sounding AudioSource gets an AL source of its own (made on
// first use and kept while the source lives); one-shots share a small pool. Clips are uploaded
// once. Distance attenuation and the 2-D/3-D blend are the host's (already in each voice's gain),
// so AL's distance model is off and every source is placed relative to the listener: its
// direction for panning, its relative velocity for the doppler shift.
// Without an output device the game runs muted and says so once.
class OpenAlAudio final : public host::AudioDevice {
public:
    // Opens the named output device, or the system's default when the name is empty.
    explicit OpenAlAudio(host::Host& host, const std::string& deviceName = {});
    // Renders into memory instead of to a sound card (ALC_SOFT_loopback), as fast as Render is
    // called: no hardware needed. Muted (and logged) when the extension is missing.
    static std::unique_ptr<OpenAlAudio> Loopback(host::Host& host, int frequency = 44100);
    ~OpenAlAudio() override;

    void Mix(const host::AudioMix& mix) override;
    bool Muted() const override;

    bool IsLoopback() const;
    int Frequency() const;  // output frames per second
    // Loopback only: the next `frames` frames of output, interleaved stereo floats (empty when
    // muted or not a loopback device).
    std::vector<float> Render(int frames);

    std::size_t SourceCount() const;  // AL sources made so far
    std::size_t BufferCount() const;  // clips uploaded and kept

private:
    struct Impl;
    explicit OpenAlAudio(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
