#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "app/CarFigures.h"
#include "app/CarManoeuvres.h"
#include "app/CarSession.h"
#include "app/Commands.h"
#include "app/ScriptedDriver.h"
#include "app/TelemetryRecorder.h"
#include "engine/files/OutputFile.h"
#include "vehicle/BikeController.h"
#include "vehicle/CarController.h"

namespace app {
namespace {

namespace m = manoeuvre;

constexpr float kKmh = 1 / 3.6f;

// The proving ground's open asphalt past the wall, heading +z.
constexpr const char* kProvingGround = "proving_ground";
CarSession::Pose PastTheWall() {
    return {{0, 0.3f, 300}, host::Quaternion::Identity()};
}
// The proving ground's 10 % slope, in the middle, facing uphill and pitched with it.
CarSession::Pose OnTheSlope() {
    return {{70, 2.3f, 0}, host::Quaternion::Euler(-std::atan(0.1f) * 180 / 3.14159265f, 0, 0)};
}
// The test ground: the south end of its 6 km straight, and open asphalt beside it for circles.
constexpr const char* kTestGround = "test_ground";
constexpr float kStraight = 6000;
CarSession::Pose StraightStart() {
    return {{0, 0.3f, -kStraight / 2}, host::Quaternion::Identity()};
}
CarSession::Pose CirclePad() {
    return {{200, 0.3f, 0}, host::Quaternion::Identity()};
}

struct Measurer {
    const GameOptions& options;
    const std::string& car;
    const std::string& trailer;
    const std::filesystem::path& telemetry;  // a folder for one CSV per figure; empty: none
    bool failed = false;
    bool quiet = false;  // keep the figures, print nothing

    // Runs `fn` on a fresh game with the car settled at `pose` in `scene`; prints its line.
    template <class Fn>
    void Measure(const char* name, const char* scene, const CarSession::Pose& pose, Fn fn) {
        if (failed) return;
        CarSession s(options, scene, car, "cartest", pose, trailer);
        if (!s.Ok()) {
            failed = true;
            return;
        }
        // The test driver works no gear lever: a manual box is shifted at the automatic's points.
        s.Car().Gearbox.AutomaticGearBox = true;
        m::Settle(s);
        // Written under a temporary name and renamed into place once the run is over, so a
        // reader never sees half a run under the real name.
        std::optional<engine::OutputFile> csv;
        if (!telemetry.empty()) {
            csv.emplace(telemetry / (std::string(name) + ".csv"));
            if (!csv->Open()) {
                std::fprintf(stderr, "zorvan cartest: %s\n", csv->Error().c_str());
                failed = true;
                return;
            }
            Zorvan::CarController& c = s.Car();
            TelemetryRecorder::WriteHeader(*csv, static_cast<int>(c.Wheels.size()));
            auto* recorder = c.GetNode().AddComponent<TelemetryRecorder>();
            recorder->Car = &c;
            recorder->Out = &*csv;
        }
        const std::string line = fn(s);
        if (csv && !csv->Commit()) {
            std::fprintf(stderr, "zorvan cartest: %s\n", csv->Error().c_str());
            failed = true;
        }
        if (quiet) return;
        std::printf("%s: %s\n", name, line.c_str());
        std::fflush(stdout);
    }
};

std::string Format(const char* format, double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, value);
    return buf;
}

std::string Seconds(std::optional<float> t) {
    return t ? Format("%.2f s", *t) : "none s";
}

std::string Metres(std::optional<float> m, int digits = 1) {
    char buf[64];
    if (!m) return "none m";
    std::snprintf(buf, sizeof buf, "%.*f m", digits, *m);
    return buf;
}

}  // namespace

CarFigures MeasureAcceleration(const GameOptions& options, const std::string& car) {
    CarFigures figures;
    const std::filesystem::path none;
    const std::string noTrailer;
    Measurer r{options, car, noTrailer, none};
    r.quiet = true;
    r.Measure("accel_0_100_kmh", kProvingGround, PastTheWall(), [&](CarSession& s) {
        figures.zeroTo100 = m::ZeroTo100(s);
        return std::string();
    });
    r.Measure("top_speed", kProvingGround, PastTheWall(), [&](CarSession& s) {
        figures.topSpeed = m::FullThrottleTopSpeed(s).kmh;
        return std::string();
    });
    figures.ok = !r.failed;
    return figures;
}

int CarTest(const GameOptions& options, const std::string& car, const std::filesystem::path& telemetry,
            const std::string& trailer) {
    if (!telemetry.empty()) {
        std::error_code error;
        std::filesystem::create_directories(telemetry, error);
        if (error) {
            std::fprintf(stderr, "zorvan cartest: cannot make the folder %s: %s\n", telemetry.c_str(),
                         error.message().c_str());
            return 2;
        }
    }
    bool bike = false;
    {
        CarSession probe(options, kTestGround, car, "cartest", StraightStart(), trailer);
        if (!probe.Ok()) return 2;
        bike = dynamic_cast<Zorvan::BikeController*>(&probe.Car()) != nullptr;
    }
    // A bike leans instead of steering its way round, so the car's steering figures and the
    // brake-and-turn say nothing about it; the ideal stop counts only the car's own wheels.
    const bool steering = !bike;
    const bool ideal = trailer.empty();
    Measurer r{options, car, trailer, telemetry};
    r.Measure("accel_0_100_kmh", kProvingGround, PastTheWall(),
              [](CarSession& s) { return Seconds(m::ZeroTo100(s)); });
    r.Measure("accel_0_100_no_tcs", kTestGround, StraightStart(), [](CarSession& s) {
        s.Car().Steer.TCS = 0;
        return Seconds(m::ZeroTo100(s));
    });
    r.Measure("top_speed", kProvingGround, PastTheWall(), [](CarSession& s) {
        const m::TopSpeed top = m::FullThrottleTopSpeed(s);
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.1f km/h (gear %d)", top.kmh, top.gear);
        return std::string(buf);
    });
    r.Measure("brake_100_0_abs", kProvingGround, PastTheWall(),
              [](CarSession& s) { return Metres(m::Stop100(s)); });
    r.Measure("brake_100_0_no_abs", kProvingGround, PastTheWall(), [](CarSession& s) {
        s.Car().Steer.ABS = 0;
        return Metres(m::Stop100(s));
    });
    if (ideal)
        r.Measure("brake_100_0_ideal", kTestGround, StraightStart(),
                  [](CarSession& s) { return Metres(m::IdealStop(s, 100 * kKmh)); });
    r.Measure("quarter_mile", kProvingGround, PastTheWall(),
              [](CarSession& s) { return Seconds(m::QuarterMile(s)); });
    r.Measure("skidpad_50m", kProvingGround, PastTheWall(),
              [](CarSession& s) { return Format("%.2f g", m::Skidpad(s, 25)); });
    if (steering) {
        r.Measure("understeer_gradient", kTestGround, CirclePad(), [](CarSession& s) {
            const std::optional<float> k = m::UndersteerGradient(s, 50);
            return k ? Format("%.2f deg/g", *k) : "none deg/g";
        });
        r.Measure("yaw_gain", kTestGround, CirclePad(), [](CarSession& s) {
            const std::optional<float> gain = m::YawGain(s, 80 * kKmh);
            return gain ? Format("%.2f 1/s", *gain) : "none 1/s";
        });
    }
    r.Measure("straight_line_drift", kTestGround, StraightStart(),
              [](CarSession& s) { return Metres(m::StraightLineDrift(s, kStraight), 2); });
    if (steering)
        r.Measure("brake_turn_80", kTestGround, CirclePad(), [](CarSession& s) {
            const std::optional<m::BrakeTurn> turn = m::BrakeAndTurn(s, 80 * kKmh, 0.5f);
            if (!turn) return std::string("none deg");
            return Format("%.1f deg", turn->heading) + (turn->spun ? " spun" : "");
        });
    r.Measure("slope_hold_10pct", kProvingGround, OnTheSlope(), [](CarSession& s) {
        s.Driver().Inputs = {};
        s.Driver().Inputs.handBrake = true;
        for (float t = 0; t < 2; t += s.StepTime())
            s.Step();
        const host::Vector3 from = s.Car().GetNode().Position();
        for (float t = 0; t < 20; t += s.StepTime())
            s.Step();
        return Metres(host::Distance(from, s.Car().GetNode().Position()), 4);
    });
    return r.failed ? 2 : 0;
}

}  // namespace app
