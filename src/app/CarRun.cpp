#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "app/CarSession.h"
#include "app/Commands.h"
#include "app/ScriptedDriver.h"
#include "app/TelemetryRecorder.h"
#include "host/core/Host.h"
#include "host/reflect/StateHash.h"
#include "vehicle/CarController.h"

namespace app {

int RunCar(const GameOptions& gameOptions, const RunOptions& run) {
    std::optional<DriveTrack> track;
    if (!run.drive.empty()) {
        std::vector<std::string> errors;
        track = DriveTrack::Load(run.drive, errors);
        for (const std::string& e : errors)
            std::fprintf(stderr, "%s\n", e.c_str());
        if (!track) return 2;
    }
    CarSession session(gameOptions, run.scene, run.car, "run");
    if (!session.Ok()) return 2;
    session.Driver().Track = std::move(track);

    struct FileCloser {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, FileCloser> csv;
    if (!run.telemetry.empty()) {
        csv.reset(std::fopen(run.telemetry.c_str(), "w"));
        if (!csv) {
            std::fprintf(stderr, "zorvan run: cannot write %s\n", run.telemetry.c_str());
            return 2;
        }
        Zorvan::CarController& car = session.Car();
        TelemetryRecorder::WriteHeader(csv.get(), static_cast<int>(car.Wheels.size()));
        auto* recorder = car.GetNode().AddComponent<TelemetryRecorder>();
        recorder->Car = &car;
        recorder->Out = csv.get();
    }

    const auto steps = static_cast<std::int64_t>(std::ceil(run.seconds / session.StepTime() - 1e-4));
    for (std::int64_t i = 0; i < steps; ++i)
        session.Step();

    host::Host& h = session.Host();
    const Zorvan::CarController& car = session.Car();
    const host::Vector3 p = car.GetNode().Position();
    std::printf(
        "%s: %.2f s simulated, %lld physics steps, car %s at (%.2f, %.2f, %.2f), %.1f km/h, gear %d, "
        "state %016llx\n",
        h.ActiveScene().Name().c_str(), h.GetTime().NowPrecise(),
        static_cast<long long>(h.GetTime().FixedStepCount()), run.car.c_str(), p.x, p.y, p.z,
        car.CurrentSpeed * 3.6, car.CurrentGear(), static_cast<unsigned long long>(host::StateHash(h)));
    return 0;
}

}  // namespace app
