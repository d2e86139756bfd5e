#pragma once

#include <string>
#include <vector>

namespace app {

// Stacked panels of lines over one shared time axis, drawn as a PNG (cairo).
struct Chart {
    struct Series {
        std::string label;  // the legend's name
        const std::vector<double>* values = nullptr;
        bool steps = false;  // held until the next sample (gears, flags), not joined by slopes
        bool whole = false;  // counts (gears, flags): ticks on whole numbers only
    };
    struct Panel {
        std::string title;  // drawn in the panel's top left, with its unit
        std::vector<Series> series;
    };

    std::string title;
    std::string timeLabel = "time (s)";
    const std::vector<double>* time = nullptr;
    std::vector<Panel> panels;
    int width = 1400;
    int height = 0;  // 0: room for every panel

    // The PNG file's bytes; empty, with `error` set, when cairo cannot draw it.
    std::string DrawPng(std::string& error) const;
};

}  // namespace app
