/*
 * Turns a block of samples into one magnitude per frequency bin and answers questions about its
 * pitch and tone. All the heavy work happens once, in the constructor: it windows the samples,
 * runs Fft in place and keeps the magnitudes. The queries then only read those, using BinHz to
 * turn bin numbers into hertz.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <span>
#include <vector>

namespace test {

// Magnitude spectrum of the first power-of-two run of samples (Hann window); bin k is
// k × rate ÷ Size() Hz.
class Spectrum {
public:
    Spectrum(std::span<const float> samples, int rate) : rate_(rate) {
        std::size_t n = 1;
        // Fft halves its input repeatedly, so n must be a power of two: 1000 samples give 512, and
        // the rest are ignored.
        while (n * 2 <= samples.size())
            n *= 2;
        std::vector<std::complex<double>> x(n);
        for (std::size_t i = 0; i < n; ++i)
            x[i] = samples[i] * (0.5 - 0.5 * std::cos(2 * 3.141592653589793 * double(i) / double(n)));
        Fft(x);
        // Real input gives a mirrored upper half, so only the lower n / 2 bins are kept.
        magnitude_.resize(n / 2);
        for (std::size_t k = 0; k < n / 2; ++k)
            magnitude_[k] = std::abs(x[k]);
    }

    std::size_t Size() const { return magnitude_.size() * 2; }
    double BinHz() const { return double(rate_) / double(Size()); }

    // The strongest frequency above `fromHz`.
    double Dominant(double fromHz = 20) const {
        // Rounds down: 20 Hz with 11.7 Hz bins starts at bin 1, which skips the constant offset in
        // bin 0.
        const auto first = static_cast<std::size_t>(fromHz / BinHz());
        const auto it = std::max_element(magnitude_.begin() + long(first), magnitude_.end());
        return double(it - magnitude_.begin()) * BinHz();
    }
    // The power-weighted mean frequency.
    double Centroid() const {
        double sum = 0, weighted = 0;
        for (std::size_t k = 1; k < magnitude_.size(); ++k) {
            const double power = magnitude_[k] * magnitude_[k];
            sum += power;
            weighted += power * double(k) * BinHz();
        }
        return sum > 0 ? weighted / sum : 0;
    }
    // The strongest bin against the mean: large for tones, small for noise.
    double Peakiness() const {
        double sum = 0;
        for (double m : magnitude_)
            sum += m;
        return *std::max_element(magnitude_.begin(), magnitude_.end()) / (sum / double(magnitude_.size()));
    }

private:
    static void Fft(std::vector<std::complex<double>>& x) {
        const std::size_t n = x.size();
        // Puts x in bit-reversed order, with j counting from the top bit down: for n = 8 it runs
        // 4, 2, 6, 1, 5, 3, 7.
        for (std::size_t i = 1, j = 0; i < n; ++i) {
            std::size_t bit = n >> 1;
            for (; j & bit; bit >>= 1)
                j ^= bit;
            j ^= bit;
            // Swapping only when i < j keeps a pair from being swapped back.
            if (i < j) std::swap(x[i], x[j]);
        }
        // Merges neighbouring transforms of len / 2 into ones of len, until one covers all of x.
        for (std::size_t len = 2; len <= n; len <<= 1) {
            const std::complex<double> w = std::polar(1.0, -2 * 3.141592653589793 / double(len));
            for (std::size_t i = 0; i < n; i += len) {
                std::complex<double> wk = 1;
                for (std::size_t k = 0; k < len / 2; ++k, wk *= w) {
                    const auto a = x[i + k], b = x[i + k + len / 2] * wk;
                    x[i + k] = a + b;
                    x[i + k + len / 2] = a - b;
                }
            }
        }
    }

    int rate_;
    std::vector<double> magnitude_;
};

}  // namespace test
