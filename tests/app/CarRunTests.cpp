/*
 * Checks the shipped cars in two ways. The first tests run the program with command-line arguments
 * and judge it by its exit code, its printed text and the telemetry files it writes. The later
 * ones drive a car session directly, setting the driver's inputs and stepping the physics until a
 * condition or a time limit ends the phase. In those, Start must succeed before the fixture's
 * other helpers are used, and each further Start replaces the car, the session and its inputs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/CarSession.h"
#include "app/CommandLine.h"
#include "app/RunZorvan.h"
#include "app/ScriptedDriver.h"
#include "host/math/Quaternion.h"
#include "host/wheels/WheelCollider.h"
#include "support/TestHost.h"
#include "vehicle/CarController.h"
#include "vehicle/Wheel.h"

namespace {

namespace fs = std::filesystem;

using app_test::Result;

// The assets option goes in front of the caller's arguments, so each test can start its list with
// the command itself.
Result Zorvan(std::vector<std::string> args) {
    args.insert(args.begin(), {"--assets", (fs::path(ZORVAN_SOURCE_DIR) / "assets").string()});
    return app_test::RunZorvan(std::move(args));
}

// A folder for one test's scripts and telemetry. The folder object is declared before the path
// because members are initialised in that order and the path is read from it.
class TempDir {
public:
    std::string Write(const std::string& name, const std::string& text) const {
        // The unnamed stream closes at the end of this statement, so the text is on disk before
        // the path reaches the program.
        std::ofstream(dir_ / name) << text;
        return (dir_ / name).string();
    }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

private:
    test::TempAssets folder_;  // a fresh folder: other checkouts may run the same test at once
    fs::path dir_ = folder_.Root();
};

// A file that cannot be opened gives an empty list, which the callers' size checks then report.
std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Splits at every comma and knows nothing of quoting. An empty cell in the middle is kept, but one
// after the last comma is dropped: "a,,b," gives three cells.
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

// Runs the same script with the same seed twice and compares the files as text, so a difference in
// any printed digit fails. The columns are then read from the first file only.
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
    // Finds a column by its header name, so the checks do not depend on the order of the columns.
    auto column = [&](const std::string& name) {
        const auto it = std::find(header.begin(), header.end(), name);
        EXPECT_NE(it, header.end()) << name;
        return static_cast<std::size_t>(it - header.begin());
    };
    // Called just for the check inside column; the index it returns is not used.
    for (const char* name : {"t",
                             "x",
                             "y",
                             "z",
                             "speed_kmh",
                             "rpm",
                             "gear",
                             "throttle",
                             "brake",
                             "steer",
                             "velocity_angle",
                             "grounded",
                             "abs",
                             "tcs",
                             "handbrake",
                             "lateral_g",
                             "longitudinal_g",
                             "yaw_rate",
                             "w0_forward_slip",
                             "w3_sideways_slip"})
        column(name);

    // The script reached the car: it pulled away up the straight, then braked and steered.
    const auto at = [&](double t) { return Cells(rows[static_cast<std::size_t>(t / 0.02)]); };
    // Row 0 is the header, so time divided by 0.02 lands on the matching step: 2.9 s is about row
    // 145. That is just before the key at 3 s swaps throttle for brake.
    EXPECT_GT(std::stof(at(2.9)[column("z")]), std::stof(at(0.1)[column("z")]) + 5);
    EXPECT_GT(std::stof(at(2.9)[column("speed_kmh")]), 20);
    EXPECT_EQ(std::stof(at(2.9)[column("throttle")]), 1);
    EXPECT_GT(std::stof(at(4)[column("brake")]), 0);
    EXPECT_NE(std::stof(at(4)[column("steer")]), 0);
    EXPECT_EQ(at(2.9)[column("grounded")], "1");
    // Pulling away, then braking while turning left: the body's own axes, signed as the drift angle.
    const auto mean = [&](const std::string& name, double from, double to) {
        // Averages the steps from the first time up to, but not including, the second, so one
        // noisy step cannot decide a check.
        double sum = 0;
        int n = 0;
        for (double t = from; t < to; t += 0.02, ++n)
            sum += std::stod(at(t)[column(name)]);
        return sum / n;
    };
    // The window from 1.5 to 2.5 s lies wholly inside the full-throttle phase, with no steering,
    // so sideways acceleration should be close to nothing.
    EXPECT_GT(mean("longitudinal_g", 1.5, 2.5), 0.2);
    EXPECT_LT(std::abs(mean("lateral_g", 1.5, 2.5)), 0.02);
    // From 3.1 to 3.45 s the car brakes and steers left, but the handbrake key at 3.5 s has not
    // come yet, so a slide does not blur the signs. Left is negative for both sideways
    // acceleration and yaw.
    EXPECT_LT(mean("longitudinal_g", 3.1, 3.45), -0.3);
    EXPECT_LT(mean("lateral_g", 3.1, 3.45), -0.05);
    EXPECT_LT(mean("yaw_rate", 3.1, 3.45), -5);
}

TEST(CarRunScene, BadTrackNamesItsPlaceAndExitsTwo) {
    TempDir dir;
    const std::string drive =
        dir.Write("drive.json", "[\n  {\"t\": 0, \"Acceleration\": 1},\n  {\"t\": 1, \"Accel\": 0}\n]");
    const Result r = Zorvan({"run", "proving_ground", "--car", "sedan", "--drive", drive, "--seconds", "1"});
    EXPECT_EQ(r.code, 2);
    // Places are line and column, both counted from 1. The misspelt key's opening quote is the
    // twelfth character of the third line.
    EXPECT_NE(r.err.find(drive + ":3:12: Accel: unknown input"), std::string::npos) << r.err;

    const std::string late = dir.Write("late.json", "[{\"t\": 2, \"HandBrake\": 1}, {\"t\": 1}]");
    const Result l = Zorvan({"run", "proving_ground", "--car", "sedan", "--drive", late, "--seconds", "1"});
    EXPECT_EQ(l.code, 2);
    EXPECT_NE(l.err.find(late + ":1:11: HandBrake: expected true or false, got number"), std::string::npos)
        << l.err;
    // Both mistakes in this script are reported by one run, so checking goes on past the first. A
    // wrong type is placed at its key, column 11, but a time out of order at its value, column 34.
    EXPECT_NE(l.err.find(late + ":1:34: t: 1 comes before the previous key's 2"), std::string::npos) << l.err;
}

TEST(CarRunScene, UnknownCarExitsTwo) {
    const Result r = Zorvan({"run", "proving_ground", "--car", "lorry", "--seconds", "1"});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("lorry"), std::string::npos) << r.err;
}

TEST(CarRunScene, CarTestPrintsEveryFigureWithItsUnit) {
    TempDir dir;
    const Result r = Zorvan({"cartest", "hatch", "--telemetry", dir.Path("runs")});
    ASSERT_EQ(r.code, 0) << r.err;
    // name, unit, and a range any working car lands in (a broken drivetrain or brake does not).
    struct Figure {
        const char* name;
        const char* unit;
        double low, high;
    };
    // Filled under each figure's name and sorted by it, which the comparison with the file names
    // below relies on.
    std::map<std::string, double> values;
    for (const Figure& f :
         {Figure{"accel_0_100_kmh", "s", 4, 20}, Figure{"accel_0_100_no_tcs", "s", 4, 20},
          Figure{"top_speed", "km/h", 120, 300}, Figure{"brake_100_0_abs", "m", 25, 80},
          Figure{"brake_100_0_no_abs", "m", 25, 90}, Figure{"brake_100_0_ideal", "m", 20, 60},
          Figure{"quarter_mile", "s", 12, 25}, Figure{"skidpad_50m", "g", 0.5, 1.2},
          Figure{"understeer_gradient", "deg/g", -2, 15}, Figure{"yaw_gain", "1/s", 0.5, 10},
          Figure{"straight_line_drift", "m", 0, 5}, Figure{"brake_turn_80", "deg", 5, 120},
          Figure{"slope_hold_10pct", "m", 0, 0.05}}) {
        // The newline in front of both the key and the output makes a name match only at the start
        // of a line, the very first line included.
        const std::string key = "\n" + std::string(f.name) + ": ";
        const auto at = ("\n" + r.out).find(key);
        ASSERT_NE(at, std::string::npos) << f.name << "\n" << r.out;
        // The position was found in the output with one extra character in front, hence the minus
        // one. For accel_0_100_kmh on the first line, the position is 0 and the key 18 characters
        // long, so reading starts at 17, right after the colon and space.
        std::istringstream line(r.out.substr(at + key.size() - 1));
        double value = -1;
        std::string unit, rest;
        line >> value >> unit;
        std::getline(line, rest);
        EXPECT_EQ(unit, f.unit) << f.name;
        EXPECT_GE(value, f.low) << f.name;
        EXPECT_LE(value, f.high) << f.name;
        // Top speed alone may have more after its unit: the gear it was reached in.
        if (f.name != std::string("top_speed")) {
            EXPECT_EQ(rest, "") << f.name << ": one value, one unit";
        }
        values[f.name] = value;
    }
    EXPECT_NE(r.out.find("km/h (gear "), std::string::npos) << r.out;
    // No brake beats every tyre at its peak; a good ABS comes close.
    EXPECT_LE(values["brake_100_0_ideal"], values["brake_100_0_abs"]);
    // With an ABS stop of 40 m, the ideal one has to lie between 28 and 40 m.
    EXPECT_GE(values["brake_100_0_ideal"], 0.7 * values["brake_100_0_abs"]);

    // Each figure's run, whole, under its own name, and nothing else.
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(dir.Path("runs")))
        files.push_back(entry.path().stem().string());
    std::sort(files.begin(), files.end());
    std::vector<std::string> names;
    for (const auto& [name, value] : values)
        names.push_back(name);
    // Both lists are sorted, so a missing run and a stray file each make them differ.
    EXPECT_EQ(files, names);
    const std::vector<std::string> launch = Lines(dir.Path("runs/accel_0_100_kmh.csv"));
    ASSERT_GT(launch.size(), 2u);
    // A last row cut short while being written would have fewer cells than the header.
    EXPECT_EQ(Cells(launch[0]).size(), Cells(launch.back()).size());
    // The difference between the last and the first data row is used, so it does not matter at
    // what time the recorded run begins.
    const double seconds = std::stod(Cells(launch.back())[0]) - std::stod(Cells(launch[1])[0]);
    EXPECT_NEAR(seconds, values["accel_0_100_kmh"], 0.05) << "the run from rest to 100 km/h, settled first";

    EXPECT_EQ(Zorvan({"cartest", "lorry"}).code, 2);
}

// ---- The shipped cars on the proving ground, real physics ----

constexpr float kKmh = 1 / 3.6f;

// Open asphalt past the wall, heading +z.
app::CarSession::Pose Straight() {
    return {{0, 0.3f, 300}, host::Quaternion::Identity()};
}

// The 10 % slope's middle, facing uphill and pitched with it.
app::CarSession::Pose OnTheSlope() {
    // The arctangent of 0.1 is about 5.7 degrees. The pitch is negative because that raises the
    // nose.
    return {{70, 2.3f, 0}, host::Quaternion::Euler(-std::atan(0.1f) * 180 / 3.14159265f, 0, 0)};
}

// Holds one session per test and the helpers that drive it. Speeds are in metres per second, so
// the tests multiply km/h figures by kKmh: 100 km/h is about 27.8.
class ShippedCarScene : public ::testing::TestWithParam<const char*> {
protected:
    // A session on the proving ground with the car at `pose`, settled on its springs for a second.
    [[nodiscard]] bool Start(std::optional<app::CarSession::Pose> pose) {
        app::GameOptions options;
        options.assets = fs::path(ZORVAN_SOURCE_DIR) / "assets";
        session_.emplace(options, "proving_ground", GetParam(), "test", pose);
        if (!session_->Ok()) return false;
        Seconds(1);
        return true;
    }
    Zorvan::CarController& Car() { return session_->Car(); }
    // The live inputs, not a copy: what a test sets here holds over the following steps until it
    // is changed or cleared.
    app::DriveInputs& Inputs() { return session_->Driver().Inputs; }
    float Dt() { return session_->StepTime(); }
    void Seconds(float seconds) {
        // Rounded rather than cut off, since a float division that comes out just under a whole
        // number would lose a step.
        for (long i = std::lround(seconds / Dt()); i > 0; --i)
            session_->Step();
    }
    // Steps while `more` holds, for at most `limit` seconds.
    template <class More>
    void While(float limit, More more) {
        // The condition runs before each step, so it sees the state the previous step left, and
        // one that returns true can serve as a sampler. Reaching the limit is not reported; tests
        // that need the condition met must check for it afterwards.
        for (float t = 0; t < limit && more(); t += Dt())
            session_->Step();
    }
    float Speed() { return Car().CurrentSpeed; }
    host::Vector3 Position() { return Car().GetNode().Position(); }

private:
    std::optional<app::CarSession> session_;
};

TEST_P(ShippedCarScene, FullThrottleShiftsUpThroughEveryGearWithoutHunting) {
    ASSERT_TRUE(Start(Straight()));
    std::vector<int> gears;
    std::vector<float> speeds;
    // Notes each shift along with the speed at which it happened, for the order checks below.
    host::Subscription sub = Car().OnChangeGearAction.Subscribe([&](int g) {
        gears.push_back(g);
        speeds.push_back(Speed());
    });
    // Two of the ratios are not forward gears, so a list of seven would mean a top gear of five.
    const int top = static_cast<int>(Car().AllGearsRatio.size()) - 2;
    Inputs().acceleration = 1;
    While(60, [&] { return gears.empty() || gears.back() < top; });
    Seconds(5);  // and it stays in top gear

    std::vector<int> expected;
    for (int g = 1; g <= top; ++g)
        expected.push_back(g);
    // Hunting would show up as extra entries, such as 1, 2, 3, 2, 3, and a skipped gear as a
    // missing one.
    EXPECT_EQ(gears, expected) << "every gear once, in order";
    EXPECT_TRUE(std::is_sorted(speeds.begin(), speeds.end())) << ::testing::PrintToString(speeds);
    EXPECT_GT(Speed(), speeds.back());
}

// Stops from 100 km/h; the distance and the longest time any wheel stayed locked while moving.
struct Stop {
    float metres = 0;
    float longestLock = 0;  // s
};

// Stops the same car from the same speed with ABS and without. The first slot holds the ABS stop,
// the second the other.
TEST_P(ShippedCarScene, AbsStopsShorterThanLockedWheelsAndNeverLocksForLong) {
    Stop stops[2];
    for (bool abs : {true, false}) {
        // A new session for each pass, so switching ABS off below touches that pass alone.
        ASSERT_TRUE(Start(Straight()));
        if (!abs) Car().Steer.ABS = 0;
        Inputs().acceleration = 1;
        While(30, [&] { return Speed() < 100 * kKmh; });
        ASSERT_GE(Speed(), 100 * kKmh);
        // Clears the throttle, which would otherwise stay down against the brake.
        Inputs() = {};
        Inputs().brakeReverse = 1;
        const host::Vector3 from = Position();
        Stop& stop = stops[abs ? 0 : 1];
        std::vector<float> locked(Car().Wheels.size(), 0);
        While(20, [&] {
            for (std::size_t w = 0; w < locked.size(); ++w) {
                const Zorvan::Wheel& wheel = *Car().Wheels[w];
                // Below 2 m/s a locked wheel is not counted, as every wheel comes to rest at the
                // end of a stop.
                const bool lock = Speed() > 2 && wheel.IsGrounded() && wheel.GetHit().forwardSlip > 0.9f;
                // Times one unbroken lock per wheel: a step in which the wheel turns or leaves the
                // ground starts it again from zero. Short locks from an ABS that pulses therefore
                // do not add up.
                locked[w] = lock ? locked[w] + Dt() : 0;
                stop.longestLock = std::max(stop.longestLock, locked[w]);
            }
            return Speed() > 0.2f;
        });
        stop.metres = host::Distance(from, Position());
    }
    EXPECT_LT(stops[0].metres, stops[1].metres);
    EXPECT_GT(stops[0].metres, 30);
    EXPECT_LT(stops[0].metres, 43) << "a sedan or hatch on good tyres";
    EXPECT_LE(stops[0].longestLock, 0.1f);
    EXPECT_GT(stops[1].longestLock, 1) << "without ABS the full pedal locks the wheels";
}

TEST_P(ShippedCarScene, HandbrakeHoldsOnTheSlopeAndTheCarRollsWithout) {
    ASSERT_TRUE(Start(OnTheSlope()));
    Inputs().handBrake = true;
    // Lets the car settle against the handbrake before its place is noted, so only later creep
    // counts.
    Seconds(2);
    const host::Vector3 parked = Position();
    Seconds(20);
    EXPECT_LT(host::Distance(parked, Position()), 0.01f);

    Inputs().handBrake = false;
    Seconds(3);
    EXPECT_GT(host::Distance(parked, Position()), 1) << "released, it rolls back down";
}

// A manual box held in neutral: the engine climbs to the cut-off, is cut back and climbs again.
TEST_P(ShippedCarScene, RevLimiterBouncesInNeutral) {
    ASSERT_TRUE(Start(Straight()));
    // With the automatic off and no shift asked for, the box stays in neutral under full throttle.
    Car().Gearbox.AutomaticGearBox = false;
    Inputs().acceleration = 1;
    int cuts = 0;
    float low = 1e9f, high = 0;
    bool wasCutting = false;
    While(4, [&] {
        // Counts only the step in which a cut begins; a cut lasting several steps is still one.
        if (Car().InCutOff && !wasCutting) ++cuts;
        wasCutting = Car().InCutOff;
        // The climb from idle is left out, as its low revs would hide how far a cut lets the
        // engine fall.
        if (cuts > 0) {
            low = std::min(low, Car().EngineRPM);
            high = std::max(high, Car().EngineRPM);
        }
        return true;
    });
    EXPECT_EQ(Car().CurrentGear(), 0);
    EXPECT_GE(cuts, 4);
    EXPECT_GE(low, Car().Engine.TargetCutOffRPM - 1);
    EXPECT_LT(high, Car().Engine.CutOffRPM + 300);
    EXPECT_LT(Speed(), 0.1f) << "nothing reaches the wheels";
}

// At 60 km/h, full right lock for a second with and without the handbrake.
TEST_P(ShippedCarScene, HandbrakeTurnYawsTheCarRound) {
    // In both arrays, index 1 is the run with the handbrake and index 0 the one without.
    float turned[2] = {};
    float drift[2] = {};
    for (bool handBrake : {true, false}) {
        ASSERT_TRUE(Start(Straight()));
        Inputs().acceleration = 1;
        While(30, [&] { return Speed() < 60 * kKmh; });
        Inputs() = {};
        Inputs().horizontal = 1;
        Inputs().handBrake = handBrake;
        const int k = handBrake ? 1 : 0;
        const float heading = Car().GetNode().EulerAngles().y;
        While(1, [&] {
            drift[k] = std::max(drift[k], std::abs(Car().VelocityAngle));
            return true;
        });
        // Adding 360 before the remainder handles a heading that passes north: from 350 to 20
        // degrees gives 30, not -330. It holds for right turns short of a full circle.
        turned[k] = std::fmod(Car().GetNode().EulerAngles().y - heading + 360, 360.0f);
    }
    EXPECT_GT(turned[1], 45) << "degrees of heading in a second";
    EXPECT_GT(turned[1], turned[0] + 15);
    EXPECT_GT(drift[1], 20) << "the tail slides out";
    EXPECT_GT(drift[1], drift[0] + 10);
}

// Parked across the grass patch's edge: the left wheels on grass, the right ones on asphalt.
TEST_P(ShippedCarScene, WheelsOnGrassTakeTheGrassStiffness) {
    // The car faces along +z with no rotation, so a wheel's local x also tells which side of the
    // patch's edge it stands on.
    ASSERT_TRUE(Start(app::CarSession::Pose{{-50, 0.3f, 0}, host::Quaternion::Identity()}));
    for (const host::Ref<Zorvan::Wheel>& wheel : Car().Wheels) {
        const bool left = wheel->GetNode().LocalPosition().x < 0;
        ASSERT_NE(wheel->CurrentGroundConfig(), nullptr);
        EXPECT_EQ(wheel->CurrentGroundConfig()->Caption, left ? "grass" : "asphalt");
        EXPECT_FLOAT_EQ(wheel->GroundStiffness(), left ? 0.6f : 1.0f);
        // The ground's stiffness must also reach the collider, whose friction curve carries its
        // own value.
        EXPECT_FLOAT_EQ(wheel->WheelCollider()->ForwardFriction.Stiffness, left ? 0.6f : 1.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Cars, ShippedCarScene, ::testing::Values("sedan", "hatch"),
                         [](const auto& param) { return std::string(param.param); });

}  // namespace
