/*
 * Reads a WAV file, prints its levels and, if an output is named, draws how its frequencies change
 * over time. Each pixel column is a spectrum of the samples around its moment, and each row is a
 * band on a logarithmic scale whose loudest bin picks the colour. The pixels are written straight
 * into the cairo surface, then labels are drawn over the margins and the PNG is built in memory
 * before it goes to disk.
 */
#include "app/FrequencyPicture.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "app/SoundAnalysis.h"
#include "engine/files/OutputFile.h"
#include "engine/render/RenderCommands.h"

namespace app {

namespace {

// Margins in pixels around the plot, which hold the title and the axis labels.
constexpr double Left = 60, Right = 20, Top = 30, Bottom = 40;
constexpr double LowHz = 20, HighHz = 20000;
constexpr double FloorDb = -100;  // black
// Samples per spectrum. More would separate low tones better but blur short sounds: at 48000 Hz
// this spans about 85 ms.
constexpr std::size_t Window = 4096;

// Dark blue through red to yellow-white: quiet is dark, loud is bright.
std::array<double, 3> Heat(double x) {
    // Out-of-range levels take the end colours. Halfway, 0.5 gives red 0.6, green 0.1 and blue
    // 0.84; 1 gives full red and green with almost no blue.
    x = std::clamp(x, 0.0, 1.0);
    return {
        std::clamp(1.6 * x - 0.2, 0.0, 1.0), std::clamp(1.8 * x - 0.8, 0.0, 1.0),
        std::clamp(x < 0.4 ? 0.25 + x : 1.0 - 1.6 * (x - 0.4), 0.0, 1.0) * (x > 0.85 ? 2.5 * (x - 0.6) : 1)};
}

// Cairo hands over the PNG in pieces, so each call adds to the string.
cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// Places text by its drawn extent: y is its vertical middle, and alignX 0, 0.5 or 1 puts its left
// edge, centre or right edge at x.
void Label(cairo_t* cr, double x, double y, const std::string& text, double alignX) {
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    cairo_move_to(cr, x - e.x_bearing - alignX * e.width, y - e.y_bearing - 0.5 * e.height);
    cairo_show_text(cr, text.c_str());
}

}  // namespace

// Returns 2 for an unreadable sound or a bad size, 1 when drawing or writing fails, and 0
// otherwise.
int Spectrogram(const SpectrogramOptions& options) {
    Sound sound;
    std::string error;
    if (!ReadWav(options.wav, sound, error)) {
        std::fprintf(stderr, "zorvan spectrogram: %s\n", error.c_str());
        return 2;
    }
    int width = 1400, height = 600;
    // The minimum leaves a plot of at least 120 by 80 pixels once the margins are taken off.
    if (!options.size.empty() &&
        (!engine::ParseSize(options.size, width, height) || width < 200 || height < 150)) {
        std::fprintf(stderr, "zorvan spectrogram: --size must be WxH, at least 200x150 (got '%s')\n",
                     options.size.c_str());
        return 2;
    }
    const std::vector<float> mono = sound.Mono();
    const double seconds = static_cast<double>(sound.Frames()) / sound.frequency;
    double loudest = 0, loudestAt = 0;
    const auto second = static_cast<std::size_t>(sound.frequency);
    // One-second stretches starting every tenth of a second; those near the end are shorter, and a
    // sound under a second is measured whole at first.
    for (std::size_t from = 0; from < mono.size(); from += second / 10) {
        const std::size_t n = std::min(second, mono.size() - from);
        const double rms = Rms(std::span<const float>(mono).subspan(from, n));
        // Strictly greater, so the earliest of equally loud stretches is named.
        if (rms > loudest) loudest = rms, loudestAt = static_cast<double>(from) / sound.frequency;
    }
    std::printf(
        "%s: %.2f s, %d Hz, %d channel%s; RMS %.1f dBFS, peak %.1f dBFS; loudest second %.1f dBFS RMS "
        "from %.1f s\n",
        options.wav.string().c_str(), seconds, sound.frequency, sound.channels,
        sound.channels == 1 ? "" : "s", Decibels(Rms(sound.samples)), Decibels(Peak(sound.samples)),
        Decibels(loudest), loudestAt);
    if (options.out.empty()) return 0;

    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height), &cairo_surface_destroy);
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> context(cairo_create(surface.get()), &cairo_destroy);
    cairo_t* cr = context.get();
    // A failed surface shows up here too, as cairo passes its error on to the context.
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "zorvan spectrogram: %s\n", cairo_status_to_string(cairo_status(cr)));
        return 1;
    }
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    const int x0 = static_cast<int>(Left), y0 = static_cast<int>(Top);
    const int w = width - static_cast<int>(Left + Right), h = height - static_cast<int>(Top + Bottom);
    // Pending drawing must reach the memory before it is written directly, and the mark-dirty call
    // afterwards tells cairo that it changed.
    cairo_surface_flush(surface.get());
    unsigned char* pixels = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    const double logSpan = std::log(HighHz / LowHz);
    for (int col = 0; col < w && !mono.empty(); ++col) {
        const auto centre = static_cast<std::size_t>((col + 0.5) / w * static_cast<double>(mono.size()));
        // The stretch is cut at both ends of the sound, so the first and last columns use fewer
        // samples.
        const std::size_t from = centre > Window / 2 ? centre - Window / 2 : 0;
        const std::size_t n = std::min(Window, mono.size() - from);
        const Spectrum s(std::span<const float>(mono).subspan(from, n), sound.frequency, Window);
        // Uses the actual count n, so shortened stretches keep the right level; the 0.5 is the
        // mean of the window weighting.
        const double norm = 2.0 / (0.5 * static_cast<double>(n));  // a full-scale sine reads 0 dB
        for (int row = 0; row < h; ++row) {
            // Row 0 ends at 20 kHz and the bottom row starts at 20 Hz; halfway up is about 632 Hz,
            // since equal steps are equal ratios.
            const double hz0 = LowHz * std::exp(logSpan * (h - row - 1) / h);
            const double hz1 = LowHz * std::exp(logSpan * (h - row) / h);
            const auto k0 = static_cast<std::size_t>(hz0 / s.BinHz());
            // Low rows are narrower than a bin, so at least one is always looked at. High rows
            // span many, and taking the loudest keeps a thin tone visible.
            const auto k1 = std::max(k0, static_cast<std::size_t>(hz1 / s.BinHz()));
            double m = 0;
            for (std::size_t k = k0; k <= k1 && k < s.Magnitude().size(); ++k)
                m = std::max(m, s.Magnitude()[k]);
            // Maps -100 dB to 0, -50 dB to 0.5 and 0 dB to 1.
            const auto c = Heat((Decibels(m * norm) - FloorDb) / -FloorDb);
            unsigned char* p = pixels + static_cast<std::ptrdiff_t>(y0 + row) * stride + (x0 + col) * 4;
            // A 32-bit RGB24 pixel has blue in its lowest byte, which comes first on a
            // little-endian machine.
            p[0] = static_cast<unsigned char>(c[2] * 255);
            p[1] = static_cast<unsigned char>(c[1] * 255);
            p[2] = static_cast<unsigned char>(c[0] * 255);
        }
    }
    cairo_surface_mark_dirty(surface.get());

    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 12);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    Label(cr, Left, Top / 2,
          options.wav.filename().string() + ": spectrogram, 20 Hz - 20 kHz (log), 0 to -100 dBFS", 0);
    for (double hz : {50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0, 5000.0, 10000.0, 20000.0}) {
        // The inverse of the row formula, so labels line up with the bands: 20 kHz falls on the
        // top edge.
        const double y = Top + h - h * std::log(hz / LowHz) / logSpan;
        Label(cr, Left - 6, y,
              hz >= 1000 ? std::to_string(static_cast<int>(hz / 1000)) + "k"
                         : std::to_string(static_cast<int>(hz)),
              1);
    }
    // A 9 s sound is marked every 2 s and a 40 s one every 10 s, which keeps the labels apart.
    const double step = seconds > 30 ? 10 : seconds > 8 ? 2 : 1;
    // The small allowance keeps a mark that falls on the very end, and the lower bound avoids
    // dividing by zero for an empty sound.
    for (double t = 0; t <= seconds + 1e-9; t += step)
        Label(cr, Left + w * t / std::max(seconds, 1e-9), Top + h + 14,
              std::to_string(static_cast<int>(t)) + " s", 0.5);

    std::string png;
    // The file is written only after encoding succeeds. An encoding failure leaves error empty,
    // which is how the message below tells the two apart.
    if (cairo_surface_write_to_png_stream(surface.get(), Append, &png) != CAIRO_STATUS_SUCCESS ||
        !engine::WriteOutputFile(options.out, png, error)) {
        std::fprintf(stderr, "zorvan spectrogram: %s\n",
                     error.empty() ? "cannot encode the PNG" : error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace app
