/*
 * Turns a telemetry CSV into a PNG of charts against time. Plot checks the size, loads the table,
 * has Panels turn the column list into chart panels, blanks the body slip at low speed, then draws
 * and writes the picture. In the column list a comma starts a new panel and a plus puts columns
 * together in one. The series hold pointers to the loaded columns, not copies, so the table and
 * the blanked slip column must stay in place until the chart is drawn.
 */
#include "app/Plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

#include "app/Chart.h"
#include "app/TelemetryCsv.h"
#include "engine/files/OutputFile.h"
#include "engine/render/RenderCommands.h"

namespace app {
namespace {

// Equal to 1 m/s.
constexpr double kWalkKmh = 3.6;

// Columns with the same name share one entry in a panel's title, and their labels tell them apart
// in the legend: throttle and brake are both "pedals".
struct Quantity {
    std::string name;    // what the panel title says
    std::string unit;    // empty: none
    std::string label;   // the legend's name for this column
    bool whole = false;  // a count or a flag
};

// What a telemetry column measures, for titles and legends; unknown columns stand for themselves.
Quantity Describe(const std::string& column) {
    struct Known {
        std::string_view column, name, unit, label;
        bool whole = false;
    };
    static constexpr Known kKnown[] = {
        {"speed_kmh", "speed", "km/h", "speed"},
        {"rpm", "engine speed", "rpm", "engine"},
        {"gear", "gear", "", "gear", true},
        {"grounded", "flags", "", "grounded", true},
        {"abs", "flags", "", "ABS", true},
        {"handbrake", "flags", "", "handbrake", true},
        {"throttle", "pedals", "0-1", "throttle"},
        {"brake", "pedals", "0-1", "brake"},
        {"tcs", "traction control factor", "0-1", "TCS"},
        {"steer", "steer / body slip", "deg", "steer"},
        {"velocity_angle", "steer / body slip", "deg", "body slip"},
        {"lateral_g", "acceleration", "g", "lateral"},
        {"longitudinal_g", "acceleration", "g", "longitudinal"},
        {"yaw_rate", "yaw rate", "deg/s", "yaw rate"},
        {"x", "x position", "m", "x"},
        {"y", "height", "m", "y"},
        {"z", "z position", "m", "z"},
    };
    for (const Known& k : kKnown)
        if (k.column == column)
            return {std::string(k.name), std::string(k.unit), std::string(k.label), k.whole};
    // Wheels: wN_forward_slip, wN_sideways_slip, wN_grounded.
    const std::size_t underscore = column.find('_');
    // At least one digit must stand between the w and the first underscore: w0_grounded and
    // w12_grounded pass, w_grounded does not. The npos test must come before all_of, which uses
    // the position as an iterator offset. A wheel column with any other ending falls through to
    // the last return.
    if (column.size() > 1 && column[0] == 'w' && underscore != std::string::npos && underscore > 1 &&
        std::all_of(column.begin() + 1, column.begin() + static_cast<long>(underscore),
                    [](char c) { return c >= '0' && c <= '9'; })) {
        const std::string wheel = column.substr(0, underscore), what = column.substr(underscore + 1);
        if (what == "forward_slip") return {"wheels' forward slip", "slip ratio", wheel};
        if (what == "sideways_slip") return {"wheels' slip angle", "rad", wheel};
        if (what == "grounded") return {"wheels on the ground", "", wheel, true};
    }
    return {column, "", column};
}

// A column name against a pattern where '*' stands for any text.
bool Matches(std::string_view pattern, std::string_view name) {
    // Text before the first star must match exactly, then the rest of the pattern is tried at each
    // later position, the end included, so a star may stand for nothing. For w*_forward_slip on
    // w0_forward_slip, the w matches, the rest fails at "0_forward_slip" and matches at
    // "_forward_slip". The recursion handles further stars.
    const std::size_t star = pattern.find('*');
    if (star == std::string_view::npos) return pattern == name;
    // A name shorter than the prefix fails here, which keeps the substr calls in the loop within
    // the name.
    if (name.substr(0, star) != pattern.substr(0, star)) return false;
    const std::string_view rest = pattern.substr(star + 1);
    for (std::size_t i = star; i <= name.size(); ++i)
        if (Matches(rest, name.substr(i))) return true;
    return false;
}

// Empty parts are kept: "a,,b" gives three parts and an empty text gives one empty part, which
// lets Panels report them. The parts are views into text, which must outlive them.
std::vector<std::string_view> Split(std::string_view text, char by) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t at = text.find(by, start);
        parts.push_back(text.substr(start, at == std::string_view::npos ? at : at - start));
        if (at == std::string_view::npos) return parts;
        start = at + 1;
    }
}

// NaN and infinite samples do not count against a column, so one without a single finite value
// also passes.
bool Integral(const std::vector<double>& values) {
    return std::all_of(values.begin(), values.end(),
                       [](double v) { return !std::isfinite(v) || v == std::round(v); });
}

std::string ColumnList(const TelemetryCsv& csv) {
    std::string out;
    for (const std::string& name : csv.names)
        out += (out.empty() ? "" : ", ") + name;
    return out;
}

// The panels a --columns list asks for; none (said on stderr) when a pattern names no column.
// Patterns of the default list that name nothing are left out quietly, so older files still plot.
std::optional<std::vector<Chart::Panel>> Panels(const TelemetryCsv& csv, const std::string& path,
                                                std::string_view columns, bool lenient) {
    std::vector<Chart::Panel> panels;
    bool ok = true;
    for (std::string_view group : Split(columns, ',')) {
        Chart::Panel panel;
        std::vector<std::string> names, units;
        for (std::string_view pattern : Split(group, '+')) {
            if (pattern.empty()) {
                std::fprintf(stderr, "zorvan plot: --columns: empty column name in '%.*s'\n",
                             static_cast<int>(group.size()), group.data());
                // The loops go on after an error, so one run reports all bad patterns before
                // Panels returns nothing.
                ok = false;
                continue;
            }
            bool found = false;
            for (std::size_t c = 0; c < csv.names.size(); ++c) {
                // t is the time axis, so patterns pass over it: a lone star takes the other
                // columns, and asking for t by name finds nothing.
                if (!Matches(pattern, csv.names[c]) || csv.names[c] == "t") continue;
                found = true;
                const Quantity q = Describe(csv.names[c]);
                if (std::find(names.begin(), names.end(), q.name) == names.end()) names.push_back(q.name);
                if (std::find(units.begin(), units.end(), q.unit) == units.end()) units.push_back(q.unit);
                // Stores the column's address, so csv must outlive the panels. Plot later compares
                // this address to find the body slip series.
                panel.series.push_back({q.label, &csv.columns[c], Integral(csv.columns[c]), q.whole});
            }
            if (!found && !lenient) {
                std::fprintf(stderr, "zorvan plot: no column '%.*s' in %s (columns: %s)\n",
                             static_cast<int>(pattern.size()), pattern.data(), path.c_str(),
                             ColumnList(csv).c_str());
                ok = false;
            }
        }
        // Happens when the default patterns of a group match nothing in this file, or after an
        // error already reported.
        if (panel.series.empty()) continue;
        for (const std::string& n : names)
            panel.title += (panel.title.empty() ? "" : ", ") + n;
        // The unit is shown only when all series of the panel share it: throttle+brake gives
        // "pedals (0-1)", while speed_kmh+rpm gives "speed, engine speed".
        if (units.size() == 1 && !units[0].empty()) panel.title += " (" + units[0] + ")";
        panels.push_back(std::move(panel));
    }
    if (!ok) return std::nullopt;
    return panels;
}

}  // namespace

const char* DefaultPlotColumns() {
    return "speed_kmh,rpm,gear,throttle+brake,steer+velocity_angle,lateral_g+longitudinal_g,w*_forward_slip,"
           "w*_sideways_slip";
}

int Plot(const PlotOptions& options) {
    Chart chart;
    if (!options.size.empty() && !engine::ParseSize(options.size, chart.width, chart.height)) {
        std::fprintf(stderr, "zorvan plot: --size must be WxH, e.g. 1400x1200 (got '%s')\n",
                     options.size.c_str());
        return 2;
    }
    // The width is checked even without --size, against the chart's own default; the height is
    // checked only when a size was given.
    if (chart.width < 200 || chart.width > 16000 ||
        (!options.size.empty() && (chart.height < 100 || chart.height > 16000))) {
        std::fprintf(stderr, "zorvan plot: --size must be between 200x100 and 16000x16000 (got '%s')\n",
                     options.size.c_str());
        return 2;
    }
    std::vector<std::string> errors;
    const std::optional<TelemetryCsv> csv = TelemetryCsv::Load(options.csv, errors);
    // Messages are printed whether or not a table came back; only a missing table ends the run.
    for (const std::string& e : errors)
        std::fprintf(stderr, "%s\n", e.c_str());
    if (!csv) return 2;
    const std::optional<std::size_t> t = csv->Find("t");
    if (!t) {
        std::fprintf(stderr, "%s:1:1: no 't' column to plot against (columns: %s)\n", options.csv.c_str(),
                     ColumnList(*csv).c_str());
        return 2;
    }
    // An empty column list takes the default one and, with it, the lenient matching.
    const bool defaults = options.columns.empty();
    std::optional<std::vector<Chart::Panel>> panels =
        Panels(*csv, options.csv.string(), defaults ? DefaultPlotColumns() : options.columns, defaults);
    if (!panels) return 2;
    // Only the default list gets here, when none of its patterns match; a list given by the user
    // has already failed in Panels.
    if (panels->empty()) {
        std::fprintf(stderr, "zorvan plot: nothing to draw in %s\n", options.csv.c_str());
        return 2;
    }
    // The body slip of a car at rest is the angle of whatever creep it has: hidden below a walk.
    std::vector<double> slip;
    // If either column is missing, no blanking is done, and any slip is drawn as recorded.
    const std::optional<std::size_t> angle = csv->Find("velocity_angle"), speed = csv->Find("speed_kmh");
    if (angle && speed) {
        // A copy, because the loaded table is const. It is declared outside this block since the
        // series point to it until the drawing is done.
        slip = csv->columns[*angle];
        // Written as "not at least" so that a NaN speed blanks the sample too, and with abs so
        // that a negative speed counts by its size. At 3.5 km/h the slip becomes NaN, at 3.6 it
        // stays. One index serves both columns, so they must be equally long.
        for (std::size_t i = 0; i < slip.size(); ++i)
            if (!(std::abs(csv->columns[*speed][i]) >= kWalkKmh)) slip[i] = NAN;
        // Redirects each series that points to the recorded slip, even if several panels show it.
        // Its whole-number flag was worked out earlier, from the unblanked column.
        for (Chart::Panel& panel : *panels)
            for (Chart::Series& series : panel.series)
                if (series.values == &csv->columns[*angle]) series.values = &slip;
    }
    // Moving the panels leaves the series pointers valid, since they point to csv and slip and not
    // into the panels.
    chart.panels = std::move(*panels);
    chart.time = &csv->columns[*t];
    chart.title = options.csv.filename().string();
    std::string error;
    // The result is the bytes of the PNG; an empty string means failure, with the reason in error.
    // Failing to draw exits 1, failing to write exits 2.
    const std::string png = chart.DrawPng(error);
    if (png.empty()) {
        std::fprintf(stderr, "zorvan plot: cannot draw %s: %s\n", options.out.c_str(), error.c_str());
        return 1;
    }
    // Lands whole or not at all: never half a picture under the real name.
    if (!engine::WriteOutputFile(options.out, png, error)) {
        std::fprintf(stderr, "zorvan plot: %s\n", error.c_str());
        return 2;
    }
    return 0;
}

}  // namespace app
