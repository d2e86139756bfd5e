/*
 * Draws stacked panels over a shared time axis and returns the picture as PNG bytes. DrawPng
 * settles the size and time range first. Each panel then gets its own value range from DataRange
 * and its grid from NiceStep and Ticks, before its lines, frame and legend go on top. Painter
 * wraps the cairo context, whose colour and line width stay set until changed, so drawing order
 * matters. On a cairo error the result is empty and `error` holds the reason.
 */
#include "app/Chart.h"

#include <cairo.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace app {
namespace {

// Margins in pixels: the left one holds the value labels, the bottom one the time labels and the
// axis caption.
constexpr double kLeft = 84, kRight = 24, kTop = 40, kBottom = 52, kGap = 8;
constexpr double kHeader = 22;  // the strip above each panel's plot: title left, legend right
constexpr double kPanelHeight = 160;
constexpr const char* kFont = "DejaVu Sans";

struct Rgb {
    double r, g, b;
};
// Distinct on white and for the common forms of colour blindness (Okabe and Ito's palette).
constexpr Rgb kPalette[] = {{0.00, 0.45, 0.70}, {0.90, 0.62, 0.00}, {0.00, 0.62, 0.45}, {0.84, 0.37, 0.00},
                            {0.80, 0.47, 0.65}, {0.34, 0.71, 0.91}, {0.60, 0.60, 0.00}, {0.20, 0.20, 0.20}};

struct Range {
    double low = 0, high = 1;
    // Used as a divisor when values are mapped to pixels; DataRange keeps it above zero.
    double Span() const { return high - low; }
};

// A round step giving about `count` intervals over the span: 1, 2 or 5 times a power of ten.
double NiceStep(double span, int count) {
    // The span must be positive for the logarithm. A span of 10 in 4 parts gives 2.5, rounded to
    // 2; 47 in 5 parts gives 9.4, rounded up to 10.
    const double raw = span / std::max(count, 1);
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    const double f = raw / power;
    return (f < 1.5 ? 1 : f < 3.5 ? 2 : f < 7.5 ? 5 : 10) * power;
}

// Multiples of step within [low, high]; never more than a screenful, whatever the numbers.
std::vector<double> Ticks(double low, double high, double step) {
    std::vector<double> ticks;
    // Written as a negated test so that a NaN step is turned away as well.
    if (!(step > 0) || !std::isfinite(step) || !std::isfinite(low) || !std::isfinite(high)) return ticks;
    const double first = std::ceil(low / step);
    for (int k = 0; k < 100; ++k) {
        // Multiplied out from the first tick instead of adding the step repeatedly, so rounding
        // errors do not pile up.
        const double v = (first + k) * step;
        // The small allowance keeps a last tick that rounding pushed just past the end: 3 * 0.1
        // comes out slightly above 0.3.
        if (!(v <= high + step * 1e-9)) break;
        ticks.push_back(v);
    }
    return ticks;
}

// Values this large are drawn as gaps: the range of a panel stays a finite number.
bool Plottable(double v) {
    return std::isfinite(v) && std::abs(v) < 1e300;
}

std::string TickText(double value, double step) {
    // As many decimals as the step needs: 0.05 gives 2, 0.2 gives 1, 50 gives 0. The 1e-9 keeps a
    // power of ten whose logarithm falls a hair low from getting an extra digit.
    const int digits = std::clamp(static_cast<int>(-std::floor(std::log10(step) + 1e-9)), 0, 12);
    if (std::abs(value) < step * 1e-6) value = 0;  // no "-0"
    return fmt::format("{:.{}f}", value, digits);
}

Range DataRange(const std::vector<Chart::Series>& series) {
    // Starting the wrong way round means any plottable value sets both ends, and none at all is
    // caught just below.
    double low = INFINITY, high = -INFINITY;
    for (const Chart::Series& s : series)
        for (double v : *s.values)
            if (Plottable(v)) low = std::min(low, v), high = std::max(high, v);
    if (!(low <= high)) return {-1, 1};
    if (high - low < 1e-9 * std::max(1.0, std::abs(high))) {  // flat: a band around the value
        // A line at a constant 5 gets the range 4 to 6, and one at 20000 gets 20 either way, so it
        // runs through the middle of the panel.
        const double pad = std::max(1.0, std::abs(high) * 1e-3);
        return {low - pad, high + pad};
    }
    // Room above and below the data: 0 to 100 becomes -6 to 106.
    const double pad = 0.06 * (high - low);
    return {low - pad, high + pad};
}

// Thin drawing helpers over a context that the caller owns and must keep alive.
class Painter {
public:
    explicit Painter(cairo_t* cr) : cr_(cr) {}

    void Colour(const Rgb& c, double alpha = 1) { cairo_set_source_rgba(cr_, c.r, c.g, c.b, alpha); }
    void Text(double x, double y, const std::string& text, double size, double alignX, double alignY,
              bool bold = false) {
        cairo_select_font_face(cr_, kFont, CAIRO_FONT_SLANT_NORMAL,
                               bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr_, size);
        cairo_text_extents_t e;
        cairo_text_extents(cr_, text.c_str(), &e);
        // Aligned by the inked box, not the baseline. alignX 0, 0.5 and 1 put its left edge,
        // centre or right edge at x; alignY does the same for top, middle and bottom at y.
        cairo_move_to(cr_, x - e.x_bearing - alignX * e.width, y - e.y_bearing - alignY * e.height);
        cairo_show_text(cr_, text.c_str());
    }
    double TextWidth(const std::string& text, double size) {
        cairo_select_font_face(cr_, kFont, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr_, size);
        cairo_text_extents_t e;
        cairo_text_extents(cr_, text.c_str(), &e);
        // The advance, not the inked width, since the legend uses it to place whatever follows the
        // text.
        return e.x_advance;
    }
    void Line(double x0, double y0, double x1, double y1, double width) {
        cairo_set_line_width(cr_, width);
        cairo_move_to(cr_, x0, y0);
        cairo_line_to(cr_, x1, y1);
        cairo_stroke(cr_);
    }
    cairo_t* Raw() { return cr_; }

private:
    cairo_t* cr_;
};

cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
    // Cairo delivers the PNG in pieces, in order; `closure` is the string that collects them.
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::string Chart::DrawPng(std::string& error) const {
    const int rows = static_cast<int>(panels.size());
    // Without a set height each panel adds its own: three panels need 40 + 52 + 480 + 16 = 588
    // pixels.
    const int h = height > 0
                      ? height
                      : static_cast<int>(kTop + kBottom + rows * kPanelHeight + std::max(rows - 1, 0) * kGap);
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, h), &cairo_surface_destroy);
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> context(cairo_create(surface.get()), &cairo_destroy);
    // Cairo returns error objects instead of null, so a surface that could not be made also shows
    // up in the context's status.
    if (cairo_status(context.get()) != CAIRO_STATUS_SUCCESS) {
        error = cairo_status_to_string(cairo_status(context.get()));
        return {};
    }
    cairo_t* cr = context.get();
    Painter p(cr);
    p.Colour({1, 1, 1});
    cairo_paint(cr);

    const double x0 = kLeft, x1 = width - kRight;
    const double panelHeight = rows ? (h - kTop - kBottom - (rows - 1) * kGap) / rows : 0;
    double tFirst = INFINITY, tLast = -INFINITY;
    if (time)
        for (double t : *time)
            if (Plottable(t)) tFirst = std::min(tFirst, t), tLast = std::max(tLast, t);
    // Without usable times the axis runs from 0 to 1, so the panels are still drawn.
    if (!(tFirst <= tLast)) tFirst = 0, tLast = 1;
    // A single instant would make X divide by zero, so the axis is widened: times that are all 5
    // give 5 to 10.
    if (!(tLast - tFirst >= 1e-6 * std::max(1.0, std::abs(tLast))))
        tLast = tFirst + std::max(1.0, std::abs(tFirst));
    // About one tick per 110 pixels, and at least two intervals.
    const double tStep = NiceStep(tLast - tFirst, std::max(2, static_cast<int>((x1 - x0) / 110)));
    // With a step of 5 an axis starting at 3.2 opens at 0. The 1e-9 stops a start just under a
    // tick from dropping back a whole step. The end is not rounded, so the last sample sits on the
    // right edge.
    tFirst = std::floor(tFirst / tStep + 1e-9) * tStep;  // the axis opens on a tick
    const auto X = [&](double t) { return x0 + (t - tFirst) / (tLast - tFirst) * (x1 - x0); };

    p.Colour({0.1, 0.1, 0.1});
    p.Text(x0, kTop / 2, title, 17, 0, 0.5, true);

    for (int i = 0; i < rows; ++i) {
        const Panel& panel = panels[static_cast<std::size_t>(i)];
        const double header = kTop + i * (panelHeight + kGap);
        const double top = header + kHeader, bottom = header + panelHeight;
        const double plotHeight = bottom - top;
        const Range range = DataRange(panel.series);
        // Pixel rows count downwards, so larger values are subtracted from the bottom edge.
        const auto Y = [&](double v) { return bottom - (v - range.low) / range.Span() * plotHeight; };

        p.Colour({0.975, 0.975, 0.975});
        cairo_rectangle(cr, x0, top, x1 - x0, plotHeight);
        cairo_fill(cr);

        // Grid and ticks; whole numbers (gears, flags) get whole steps.
        double vStep = NiceStep(range.Span(), std::max(2, static_cast<int>(plotHeight / 30)));
        if (std::all_of(panel.series.begin(), panel.series.end(), [](const Series& s) { return s.whole; }))
            vStep = std::max(vStep, 1.0);
        for (double v : Ticks(range.low, range.high, vStep)) {
            p.Colour({0.85, 0.85, 0.85});
            // A one-pixel line centred on a half coordinate fills one row; on a whole one it would
            // blur over two.
            p.Line(x0, std::round(Y(v)) + 0.5, x1, std::round(Y(v)) + 0.5, 1);
            p.Colour({0.25, 0.25, 0.25});
            p.Text(x0 - 8, Y(v), TickText(v, vStep), 12, 1, 0.5);
        }
        for (double t : Ticks(tFirst, tLast, tStep)) {
            p.Colour({0.85, 0.85, 0.85});
            p.Line(std::round(X(t)) + 0.5, top, std::round(X(t)) + 0.5, bottom, 1);
            // All panels share the time axis, so only the lowest carries its labels.
            if (i == rows - 1) {
                p.Colour({0.25, 0.25, 0.25});
                p.Text(X(t), bottom + 7, TickText(t, tStep), 12, 0.5, 0);
            }
        }
        if (range.low < 0 && range.high > 0) {  // the zero line stands out
            p.Colour({0.55, 0.55, 0.55});
            p.Line(x0, std::round(Y(0)) + 0.5, x1, std::round(Y(0)) + 0.5, 1);
        }

        // The lines, clipped to the panel.
        cairo_save(cr);
        // The clip lasts until the matching restore; otherwise it would cut off the title and
        // legend drawn above the plot.
        cairo_rectangle(cr, x0, top, x1 - x0, plotHeight);
        cairo_clip(cr);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        for (std::size_t k = 0; k < panel.series.size(); ++k) {
            const Series& s = panel.series[k];
            // Extra values or times without a partner are ignored, and with no time at all nothing
            // is plotted.
            const std::size_t n = std::min(s.values->size(), time ? time->size() : 0);
            // Whether the path has a point to join on to. A gap clears it, so the next good sample
            // starts a new stretch; a lone sample between two gaps leaves no mark.
            bool open = false;
            for (std::size_t j = 0; j < n; ++j) {
                const double v = (*s.values)[j];
                if (!Plottable(v) || !Plottable((*time)[j])) {
                    open = false;
                    continue;
                }
                const double x = X((*time)[j]), y = Y(v);
                if (!open)
                    cairo_move_to(cr, x, y);
                else if (s.steps) {
                    // Holds the old value up to the new time, then jumps. A gear going from 2 at 1
                    // s to 3 at 2 s stays at 2 until 2 s instead of sloping.
                    double cx = 0, cy = 0;
                    cairo_get_current_point(cr, &cx, &cy);
                    cairo_line_to(cr, x, cy);
                    cairo_line_to(cr, x, y);
                } else
                    cairo_line_to(cr, x, y);
                open = true;
            }
            // Colours repeat after the palette's end; the legend picks them by the same index, so
            // the two must stay in step.
            p.Colour(kPalette[k % std::size(kPalette)]);
            cairo_set_line_width(cr, 1.6);
            cairo_stroke(cr);
        }
        cairo_restore(cr);

        // Frame; the title and the legend in the strip above.
        p.Colour({0.35, 0.35, 0.35});
        cairo_set_line_width(cr, 1);
        cairo_rectangle(cr, x0 + 0.5, top + 0.5, x1 - x0 - 1, plotHeight - 1);
        cairo_stroke(cr);
        const double middle = header + kHeader / 2;
        p.Colour({0.1, 0.1, 0.1});
        p.Text(x0 + 2, middle, panel.title, 13, 0, 0.5, true);
        if (panel.series.size() > 1) {
            double legend = 0;
            // Each entry takes a 20-pixel stroke, 6 of space, the label and 14 before the next.
            // The drawing loop advances by the same sum, so change both together.
            for (const Series& s : panel.series)
                legend += 26 + p.TextWidth(s.label, 12) + 14;
            // The last entry needs no space after it; giving back 14 puts its label's end at the
            // plot's right edge.
            double x = x1 - legend + 14;
            for (std::size_t k = 0; k < panel.series.size(); ++k) {
                p.Colour(kPalette[k % std::size(kPalette)]);
                p.Line(x, middle, x + 20, middle, 3);
                p.Colour({0.1, 0.1, 0.1});
                p.Text(x + 26, middle, panel.series[k].label, 12, 0, 0.5);
                x += 26 + p.TextWidth(panel.series[k].label, 12) + 14;
            }
        }
    }
    p.Colour({0.1, 0.1, 0.1});
    p.Text((x0 + x1) / 2, h - 8, timeLabel, 13, 0.5, 1);

    std::string png;
    // Finishes pending drawing before the pixels are read.
    cairo_surface_flush(surface.get());
    const cairo_status_t status = cairo_surface_write_to_png_stream(surface.get(), &Append, &png);
    if (status != CAIRO_STATUS_SUCCESS) {
        error = cairo_status_to_string(status);
        // Bytes already collected are dropped, so a caller does not get half a picture.
        return {};
    }
    return png;
}

}  // namespace app
