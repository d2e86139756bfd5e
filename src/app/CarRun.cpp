/*
 * Steps one car for a set time, optionally following a drive track, and prints where it ended
 * along with a hash of the host's state. Telemetry is written by a component on the car's node,
 * while audio is captured here after each step. Both are saved only after the last step. The exit
 * code is 2 for input, setup or file trouble and 1 when audio cannot start.
 */
#include <cstdint>
#include <cstdio>
#include <optional>

#include "app/AudioRecording.h"
#include "app/CarSession.h"
#include "app/Commands.h"
#include "app/ScriptedDriver.h"
#include "app/TelemetryRecorder.h"
#include "engine/files/OutputFile.h"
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
    // Handed over before the first step, so the track applies from the start; without one it stays
    // empty.
    session.Driver().Track = std::move(track);

    std::optional<engine::OutputFile> csv;
    if (!run.telemetry.empty()) {
        csv.emplace(run.telemetry);
        if (!csv->Open()) {
            std::fprintf(stderr, "zorvan run: %s\n", csv->Error().c_str());
            return 2;
        }
        Zorvan::CarController& car = session.Car();
        TelemetryRecorder::WriteHeader(*csv, static_cast<int>(car.Wheels.size()));
        auto* recorder = car.GetNode().AddComponent<TelemetryRecorder>();
        recorder->Car = &car;
        // Points into the optional, so `csv` must not be emplaced again or reset while the session
        // steps.
        recorder->Out = &*csv;
    }

    std::optional<AudioRecording> audio;
    if (!run.recordAudio.empty()) {
        audio.emplace(session.Host());
        if (!audio->Ok()) return 1;
        AddCarListener(session.Host(), session.Car().GetNode());
    }

    // A whole count fixed beforehand, so the loop does not depend on adding up fractions of a
    // second.
    const std::int64_t steps = WholeSteps(run.seconds, session.StepTime());
    for (std::int64_t i = 0; i < steps; ++i) {
        session.Step();
        if (audio) audio->Capture();
    }
    // Comes before the telemetry, so a failed recording leaves the CSV uncommitted too.
    if (audio && (session.FileErrors() || !WriteRecording(*audio, run.recordAudio))) return 2;
    // The telemetry is written only when the run is whole: a half-written CSV is worse than none.
    if (csv && (session.FileErrors() || !csv->Commit())) {
        if (csv->Failed()) std::fprintf(stderr, "zorvan run: %s\n", csv->Error().c_str());
        return 2;
    }

    host::Host& h = session.Host();
    const Zorvan::CarController& car = session.Car();
    const host::Vector3 p = car.GetNode().Position();
    std::printf(
        "%s: %.2f s simulated, %lld physics steps, car %s at (%.2f, %.2f, %.2f), %.1f km/h, gear %d, "
        "state %016llx\n",
        h.ActiveScene().Name().c_str(), h.GetTime().NowPrecise(),
        static_cast<long long>(h.GetTime().FixedStepCount()), run.car.c_str(), p.x, p.y, p.z,
        car.CurrentSpeed * 3.6, car.CurrentGear(), static_cast<unsigned long long>(host::StateHash(h)));
    // Checked again because a run with neither output skips both checks above.
    return session.FileErrors() ? 2 : 0;
}

}  // namespace app
