// `zorvan cartest` for the motorbike and for a car towing a trailer.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "RunZorvan.h"

namespace {

using app_test::Result;

// Puts the asset folder ahead of the caller's arguments, so each test lists just the subcommand
// and what follows it.
Result Zorvan(std::vector<std::string> args) {
    args.insert(args.begin(), {"--assets", (std::filesystem::path(ZORVAN_SOURCE_DIR) / "assets").string()});
    return app_test::RunZorvan(std::move(args));
}

// name -> value, one per line "name: value unit".
std::map<std::string, double> Figures(const std::string& out) {
    // Keyed by name, so a figure printed twice would keep its last value and count once in size().
    std::map<std::string, double> figures;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        const auto colon = line.find(": ");
        // A line without a colon and a space is passed over, so headings or blank lines do no
        // harm.
        if (colon == std::string::npos) continue;
        // stod reads the leading number and ignores the unit after it: "top_speed: 180 km/h" gives
        // 180. Text with no number there throws, which fails the test.
        figures[line.substr(0, colon)] = std::stod(line.substr(colon + 2));
    }
    return figures;
}

// The map iterates in key order, so the names come out sorted whatever order the program printed
// them in.
std::vector<std::string> Names(const std::map<std::string, double>& figures) {
    std::vector<std::string> names;
    for (const auto& [name, value] : figures)
        names.push_back(name);
    return names;
}

TEST(CarTestTowingScene, TheBikeGetsTheFiguresThatFitTwoWheels) {
    const Result r = Zorvan({"cartest", "motorbike"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto figures = Figures(r.out);
    // The whole list must match, in alphabetical order; a figure added or dropped for the bike
    // fails here until the list is changed.
    EXPECT_EQ(Names(figures), (std::vector<std::string>{
                                  "accel_0_100_kmh", "accel_0_100_no_tcs", "brake_100_0_abs",
                                  "brake_100_0_ideal", "brake_100_0_no_abs", "quarter_mile", "skidpad_50m",
                                  "slope_hold_10pct", "straight_line_drift", "top_speed"}));
    EXPECT_LT(figures.at("accel_0_100_kmh"), 6);
    EXPECT_GT(figures.at("skidpad_50m"), 0.7);  // it corners leaned over, without falling
    EXPECT_LT(figures.at("straight_line_drift"), 0.5);
}

TEST(CarTestTowingScene, ACarTowsItsTrailerThroughEveryFigureButTheIdealStop) {
    const Result r = Zorvan({"cartest", "sedan", "--trailer", "trailer_box"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto figures = Figures(r.out);
    EXPECT_EQ(figures.count("brake_100_0_ideal"), 0u);
    // An exact count, so this also has to change when a figure is added for towing cars.
    EXPECT_EQ(figures.size(), 12u);
    EXPECT_GT(figures.at("brake_100_0_abs"), 30);
    EXPECT_LT(figures.at("brake_100_0_abs"), 50);

    const Result notATrailer = Zorvan({"cartest", "sedan", "--trailer", "hatch"});
    EXPECT_EQ(notATrailer.code, 2);
    EXPECT_NE(notATrailer.err.find("'hatch' is not a trailer template"), std::string::npos)
        << notATrailer.err;
    const Result cannotTow = Zorvan({"cartest", "motorbike", "--trailer", "trailer_box"});
    EXPECT_EQ(cannotTow.code, 2);
    EXPECT_NE(cannotTow.err.find("cannot tow"), std::string::npos) << cannotTow.err;
}

}  // namespace
