#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace {

namespace fs = std::filesystem;

struct Result {
    int code;
    std::string out;
    std::string err;
};

Result Zorvan(std::vector<std::string> args) {
    args.insert(args.begin(), {"zorvan", "--assets", (fs::path(ZORVAN_SOURCE_DIR) / "assets").string()});
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int code = app::RunCommandLine(static_cast<int>(argv.size()), argv.data());
    return {code, testing::internal::GetCapturedStdout(), testing::internal::GetCapturedStderr()};
}

class TempDir {
public:
    TempDir() {
        dir_ = fs::temp_directory_path() /
               ("zorvan-car-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    ~TempDir() { fs::remove_all(dir_); }
    std::string Write(const std::string& name, const std::string& text) const {
        std::ofstream(dir_ / name) << text;
        return (dir_ / name).string();
    }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

private:
    fs::path dir_;
};

std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> Cells(const std::string& line) {
    std::vector<std::string> cells;
    std::stringstream s(line);
    for (std::string cell; std::getline(s, cell, ',');)
        cells.push_back(cell);
    return cells;
}

// Throttle, then a braking turn with the handbrake: every assist and the gearbox get a say.
constexpr const char* kDrive = R"([
  {"t": 0, "Acceleration": 1},
  {"t": 3, "Acceleration": 0, "BrakeReverse": 1, "Horizontal": -0.5},
  {"t": 3.5, "HandBrake": true}
])";

TEST(CarRunScene, SameRunWritesIdenticalTelemetry) {
    TempDir dir;
    const std::string drive = dir.Write("drive.json", kDrive);
    std::vector<std::vector<std::string>> runs;
    for (const char* name : {"a.csv", "b.csv"}) {
        const Result r = Zorvan({"run", "proving_ground", "--car", "sedan", "--drive", drive, "--telemetry",
                                 dir.Path(name), "--seconds", "5", "--seed", "3"});
        ASSERT_EQ(r.code, 0) << r.err;
        runs.push_back(Lines(dir.Path(name)));
    }
    const std::vector<std::string>& rows = runs[0];
    EXPECT_EQ(runs[0], runs[1]);
    ASSERT_EQ(rows.size(), 251u);  // the header and 5 s of 0.02 s steps

    const std::vector<std::string> header = Cells(rows[0]);
    auto column = [&](const std::string& name) {
        const auto it = std::find(header.begin(), header.end(), name);
        EXPECT_NE(it, header.end()) << name;
        return static_cast<std::size_t>(it - header.begin());
    };
    for (const char* name :
         {"t", "x", "y", "z", "speed_kmh", "rpm", "gear", "throttle", "brake", "steer", "velocity_angle",
          "grounded", "abs", "tcs", "w0_forward_slip", "w3_sideways_slip"})
        column(name);

    // The script reached the car: it pulled away up the straight, then braked and steered.
    const auto at = [&](double t) { return Cells(rows[static_cast<std::size_t>(t / 0.02)]); };
    EXPECT_GT(std::stof(at(2.9)[column("z")]), std::stof(at(0.1)[column("z")]) + 5);
    EXPECT_GT(std::stof(at(2.9)[column("speed_kmh")]), 20);
    EXPECT_EQ(std::stof(at(2.9)[column("throttle")]), 1);
    EXPECT_GT(std::stof(at(4)[column("brake")]), 0);
    EXPECT_NE(std::stof(at(4)[column("steer")]), 0);
    EXPECT_EQ(at(2.9)[column("grounded")], "1");
}

TEST(CarRunScene, BadTrackNamesItsPlaceAndExitsTwo) {
    TempDir dir;
    const std::string drive =
        dir.Write("drive.json", "[\n  {\"t\": 0, \"Acceleration\": 1},\n  {\"t\": 1, \"Accel\": 0}\n]");
    const Result r = Zorvan({"run", "proving_ground", "--car", "sedan", "--drive", drive, "--seconds", "1"});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find(drive + ":3:12: Accel: unknown input"), std::string::npos) << r.err;

    const std::string late = dir.Write("late.json", "[{\"t\": 2, \"HandBrake\": 1}, {\"t\": 1}]");
    const Result l = Zorvan({"run", "proving_ground", "--car", "sedan", "--drive", late, "--seconds", "1"});
    EXPECT_EQ(l.code, 2);
    EXPECT_NE(l.err.find(late + ":1:11: HandBrake: expected true or false, got number"), std::string::npos)
        << l.err;
    EXPECT_NE(l.err.find(late + ":1:34: t: 1 comes before the previous key's 2"), std::string::npos) << l.err;
}

TEST(CarRunScene, UnknownCarExitsTwo) {
    const Result r = Zorvan({"run", "proving_ground", "--car", "lorry", "--seconds", "1"});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("lorry"), std::string::npos) << r.err;
}

TEST(CarRunScene, CarTestPrintsEveryFigureWithItsUnit) {
    const Result r = Zorvan({"cartest", "hatch"});
    ASSERT_EQ(r.code, 0) << r.err;
    // name, unit, and a range any working car lands in (a broken drivetrain or brake does not).
    struct Figure {
        const char* name;
        const char* unit;
        double low, high;
    };
    for (const Figure& f : {Figure{"accel_0_100_kmh", "s", 4, 20}, Figure{"top_speed", "km/h", 120, 300},
                            Figure{"brake_100_0_abs", "m", 25, 80}, Figure{"brake_100_0_no_abs", "m", 25, 90},
                            Figure{"quarter_mile", "s", 12, 25}, Figure{"skidpad_50m", "g", 0.5, 1.2},
                            Figure{"slope_hold_10pct", "m", 0, 0.05}}) {
        const std::string key = std::string(f.name) + ": ";
        const auto at = r.out.find(key);
        ASSERT_NE(at, std::string::npos) << f.name << "\n" << r.out;
        std::istringstream line(r.out.substr(at + key.size()));
        double value = -1;
        std::string unit;
        line >> value >> unit;
        EXPECT_EQ(unit, f.unit) << f.name;
        EXPECT_GE(value, f.low) << f.name;
        EXPECT_LE(value, f.high) << f.name;
    }
    EXPECT_NE(r.out.find("km/h (gear "), std::string::npos) << r.out;

    EXPECT_EQ(Zorvan({"cartest", "lorry"}).code, 2);
}

}  // namespace
