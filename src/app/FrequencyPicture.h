#pragma once

#include <filesystem>
#include <string>

namespace app {

struct SpectrogramOptions {
    std::filesystem::path wav;  // a recording (`run --record-audio`)
    std::filesystem::path out;  // the PNG to write; empty: levels only
    std::string size;           // WxH; empty: 1400x600
};

// Prints a recording's levels (RMS and peak, whole and loudest second) and draws its spectrogram:
// time across, frequency up on a log scale from 20 Hz to 20 kHz, level as colour.
// Exit 0; 2 for a bad file or option; 1 when the picture cannot be written.
int Spectrogram(const SpectrogramOptions& options);

}  // namespace app
