/*
 * Loads WAV files into float samples and measures their level and frequency content. ReadWav
 * fetches the bytes and ParseWav decodes them into a Sound, from which Mono cuts a single-channel
 * stretch for the level functions or a Spectrum. The Spectrum constructor does the one Fourier
 * transform and stores the magnitudes; its queries only read those.
 */
#include "app/SoundAnalysis.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include "engine/files/InputFile.h"

namespace app {

namespace {

// Reads up to 4 bytes, lowest first: 0x44 0xAC gives 0xAC44 = 44100. The caller makes sure they
// lie inside the buffer. The unsigned cast keeps bytes of 0x80 and up from being sign-extended
// over the higher ones.
std::uint32_t Le(std::string_view b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]))
             << (8 * i);
    return v;
}

}  // namespace

std::vector<float> Sound::Mono(std::size_t from, std::size_t to) const {
    to = std::min(to, Frames());
    std::vector<float> out;
    if (from >= to) return out;
    out.reserve(to - from);
    for (std::size_t f = from; f < to; ++f) {
        float sum = 0;
        for (int c = 0; c < channels; ++c)
            sum += samples[f * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)];
        out.push_back(sum / static_cast<float>(channels));
    }
    return out;
}

// Walks the chunks after the 12-byte header until the first data chunk, skipping unknown ones. The
// format chunk must come first, as it says how to read the samples. On failure `sound` may already
// hold the channel count and rate.
bool ParseWav(std::string_view b, Sound& sound, std::string& error) {
    if (b.size() < 12 || b.substr(0, 4) != "RIFF" || b.substr(8, 4) != "WAVE") {
        error = "not a RIFF WAVE file";
        return false;
    }
    int format = 0, bits = 0;
    bool haveFormat = false;
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::string_view id = b.substr(at, 4);
        const std::size_t size = Le(b, at + 4, 4);
        const std::size_t body = at + 8;
        // Compared by subtraction, which cannot wrap because the loop has checked that the 8-byte
        // chunk header fits.
        if (size > b.size() - body) {
            error = "chunk '" + std::string(id) + "' runs past the end of the file";
            return false;
        }
        if (id == "fmt " && size >= 16) {
            format = static_cast<int>(Le(b, body, 2));
            sound.channels = static_cast<int>(Le(b, body + 2, 2));
            sound.frequency = static_cast<int>(Le(b, body + 4, 4));
            bits = static_cast<int>(Le(b, body + 14, 2));
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) break;
            const bool pcm16 = format == 1 && bits == 16, float32 = format == 3 && bits == 32;
            if (!pcm16 && !float32) {
                error = "only 16-bit PCM and 32-bit float samples are read";
                return false;
            }
            if (sound.channels < 1 || sound.channels > 8 || sound.frequency <= 0) {
                error = "bad channel count or sample rate";
                return false;
            }
            // Counts single samples over all channels; leftover bytes too few for a whole sample
            // are ignored.
            const std::size_t n = size / static_cast<std::size_t>(bits / 8);
            sound.samples.resize(n);
            for (std::size_t i = 0; i < n; ++i) {
                if (pcm16) {
                    const auto v = static_cast<std::int16_t>(Le(b, body + 2 * i, 2));
                    // Maps 16-bit values to -1 up to just below 1: -32768 gives -1 and 16384 gives
                    // 0.5.
                    sound.samples[i] = static_cast<float>(v) / 32768.0f;
                } else {
                    const std::uint32_t bitsOf = Le(b, body + 4 * i, 4);
                    float v = 0;
                    // Copies the bit pattern, since a cast would convert the integer's value
                    // instead.
                    std::memcpy(&v, &bitsOf, sizeof v);
                    sound.samples[i] = v;
                }
            }
            return true;
        }
        // Chunks are padded to even length and the size leaves the pad byte out: a chunk of 5
        // bytes moves on by 8 + 5 + 1 = 14.
        at = body + size + (size & 1);
    }
    error = haveFormat ? "no data chunk" : "no fmt chunk before the data";
    return false;
}

bool ReadWav(const std::filesystem::path& path, Sound& sound, std::string& error) {
    std::string bytes;
    if (const engine::InputFileError e = engine::ReadInputFile(path, bytes)) {
        error = path.string() + ": " + e.what;
        return false;
    }
    if (ParseWav(bytes, sound, error)) return true;
    error = path.string() + ": " + error;
    return false;
}

// Sums in double so that long sounds do not lose small samples to rounding. A full-scale sine
// gives about 0.707.
double Rms(std::span<const float> samples) {
    if (samples.empty()) return 0;
    double sum = 0;
    for (float s : samples)
        sum += static_cast<double>(s) * s;
    return std::sqrt(sum / static_cast<double>(samples.size()));
}

double Peak(std::span<const float> samples) {
    double peak = 0;
    for (float s : samples)
        peak = std::max(peak, static_cast<double>(std::abs(s)));
    return peak;
}

// Relative to a level of 1: 0.5 is about -6 dB, and silence is minus infinity.
double Decibels(double level) {
    return level > 0 ? 20 * std::log10(level) : -INFINITY;
}

Spectrum::Spectrum(std::span<const float> samples, int frequency, std::size_t minSize)
    : frequency_(frequency) {
    // The smallest power of two, at least 2, that holds both the samples and minSize: 1000 samples
    // with a minSize of 4096 give 4096. The rest is filled with zeros, which spaces the bins more
    // finely.
    std::size_t n = 2;
    while (n < std::max(samples.size(), minSize))
        n *= 2;
    float* in = fftwf_alloc_real(n);
    fftwf_complex* out = fftwf_alloc_complex(n / 2 + 1);
    const fftwf_plan plan = fftwf_plan_dft_r2c_1d(static_cast<int>(n), in, out, FFTW_ESTIMATE);
    const std::size_t m = samples.size();
    // A Hann window over the real samples only fades both ends towards zero, so that the cut edges
    // do not smear energy across the spectrum.
    for (std::size_t i = 0; i < n; ++i)
        in[i] = i < m
                    ? samples[i] * static_cast<float>(0.5 - 0.5 * std::cos(2 * M_PI * static_cast<double>(i) /
                                                                           static_cast<double>(m)))
                    : 0.0f;
    fftwf_execute(plan);
    // The transform yields n / 2 + 1 bins; the last, at half the sample rate, is dropped.
    // Magnitudes are not scaled by n, so they compare within one spectrum only.
    magnitude_.resize(n / 2);
    for (std::size_t k = 0; k < n / 2; ++k)
        magnitude_[k] = std::hypot(static_cast<double>(out[k][0]), static_cast<double>(out[k][1]));
    fftwf_destroy_plan(plan);
    fftwf_free(out);
    fftwf_free(in);
}

// Finds the strongest bin in the range and refines it between bins; 0 when no bin lies in the
// range. Bin 0 and the last bin are kept out so that the peak has a neighbour on either side. With
// bins 10 Hz apart, 95 to 205 Hz searches bins 10 to 20.
double Spectrum::Dominant(double loHz, double hiHz) const {
    const auto lo = static_cast<std::size_t>(std::max(1.0, std::ceil(loHz / BinHz())));
    const auto hi = std::min(magnitude_.size() - 2, static_cast<std::size_t>(hiHz / BinHz()));
    if (lo > hi) return 0;
    std::size_t best = lo;
    for (std::size_t k = lo; k <= hi; ++k)
        if (magnitude_[k] > magnitude_[best]) best = k;
    // The tiny offset keeps the logarithm finite for an empty bin.
    const double a = std::log(magnitude_[best - 1] + 1e-30), b = std::log(magnitude_[best] + 1e-30),
                 c = std::log(magnitude_[best + 1] + 1e-30);
    const double d = a - 2 * b + c;
    // The top of a parabola through the three log magnitudes. For 1, 3, 2, d is -3 and the shift
    // 0.5 * -1 / -3 = 0.17 bins, towards the stronger neighbour. When d is not negative there is
    // no top, so the bin's centre is used.
    const double shift = d < 0 ? 0.5 * (a - c) / d : 0.0;
    // At the edge of the range a neighbour outside it may be stronger and push the shift too far,
    // hence the limit of half a bin.
    return (static_cast<double>(best) + std::clamp(shift, -0.5, 0.5)) * BinHz();
}

// The band's part of the total power, from 0 to 1. The upper edge is exclusive, so adjoining bands
// do not count a bin twice. Bin 0, the constant offset, is left out, and silence gives 0.
double Spectrum::BandShare(double loHz, double hiHz) const {
    double total = 0, band = 0;
    for (std::size_t k = 1; k < magnitude_.size(); ++k) {
        const double power = magnitude_[k] * magnitude_[k], hz = static_cast<double>(k) * BinHz();
        total += power;
        if (hz >= loHz && hz < hiHz) band += power;
    }
    return total > 0 ? band / total : 0;
}

// The mean frequency weighted by power: 3 parts at 100 Hz and 1 at 500 Hz give 800 / 4 = 200 Hz.
// Silence gives 0.
double Spectrum::Centroid() const {
    double sum = 0, weighted = 0;
    for (std::size_t k = 1; k < magnitude_.size(); ++k) {
        const double power = magnitude_[k] * magnitude_[k];
        sum += power;
        weighted += power * static_cast<double>(k) * BinHz();
    }
    return sum > 0 ? weighted / sum : 0;
}

}  // namespace app
