#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/AudioRecording.h"
#include "app/CarSession.h"
#include "app/ScriptedDriver.h"
#include "app/SoundAnalysis.h"
#include "feedback/CarSFX.h"
#include "host/core/Node.h"
#include "host/math/Quaternion.h"
#include "host/physics/RigidBody.h"
#include "vehicle/CarController.h"

namespace {

constexpr int Rate = app::AudioRecording::Frequency;
constexpr int Cylinders = 6;  // the shipped sedan's

// The shipped sedan on the proving ground, heard from its own listener through the OpenAL
// loopback device, one physics step a frame.
class CarSound {
public:
    using Setup = std::function<void(Zorvan::CarSFX&)>;

    explicit CarSound(app::CarSession::Pose pose, const Setup& setup = {}) {
        app::GameOptions options;
        options.assets = std::filesystem::path(ZORVAN_SOURCE_DIR) / "assets";
        session_.emplace(options, "proving_ground", "sedan", "test", pose);
        if (!session_->Ok()) return;
        audio_.emplace(session_->Host());
        app::AddCarListener(session_->Host(), Car().GetNode());
        sfx_ = Car().GetNode().GetComponentInChildren<Zorvan::CarSFX>();
        if (sfx_ && setup) setup(*sfx_);
    }

    bool Ok() const { return session_ && session_->Ok() && audio_->Ok() && sfx_; }
    Zorvan::CarController& Car() { return session_->Car(); }
    Zorvan::CarSFX& Sfx() { return *sfx_; }
    app::DriveInputs& Inputs() { return session_->Driver().Inputs; }
    void Step() {
        session_->Step();
        audio_->Capture();
    }
    void Seconds(double s) {
        for (long i = std::lround(s / 0.02); i > 0; --i)
            Step();
    }
    std::size_t Frames() const { return audio_->Samples().size() / 2; }
    // Mono mix of output frames [from, to).
    std::vector<float> Mono(std::size_t from, std::size_t to) const {
        std::vector<float> out;
        const auto& s = audio_->Samples();
        for (std::size_t f = from; f < to && 2 * f + 1 < s.size(); ++f)
            out.push_back(0.5f * (s[2 * f] + s[2 * f + 1]));
        return out;
    }
    const std::vector<float>& Samples() const { return audio_->Samples(); }

private:
    std::optional<app::CarSession> session_;
    std::optional<app::AudioRecording> audio_;
    Zorvan::CarSFX* sfx_ = nullptr;
};

app::CarSession::Pose At(float x, float z) {
    return {{x, 0.3f, z}, host::Quaternion::Identity()};
}

double Firing(double rpm) {
    return Cylinders * rpm / 120;
}

// RMS of the difference of two equally long recordings over output frames [from, to).
double DifferenceRms(const CarSound& a, const CarSound& b, std::size_t from, std::size_t to) {
    double sum = 0;
    std::size_t n = 0;
    for (std::size_t i = 2 * from; i < 2 * to && i < a.Samples().size() && i < b.Samples().size(); ++i, ++n) {
        const double d = double(a.Samples()[i]) - b.Samples()[i];
        sum += d * d;
    }
    return n ? std::sqrt(sum / double(n)) : 0;
}

TEST(CarSoundScene, AParkedCarIdlesAtItsIdleFiringFrequency) {
    CarSound car(At(0, 300));
    ASSERT_TRUE(car.Ok());
    car.Seconds(1);
    const std::size_t from = car.Frames();
    car.Seconds(1);
    const app::Spectrum s(car.Mono(from, car.Frames()), Rate);
    const double idle = Firing(car.Car().EngineRPM);
    EXPECT_NEAR(car.Car().EngineRPM, car.Car().MinRPM(), 1);
    EXPECT_NEAR(s.Dominant(20, 2000), idle, 0.05 * idle);
}

// Full throttle from rest: in every steady stretch the loudest line is the firing frequency, and it
// falls at each up-shift.
TEST(CarSoundScene, TheEngineSoundsItsFiringFrequencyAndDropsAtEachUpShift) {
    CarSound car(At(0, 300));
    ASSERT_TRUE(car.Ok());
    car.Seconds(1);
    car.Inputs().acceleration = 1;
    constexpr int Window = 4096;  // 85 ms
    struct Row {
        double t, rpm, firing, measured;
        int gear;
    };
    std::vector<Row> rows;
    std::vector<double> rpms;
    std::vector<int> gears;
    bool shifted = false;
    struct Shift {
        int gear;
        double before, after = 0;
        int afterStep;
    };
    std::vector<Shift> shifts;
    bool wasInShift = false;
    int lastShot = -100;  // pops, thumps and the blow-off are no engine note
    for (int step = 0; step < 25 * 50; ++step) {
        car.Step();
        rpms.push_back(car.Car().EngineRPM);
        gears.push_back(car.Car().CurrentGear());
        shifted = shifted || car.Car().InChangeGear();
        // Around each up-shift: the note as the shift begins, and a tenth of a second after it.
        if (car.Car().InChangeGear() && !wasInShift && car.Frames() >= Window)
            shifts.push_back(
                {car.Car().CurrentGear(),
                 app::Spectrum(car.Mono(car.Frames() - Window, car.Frames()), Rate, 16384).Dominant(20, 600),
                 0, -1});
        if (!car.Car().InChangeGear() && wasInShift && !shifts.empty()) shifts.back().afterStep = step + 5;
        if (!shifts.empty() && shifts.back().afterStep == step)
            shifts.back().after =
                app::Spectrum(car.Mono(car.Frames() - Window, car.Frames()), Rate, 16384).Dominant(20, 600);
        wasInShift = car.Car().InChangeGear();
        if (car.Sfx().OtherEffectsSource->OneShotCount() > 0) lastShot = int(rpms.size());
        // Every fourth step (80 ms), over the last 85 ms, when the engine speed held within 2 %.
        if (step % 4 != 3 || rpms.size() < 5) continue;
        const auto first = rpms.end() - 5;
        const auto [lo, hi] = std::minmax_element(first, rpms.end());
        const bool wasShifting = shifted;
        shifted = false;
        if (wasShifting || *hi > 1.02 * *lo || car.Frames() < Window || int(rpms.size()) - lastShot < 5)
            continue;
        double mean = 0;
        for (auto it = first; it != rpms.end(); ++it)
            mean += *it / 5;
        const app::Spectrum s(car.Mono(car.Frames() - Window, car.Frames()), Rate, 16384);
        // Up to the second firing line at the limiter: the tyres' squeal is higher.
        rows.push_back({step * 0.02, mean, Firing(mean), s.Dominant(20, 600), gears.back()});
        if (car.Car().CurrentGear() >= 4) break;
    }
    ASSERT_GT(rows.size(), 20u);
    std::printf("   t s     rpm  gear  firing Hz  measured Hz\n");
    for (const Row& r : rows) {
        std::printf("%6.2f  %6.0f  %4d  %9.1f  %11.1f\n", r.t, r.rpm, r.gear, r.firing, r.measured);
        EXPECT_NEAR(r.measured, r.firing, 0.05 * r.firing) << "at " << r.t << " s";
    }
    ASSERT_GE(shifts.size(), 3u);
    for (const Shift& shift : shifts) {
        std::printf("into gear %d: %.1f Hz -> %.1f Hz\n", shift.gear, shift.before, shift.after);
        EXPECT_LT(shift.after, 0.85 * shift.before) << "into gear " << shift.gear;
    }
}

// Everything but the sound under test is the same in both runs (the physics never hears), so the
// difference of the recordings is that sound alone.
TEST(CarSoundScene, ABackfirePopsInTheFrameItHappens) {
    CarSound with(At(0, 300)), without(At(0, 300));
    ASSERT_TRUE(with.Ok() && without.Ok());
    with.Seconds(1);
    without.Seconds(1);
    const std::size_t before = with.Frames();
    with.Car().BackFireAction.SafeInvoke();
    with.Step();
    without.Step();
    EXPECT_EQ(DifferenceRms(with, without, 0, before), 0);
    EXPECT_GT(DifferenceRms(with, without, before, with.Frames()), 0.05) << "heard within the frame";
}

TEST(CarSoundScene, LiftingWithTheTurboSpooledVentsTheBlowOff) {
    auto quiet = [](Zorvan::CarSFX& sfx) { sfx.MaxBlowOffVolume = 0; };
    CarSound with(At(0, 300)), without(At(0, 300), quiet);
    ASSERT_TRUE(with.Ok() && without.Ok());
    for (CarSound* car : {&with, &without}) {
        car->Inputs().acceleration = 1;
        car->Seconds(2.5);
    }
    ASSERT_GT(with.Car().CurrentTurbo, 0.5f);
    // A shift vents as well; only the lift may have done it here.
    const std::size_t lift = with.Frames();
    const double beforeLift = DifferenceRms(with, without, 0, lift);
    for (CarSound* car : {&with, &without}) {
        car->Inputs().acceleration = 0;
        car->Seconds(0.3);
    }
    EXPECT_GT(DifferenceRms(with, without, lift, lift + Rate / 50), 0.01) << "in the frame of the lift";
    EXPECT_GT(DifferenceRms(with, without, lift, with.Frames()), 2 * beforeLift + 0.01);
}

// A launch with the wheels spinning, on asphalt and on the gravel patch: the squeal is a tone
// near 1 kHz, the gravel a spread of crunches.
TEST(CarSoundScene, ASkidOnAsphaltAndASlideOnGravelSoundDifferent) {
    struct Surface {
        const char* name;
        float x, z;
        double squealShare = 0, centroid = 0;
    };
    Surface surfaces[] = {{"asphalt", 0, 300}, {"gravel", -120, -20}};
    for (Surface& surface : surfaces) {
        CarSound car(At(surface.x, surface.z));
        ASSERT_TRUE(car.Ok());
        car.Seconds(1);
        car.Inputs().acceleration = 1;
        car.Seconds(0.3);
        const std::size_t from = car.Frames();
        car.Seconds(0.5);
        const app::Spectrum s(car.Mono(from, car.Frames()), Rate);
        surface.squealShare = s.BandShare(700, 1500) / s.BandShare(600, 8000);
        surface.centroid = s.Centroid();
    }
    std::printf("squeal share: asphalt %.2f, gravel %.2f\n", surfaces[0].squealShare,
                surfaces[1].squealShare);
    EXPECT_GT(surfaces[0].squealShare, 2 * surfaces[1].squealShare);
}

TEST(CarSoundScene, AWallImpactIsLouderTheFasterTheCarHitsIt) {
    std::vector<double> levels;
    const float speeds[] = {4, 8, 14};
    for (float speed : speeds) {
        auto mute = [](Zorvan::CarSFX& sfx) { sfx.MinTimeBetweenCollisions = 1e9f; };
        CarSound with(At(0, 245)), without(At(0, 245), mute);
        ASSERT_TRUE(with.Ok() && without.Ok());
        for (CarSound* car : {&with, &without}) {
            car->Seconds(1);
            car->Car().RB->SetVelocity({0, 0, speed});
        }
        const std::size_t from = with.Frames();
        for (int i = 0; i < 80; ++i) {
            with.Step();
            without.Step();
        }
        levels.push_back(DifferenceRms(with, without, from, with.Frames()));
    }
    std::printf("impact RMS at 4, 8, 14 m/s: %.4f %.4f %.4f\n", levels[0], levels[1], levels[2]);
    EXPECT_GT(levels[0], 0.001);
    EXPECT_GT(levels[1], 1.3 * levels[0]);
    EXPECT_GT(levels[2], 1.3 * levels[1]);
}

}  // namespace
