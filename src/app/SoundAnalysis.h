#pragma once

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace app {

// Sound read back from a WAV file: 16-bit PCM or 32-bit float, interleaved.
struct Sound {
    int channels = 0;
    int frequency = 0;
    std::vector<float> samples;

    std::size_t Frames() const {
        return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
    }
    // The channels averaged, frames [from, to).
    std::vector<float> Mono(std::size_t from = 0, std::size_t to = static_cast<std::size_t>(-1)) const;
};

// False with `error` ("path: what is wrong") for anything but a plain PCM or float WAV.
bool ReadWav(const std::filesystem::path& path, Sound& sound, std::string& error);
bool ParseWav(std::string_view bytes, Sound& sound, std::string& error);

double Rms(std::span<const float> samples);
double Peak(std::span<const float> samples);
// 20 log10(level); -inf for silence.
double Decibels(double level);

// Magnitude spectrum of a Hann-windowed stretch of mono samples, zero-padded to a power of two
// of at least `minSize` (FFTW). Bin k is k × frequency ÷ Size() Hz.
class Spectrum {
public:
    Spectrum(std::span<const float> samples, int frequency, std::size_t minSize = 0);
    std::size_t Size() const { return magnitude_.size() * 2; }
    double BinHz() const { return static_cast<double>(frequency_) / static_cast<double>(Size()); }
    const std::vector<double>& Magnitude() const { return magnitude_; }
    // The strongest frequency within [loHz, hiHz], refined between bins (parabolic on log power).
    double Dominant(double loHz, double hiHz) const;
    // Share of the power within [loHz, hiHz).
    double BandShare(double loHz, double hiHz) const;
    // The power-weighted mean frequency.
    double Centroid() const;

private:
    int frequency_;
    std::vector<double> magnitude_;
};

}  // namespace app
