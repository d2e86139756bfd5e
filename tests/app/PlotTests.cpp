#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/RunZorvan.h"
#include "support/TestHost.h"

namespace {

namespace fs = std::filesystem;

using app_test::Result;
using app_test::RunZorvan;

// A decoded PNG, RGB.
class Png {
public:
    explicit Png(const std::string& path)
        : data_(stbi_load(path.c_str(), &w_, &h_, &n_, 3), &stbi_image_free) {}
    bool Ok() const { return data_ != nullptr; }
    int Width() const { return w_; }
    int Height() const { return h_; }
    // Whether the pixel is close to the colour (anti-aliasing blends the edges of lines).
    bool Near(int x, int y, int r, int g, int b) const {
        const unsigned char* p = data_.get() + (static_cast<std::size_t>(y) * w_ + x) * 3;
        return std::abs(p[0] - r) + std::abs(p[1] - g) + std::abs(p[2] - b) < 60;
    }
    // The rows of column x in [top, bottom) whose pixel is near the colour.
    std::vector<int> Rows(int x, int top, int bottom, int r, int g, int b) const {
        std::vector<int> rows;
        for (int y = top; y < bottom; ++y)
            if (Near(x, y, r, g, b)) rows.push_back(y);
        return rows;
    }

private:
    int w_ = 0, h_ = 0, n_ = 0;
    std::unique_ptr<unsigned char, decltype(&stbi_image_free)> data_;
};

// The first two colours of the chart's palette.
constexpr int kBlue[] = {0, 115, 178};
constexpr int kOrange[] = {230, 158, 0};

// A ramp: speed rises 0 -> 100 km/h over 10 s while wheel 0 slips at -0.5 and wheel 1 at +0.5.
std::string Ramp() {
    std::string text = "t,speed_kmh,gear,w0_forward_slip,w1_forward_slip\n";
    for (int i = 0; i <= 500; ++i)
        text += std::to_string(i * 0.02) + "," + std::to_string(i * 0.2) + ",1,-0.5,0.5\n";
    return text;
}

TEST(PlotTest, DrawsEachPanelInOrderWithTimeRunningRight) {
    test::TempAssets dir;
    const fs::path csv = dir.Write("ramp.csv", Ramp());
    const std::string out = dir.Path("ramp.png");
    const Result r = RunZorvan(
        {"plot", csv.string(), "--out", out, "--columns", "speed_kmh,w*_forward_slip", "--size", "800x500"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const Png png(out);
    ASSERT_TRUE(png.Ok());
    ASSERT_EQ(png.Width(), 800);
    ASSERT_EQ(png.Height(), 500);
    EXPECT_FALSE(fs::exists(out + ".part"));

    // The speed panel is the upper half: its line climbs from left to right.
    const int quarter = 200, threeQuarters = 600;
    const std::vector<int> early = png.Rows(quarter, 0, 250, kBlue[0], kBlue[1], kBlue[2]);
    const std::vector<int> late = png.Rows(threeQuarters, 0, 250, kBlue[0], kBlue[1], kBlue[2]);
    ASSERT_FALSE(early.empty());
    ASSERT_FALSE(late.empty());
    EXPECT_GT(early.front(), late.front() + 50) << "higher speed is drawn higher up";
    EXPECT_TRUE(png.Rows(threeQuarters, 0, 250, kOrange[0], kOrange[1], kOrange[2]).empty());

    // The lower half holds both wheels, wheel 0 (blue) below wheel 1 (orange).
    const std::vector<int> w0 = png.Rows(threeQuarters, 250, 500, kBlue[0], kBlue[1], kBlue[2]);
    const std::vector<int> w1 = png.Rows(threeQuarters, 250, 500, kOrange[0], kOrange[1], kOrange[2]);
    ASSERT_FALSE(w0.empty());
    ASSERT_FALSE(w1.empty());
    EXPECT_GT(w0.front(), w1.front() + 50);
}

// A run's telemetry plots with every default panel; a file without the newer columns plots the
// panels it can.
TEST(PlotTest, DefaultPanelsFollowTheColumnsTheFileHas) {
    test::TempAssets dir;
    const fs::path assets = fs::path(ZORVAN_SOURCE_DIR) / "assets";
    const std::string csv = dir.Path("run.csv");
    const Result run = RunZorvan({"--assets", assets.string(), "run", "test_ground", "--car", "hatch",
                                  "--telemetry", csv, "--seconds", "1"});
    ASSERT_EQ(run.code, 0) << run.err;
    const auto height = [&](const std::string& file) {
        const Result r = RunZorvan({"plot", file, "--out", dir.Path("out.png")});
        EXPECT_EQ(r.code, 0) << r.err;
        return Png(dir.Path("out.png")).Height();
    };
    const int all = height(csv);
    const int three =
        height(dir.Write("older.csv", "t,speed_kmh,rpm,gear\n0,0,800,0\n0.02,1,900,1\n").string());
    const int one = height(dir.Write("one.csv", "t,rpm\n0,800\n0.02,900\n").string());
    // Every panel takes the same height: eight panels by default, three of them in the older file.
    EXPECT_GT(three, one);
    EXPECT_EQ((all - three) * 2, (three - one) * 5);
}

TEST(PlotTest, BadInputSaysWhereAndWritesNothing) {
    test::TempAssets dir;
    const std::string good = dir.Write("good.csv", "t,speed_kmh\n0,1\n0.02,2\n").string();
    struct Case {
        const char* name;
        std::string text;  // the CSV; empty: the good one
        std::vector<std::string> options;
        int code;
        std::string message;  // a line of stderr, "@" standing for the CSV's path
    };
    const std::vector<Case> cases = {
        {"missing file", "-", {}, 2, "@: cannot read"},
        {"empty file", "\n", {}, 2, "@: empty, expected a header of column names"},
        {"no rows", "t,speed_kmh\n", {}, 2, "@: no rows under the header"},
        {"not a number", "t,speed_kmh\n0,1\n0.02,fast\n", {}, 2, "@:3:6: speed_kmh: 'fast' is not a number"},
        {"short row", "t,speed_kmh\n0,1\n0.02\n", {}, 2, "@:3:1: 1 cells, the header names 2"},
        {"column twice", "t,rpm,rpm\n0,1,1\n", {}, 2, "@:1:7: column 'rpm' named twice"},
        {"no time", "speed_kmh\n1\n", {}, 2, "@:1:1: no 't' column to plot against (columns: speed_kmh)"},
        {"unknown column",
         "",
         {"--columns", "speed_kmh,rmp"},
         2,
         "zorvan plot: no column 'rmp' in @ (columns: t, speed_kmh)"},
        {"empty column",
         "",
         {"--columns", "speed_kmh+"},
         2,
         "zorvan plot: --columns: empty column name in 'speed_kmh+'"},
        {"bad size", "", {"--size", "big"}, 2, "zorvan plot: --size must be WxH, e.g. 1400x1200 (got 'big')"},
        {"tiny size",
         "",
         {"--size", "100x50"},
         2,
         "zorvan plot: --size must be between 200x100 and 16000x16000 (got '100x50')"},
        {"unwritable", "", {}, 2, "zorvan plot: cannot write /nonexistent/out.png: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string csv = good;
        if (c.text == "-")
            csv = dir.Path("absent.csv");
        else if (!c.text.empty())
            csv = dir.Write(std::string(c.name) + ".csv", c.text).string();
        const bool unwritable = std::string(c.name) == "unwritable";
        const std::string out = unwritable ? "/nonexistent/out.png" : dir.Path("out.png");
        std::vector<std::string> args = {"plot", csv, "--out", out};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const Result r = RunZorvan(args);
        EXPECT_EQ(r.code, c.code);
        std::string message = c.message;
        if (const auto at = message.find('@'); at != std::string::npos) message.replace(at, 1, csv);
        EXPECT_NE(r.err.find(unwritable ? message : message + "\n"), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(out));
    }
}

}  // namespace
