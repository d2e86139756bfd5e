#pragma once

#include <filesystem>
#include <string>

#include "app/Game.h"

namespace app {

struct PlotOptions {
    std::filesystem::path csv;  // a telemetry CSV (`run --telemetry`, `cartest --telemetry`)
    std::filesystem::path out;  // the PNG to write
    // Panels top to bottom, separated by commas; columns sharing a panel joined by '+'; '*'
    // matches any text ("w*_forward_slip": every wheel). Empty: the default panels.
    std::string columns;
    std::string size;  // WxH; empty: 1400 wide, 150 pixels a panel
};

// The default panels: speed, engine speed, gear, pedals, steer with body slip, the body's g and
// the wheels' slips (those the file has).
const char* DefaultPlotColumns();

// Draws the chosen columns of a telemetry CSV against time in stacked panels and writes a PNG.
// Exit 0; 2 for a bad file, column or option; 1 when the picture cannot be written.
int Plot(const PlotOptions& options);

}  // namespace app
