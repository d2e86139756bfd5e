#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// Small deterministic building blocks for the sounds synthesized at load. Buffers are mono float
// samples at SampleRate. Everything meant to loop is made periodic over its buffer (whole cycles
// of every tone, filters run around the loop), so the end joins the start without a jump.
namespace content::synth {

inline constexpr int SampleRate = 44100;
inline constexpr double TwoPi = 6.283185307179586;

using Buffer = std::vector<float>;

std::size_t SamplesFor(double seconds);
// Seconds at sample i.
inline double At(std::size_t i) {
    return static_cast<double>(i) / SampleRate;
}

// Seeded white noise (xorshift64*): the same seed gives the same samples everywhere.
class Noise {
public:
    explicit Noise(std::uint64_t seed);
    float Next();       // -1..1
    float Uniform01();  // 0..1
    float Range(float lo, float hi) { return lo + (hi - lo) * Uniform01(); }

private:
    std::uint64_t state_;
};

// A second-order filter (the audio cookbook's low-, high- and band-pass).
class Biquad {
public:
    static Biquad LowPass(double hz, double q = 0.7071);
    static Biquad HighPass(double hz, double q = 0.7071);
    // Unity gain at the centre.
    static Biquad BandPass(double hz, double q);
    // Retunes a band-pass without clearing its state (for sweeps).
    void TuneBandPass(double hz, double q);

    float Process(float x);

private:
    void Set(const std::array<double, 5>& c);

    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double z1_ = 0, z2_ = 0;
};

Buffer WhiteNoise(std::size_t n, std::uint64_t seed);
// Filters a one-off sound from silence.
void Filter(Buffer& s, Biquad filter);
// Filters a loop as though it repeated forever: the filter runs around it first, so its state at
// the start is the one it has at the end.
void FilterLoop(Buffer& s, Biquad filter);
// White noise through `filter`, around the loop.
Buffer LoopNoise(std::size_t n, std::uint64_t seed, const Biquad& filter);
// A smooth random wobble between lo and hi at about `hz`, periodic over n samples.
Buffer LoopWobble(std::size_t n, double hz, float lo, float hi, std::uint64_t seed);
// Sparse random clicks (about `perSecond` of them, random sign and size) rung through a band-pass
// around the loop: grit, gravel, debris.
Buffer LoopGrains(std::size_t n, double perSecond, double hz, double q, std::uint64_t seed);

// into += add × gain (add may be shorter).
void Mix(Buffer& into, const Buffer& add, float gain = 1);
// Sample-by-sample product.
void Modulate(Buffer& s, const Buffer& by);
// exp(-t / tau) from sample 0.
void Decay(Buffer& s, double tau);
// Linear ramps at the edges, so one-shots start and end at rest.
void FadeIn(Buffer& s, double seconds);
void FadeOut(Buffer& s, double seconds);
// Scales so the largest |sample| is `peak`.
void Scale(Buffer& s, float peak);
// Removes the mean, then scales (for loops and layers).
void Normalize(Buffer& s, float peak);
// Finishes a one-shot: no offset, ramps at both ends so it starts and stops at rest, `peak` high.
void FinishOneShot(Buffer& s, double fadeIn, double fadeOut, float peak);

// A tone whose frequency glides from `fromHz` towards `toHz` with time constant `tau`, decaying
// with `decay` (s).
Buffer Thump(std::size_t n, double fromHz, double toHz, double tau, double decay);

}  // namespace content::synth
