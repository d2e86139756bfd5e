/*
 * Supplies the steps for synthesising sounds: seeded noise, second-order filters, and functions
 * that fill, filter, shape and level a buffer. Loop material starts as noise or grains and goes
 * through FilterLoop so that its end meets its start; one-shots are shaped by decay and fades and
 * levelled by FinishOneShot. Randomness comes solely from the seed passed in, and the buffer
 * functions run filters as copies, so calls share no state.
 */
#include "content/SoundSynth.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace content::synth {

std::size_t SamplesFor(double seconds) {
    return static_cast<std::size_t>(std::lround(seconds * SampleRate));
}

// An xorshift state of zero would stay zero and repeat one value forever, so it is replaced by 1.
Noise::Noise(std::uint64_t seed) : state_(seed * 0x9e3779b97f4a7c15ull + 0x632be59bd9b4e019ull) {
    if (state_ == 0) state_ = 1;
}

float Noise::Uniform01() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    const std::uint64_t r = state_ * 0x2545f4914f6cdd1dull;
    // The top 24 bits fit a float exactly, so the result runs from 0 up to but not including 1.
    return static_cast<float>(r >> 40) / static_cast<float>(1ull << 24);
}

float Noise::Next() {
    return 2 * Uniform01() - 1;
}

namespace {

// The cookbook forms, normalised by a0.
std::array<double, 5> Design(int kind, double hz, double q) {
    // Holds hz between 1 and 21609 (0.49 × 44100), below half the sample rate. The results come in
    // the order Set reads them: b0, b1, b2, a1, a2.
    const double w = TwoPi * std::clamp(hz, 1.0, SampleRate * 0.49) / SampleRate;
    const double cw = std::cos(w), alpha = std::sin(w) / (2 * q);
    const double a0 = 1 + alpha;
    switch (kind) {
        case 0:
            return {(1 - cw) / 2 / a0, (1 - cw) / a0, (1 - cw) / 2 / a0, -2 * cw / a0, (1 - alpha) / a0};
        case 1:
            return {(1 + cw) / 2 / a0, -(1 + cw) / a0, (1 + cw) / 2 / a0, -2 * cw / a0, (1 - alpha) / a0};
        default:
            return {alpha / a0, 0, -alpha / a0, -2 * cw / a0, (1 - alpha) / a0};
    }
}

}  // namespace

Biquad Biquad::LowPass(double hz, double q) {
    Biquad b;
    b.Set(Design(0, hz, q));
    return b;
}

Biquad Biquad::HighPass(double hz, double q) {
    Biquad b;
    b.Set(Design(1, hz, q));
    return b;
}

Biquad Biquad::BandPass(double hz, double q) {
    Biquad b;
    b.TuneBandPass(hz, q);
    return b;
}

void Biquad::TuneBandPass(double hz, double q) {
    Set(Design(2, hz, q));
}

void Biquad::Set(const std::array<double, 5>& c) {
    b0_ = c[0];
    b1_ = c[1];
    b2_ = c[2];
    a1_ = c[3];
    a2_ = c[4];
}

float Biquad::Process(float x) {
    // Transposed direct form II.
    const double y = b0_ * x + z1_;
    // Must come before the z2_ update, as it needs the previous sample's z2_.
    z1_ = b1_ * x - a1_ * y + z2_;
    z2_ = b2_ * x - a2_ * y;
    return static_cast<float>(y);
}

Buffer WhiteNoise(std::size_t n, std::uint64_t seed) {
    Noise noise(seed);
    Buffer s(n);
    for (float& v : s)
        v = noise.Next();
    return s;
}

void Filter(Buffer& s, Biquad filter) {
    for (float& v : s)
        v = filter.Process(v);
}

void FilterLoop(Buffer& s, Biquad filter) {
    // Here v is a copy, so the two warm-up laps leave the buffer alone and just settle the
    // filter's state; the third lap writes.
    for (int lap = 0; lap < 2; ++lap)
        for (float v : s)
            filter.Process(v);
    for (float& v : s)
        v = filter.Process(v);
}

Buffer LoopNoise(std::size_t n, std::uint64_t seed, const Biquad& filter) {
    Buffer s = WhiteNoise(n, seed);
    FilterLoop(s, filter);
    return s;
}

Buffer LoopWobble(std::size_t n, double hz, float lo, float hi, std::uint64_t seed) {
    // Noise low-passed twice, around the loop, then stretched onto lo..hi.
    Buffer s = WhiteNoise(n, seed);
    FilterLoop(s, Biquad::LowPass(hz));
    FilterLoop(s, Biquad::LowPass(hz));
    // n must be at least 1, since an empty buffer has no minimum to read. The floor on range keeps
    // equal samples from dividing by zero; they become lo.
    const auto [mn, mx] = std::minmax_element(s.begin(), s.end());
    const float a = *mn, range = std::max(*mx - *mn, 1e-9f);
    for (float& v : s)
        v = lo + (hi - lo) * (v - a) / range;
    return s;
}

Buffer LoopGrains(std::size_t n, double perSecond, double hz, double q, std::uint64_t seed) {
    Noise noise(seed);
    Buffer s(n, 0.0f);
    const auto count = static_cast<std::size_t>(perSecond * static_cast<double>(n) / SampleRate);
    for (std::size_t i = 0; i < count; ++i) {
        // The min keeps the index inside the buffer whatever the float rounding does. Grains that
        // land on the same sample add up.
        const auto at = std::min(static_cast<std::size_t>(noise.Uniform01() * static_cast<float>(n)), n - 1);
        const float size = noise.Range(0.2f, 1.0f);
        s[at] += noise.Next() < 0 ? -size : size;
    }
    FilterLoop(s, Biquad::BandPass(hz, q));
    return s;
}

void Mix(Buffer& into, const Buffer& add, float gain) {
    const std::size_t n = std::min(into.size(), add.size());
    for (std::size_t i = 0; i < n; ++i)
        into[i] += add[i] * gain;
}

void Modulate(Buffer& s, const Buffer& by) {
    const std::size_t n = std::min(s.size(), by.size());
    for (std::size_t i = 0; i < n; ++i)
        s[i] *= by[i];
}

void Decay(Buffer& s, double tau) {
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] *= static_cast<float>(std::exp(-At(i) / tau));
}

void FadeIn(Buffer& s, double seconds) {
    const std::size_t n = std::min(s.size(), SamplesFor(seconds));
    for (std::size_t i = 0; i < n; ++i)
        s[i] *= static_cast<float>(i) / static_cast<float>(n);
}

// Counts back from the end, so the last sample gets gain 0. A fade longer than the buffer is cut
// to its length.
void FadeOut(Buffer& s, double seconds) {
    const std::size_t n = std::min(s.size(), SamplesFor(seconds));
    for (std::size_t i = 0; i < n; ++i)
        s[s.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(n);
}

void Scale(Buffer& s, float peak) {
    float top = 0;
    for (float v : s)
        top = std::max(top, std::abs(v));
    // Silence has no peak to scale from and stays as it is.
    if (top <= 0) return;
    const float k = peak / top;
    for (float& v : s)
        v *= k;
}

void Normalize(Buffer& s, float peak) {
    if (s.empty()) return;
    double mean = 0;
    for (float v : s)
        mean += v;
    mean /= static_cast<double>(s.size());
    for (float& v : s)
        v = static_cast<float>(v - mean);
    Scale(s, peak);
}

// The mean goes first, because removing it after the fades would shift the ends off zero. The
// second scaling restores the peak that the fades may have lowered.
void FinishOneShot(Buffer& s, double fadeIn, double fadeOut, float peak) {
    Normalize(s, 1);
    FadeIn(s, fadeIn);
    FadeOut(s, fadeOut);
    Scale(s, peak);
}

Buffer Thump(std::size_t n, double fromHz, double toHz, double tau, double decay) {
    Buffer s(n);
    double phase = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = At(i);
        const double hz = toHz + (fromHz - toHz) * std::exp(-t / tau);
        s[i] = static_cast<float>(std::sin(phase) * std::exp(-t / decay));
        // Phase is summed step by step because the frequency moves: gliding from 120 to 50 Hz, it
        // is at 50 + 70 × 0.37, about 76 Hz, when t = tau.
        phase += TwoPi * hz / SampleRate;
    }
    return s;
}

}  // namespace content::synth
