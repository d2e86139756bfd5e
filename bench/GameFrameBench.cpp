// One whole game frame on the proving ground: the shipped scene (game controller, player, camera
// rig, HUD, touch panel) with N sedans in a grid, all driving; physics, every component and the null
// renderer's scene collection, as `zorvan run` does it. One frame holds one physics step.
#include <benchmark/benchmark.h>

#include "BenchScene.h"

#include <vector>

#include "app/Game.h"
#include "foundation/ICarControl.h"
#include "host/core/Component.h"
#include "host/core/Host.h"
#include "host/core/Node.h"
#include "host/math/Quaternion.h"
#include "host/physics/RigidBody.h"
#include "host/reflect/Resources.h"
#include "vehicle/CarController.h"

namespace {

// Holds a car at 8 m/s down its lane; past the far end it goes back to the start of the track,
// so the fleet keeps moving for as long as the benchmark runs.
class Cruise final : public host::Component, public Zorvan::ICarControl {
public:
    using host::Component::Component;
    Zorvan::CarController* car = nullptr;
    host::RigidBody* body = nullptr;

    void FixedUpdate() override {
        if (!body) return;
        const host::Vector3 at = body->Position();
        if (at.z > 150) body->SetPosition({at.x, at.y, at.z - 400});
    }

    float Acceleration() const override { return car && car->CurrentSpeed < 8 ? 0.6f : 0; }
    float BrakeReverse() const override { return 0; }
    float Horizontal() const override { return 0; }
    float Pitch() const override { return 0; }
    bool HandBrake() const override { return false; }
    bool Boost() const override { return false; }
};

class Track {
public:
    explicit Track(int cars) : game_(bench::Options()) {
        host::Host& h = game_.Host();
        // The scene's own cars give way to the grid; the game controller binds the player to its first car.
        if (!bench::EmptyScene(game_, "proving_ground")) return;
        game_.UseNullRenderer();
        const host::TemplateRef<Zorvan::CarController> sedan("sedan");
        for (int i = 0; i < cars; ++i) {
            const host::Vector3 at{static_cast<float>(i % 10) * 4 - 18, 0.3f,
                                   -180 - static_cast<float>(i / 10) * 10};
            Zorvan::CarController* car = host::Instantiate(h, sedan, at, host::Quaternion::Identity());
            if (!car) return;
            auto* cruise = car->GetNode().AddComponent<Cruise>();
            cruise->car = car;
            cruise->body = car->GetNode().GetComponent<host::RigidBody>();
            cars_.push_back(car);
            drivers_.push_back(cruise);
        }
        ok_ = true;
    }

    bool Ok() const { return ok_; }
    void Frame() { game_.Host().Frame(0.02f); }
    // After the first frame, once the player has bound to its car (which it then rides along).
    void Drive() {
        for (std::size_t i = 0; i < cars_.size(); ++i)
            cars_[i]->SetCarControl(drivers_[i]);
    }
    // The fleet must really be driving for the figure to mean anything.
    double MeanSpeed() const {
        double sum = 0;
        for (const Zorvan::CarController* car : cars_)
            sum += car->CurrentSpeed;
        return cars_.empty() ? 0 : sum / static_cast<double>(cars_.size());
    }

private:
    app::Game game_;
    std::vector<Zorvan::CarController*> cars_;
    std::vector<Cruise*> drivers_;
    bool ok_ = false;
};

void BM_GameFrame(benchmark::State& state) {
    Track track(static_cast<int>(state.range(0)));
    if (!track.Ok()) {
        state.SkipWithError("the proving ground did not load");
        return;
    }
    track.Frame();
    track.Drive();
    for (int i = 0; i < 100; ++i)  // settle on the wheels and get going
        track.Frame();
    for (auto _ : state)
        track.Frame();
    state.counters["mean_speed"] = track.MeanSpeed();
}
BENCHMARK(BM_GameFrame)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
