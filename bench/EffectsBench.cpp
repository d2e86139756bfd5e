// The cost of the cars' effects: 20 sedans sliding round in handbrake circles on the proving ground
// (tyre smoke, skid marks, exhaust), one whole game frame with the null renderer, or with the GL
// renderer's CPU side (run it under GALLIUM_NOOP=1 to leave out llvmpipe's rasterising), with the
// effects on and off; the difference is what the effects cost. The counters give the live particles, skid
// marks and mark points after the warm-up, and the marks' memory.
#include <benchmark/benchmark.h>

#include "BenchScene.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "app/Game.h"
#include "engine/render/GlRenderer.h"
#include "feedback/CarVFX.h"
#include "foundation/ICarControl.h"
#include "host/core/Component.h"
#include "host/core/Host.h"
#include "host/core/Node.h"
#include "host/math/Quaternion.h"
#include "host/reflect/Resources.h"
#include "host/render/Camera.h"
#include "host/render/ParticleEmitter.h"
#include "host/render/RenderRegistry.h"
#include "host/render/TrailRenderer.h"
#include "vehicle/CarController.h"
#include "vehicle/Wheel.h"

namespace {

// Round a circle at about 45 km/h with a handbrake flick every three seconds: the tail steps out,
// the rear tyres slide and smoke, the car catches itself and goes round again.
class Doughnut final : public host::Component, public Zorvan::ICarControl {
public:
    using host::Component::Component;
    Zorvan::CarController* car = nullptr;

    float Acceleration() const override { return car && car->CurrentSpeed < 12 ? 1.f : 0.3f; }
    float BrakeReverse() const override { return 0; }
    float Horizontal() const override { return Flick() ? 1.f : 0.45f; }
    float Pitch() const override { return 0; }
    bool HandBrake() const override { return Flick(); }
    bool Boost() const override { return false; }

private:
    bool Flick() const { return car && car->CurrentSpeed > 8 && static_cast<int>(GetTime().Now()) % 3 == 0; }
};

class Skidpan {
public:
    Skidpan(int cars, bool effects, bool gl = false) : game_(bench::Options()) {
        host::Host& h = game_.Host();
        if (!bench::EmptyScene(game_, "proving_ground")) return;
        if (gl) {
            engine::RenderOptions o;
            o.width = 1280;
            o.height = 720;
            std::string error;
            gl_ = engine::GlRenderer::Create(h, o, error);
            if (!gl_) return;
        } else {
            game_.UseNullRenderer();
        }
        const host::TemplateRef<Zorvan::CarController> sedan("sedan");
        for (int i = 0; i < cars; ++i) {
            const host::Vector3 at{static_cast<float>(i % 5) * 40 - 80, 0.3f,
                                   -120 - static_cast<float>(i / 5) * 40};
            Zorvan::CarController* car = host::Instantiate(h, sedan, at, host::Quaternion::Identity());
            if (!car) return;
            auto* driver = car->GetNode().AddComponent<Doughnut>();
            driver->car = car;
            if (!effects)
                for (auto* fx : car->GetNode().GetComponentsInChildren<Zorvan::CarVFX>())
                    fx->SetEnabled(false);
            cars_.push_back(car);
            drivers_.push_back(driver);
        }
        // Every car in view, so every wheel throws its particles.
        host::Node& eye = h.CreateNode("Overhead");
        eye.AddComponent<host::Camera>()->FarClipPlane = 500;
        eye.SetPosition({0, 160, -100});
        eye.LookAt({0, 0, -180});
        ok_ = true;
    }

    bool Ok() const { return ok_; }
    void Frame() {
        game_.Host().Frame(0.02f);
        if (gl_) gl_->Render();
    }
    double DrawCalls() const { return gl_ ? gl_->Stats().drawCalls : 0; }
    void Finish() {
        if (gl_) gl_->Finish();
    }
    void Drive() {
        for (std::size_t i = 0; i < cars_.size(); ++i)
            cars_[i]->SetCarControl(drivers_[i]);
    }
    void Count(benchmark::State& state) {
        auto& registry = game_.Host().Statics<host::RenderRegistry>();
        double particles = 0, points = 0;
        for (const host::ParticleEmitter* e : registry.emitters.Items())
            particles += e->ParticleCount();
        for (const host::TrailRenderer* t : registry.trails.Items())
            points += t->PositionCount();
        double marks = 0;
        for (Zorvan::CarController* car : cars_)
            for (auto* fx : car->GetNode().GetComponentsInChildren<Zorvan::CarVFX>(true))
                marks += fx->TrailCount();
        double sliding = 0, speed = 0;
        for (Zorvan::CarController* car : cars_) {
            speed += car->CurrentSpeed / static_cast<double>(cars_.size());
            for (const auto& w : car->Wheels)
                sliding += (w->HasForwardSlip() || w->HasSideSlip()) ? 1 : 0;
        }
        state.counters["sliding_wheels"] = sliding;
        state.counters["mean_speed"] = speed;
        state.counters["particles"] = particles;
        state.counters["marks"] = marks;
        state.counters["mark_points"] = points;
        state.counters["mark_kB"] = points * static_cast<double>(sizeof(host::TrailPoint)) / 1024;
    }

private:
    app::Game game_;
    std::unique_ptr<engine::GlRenderer> gl_;
    std::vector<Zorvan::CarController*> cars_;
    std::vector<Doughnut*> drivers_;
    bool ok_ = false;
};

void BM_DriftEffects(benchmark::State& state) {
    Skidpan pan(20, state.range(0) != 0);
    if (!pan.Ok()) {
        state.SkipWithError("the proving ground did not load");
        return;
    }
    pan.Frame();
    pan.Drive();
    for (int i = 0; i < 750; ++i)  // 15 s: sliding, marks laid and fading
        pan.Frame();
    for (auto _ : state)
        pan.Frame();
    pan.Count(state);
}
BENCHMARK(BM_DriftEffects)->ArgName("effects")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_DriftEffectsGl(benchmark::State& state) {
    Skidpan pan(20, state.range(0) != 0, true);
    if (!pan.Ok()) {
        state.SkipWithError("no OpenGL, or the proving ground did not load");
        return;
    }
    pan.Frame();
    pan.Drive();
    for (int i = 0; i < 750; ++i)
        pan.Frame();
    pan.Finish();
    for (auto _ : state)
        pan.Frame();
    pan.Finish();
    pan.Count(state);
    state.counters["draw_calls"] = pan.DrawCalls();
}
BENCHMARK(BM_DriftEffectsGl)->ArgName("effects")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
