/*
 * Runs drift drivers on a scene's routes for a fixed game time and scores how they slid. Drift
 * loads the scene, spreads the cars over the usable routes and gives each a DriftScore, which then
 * fills from two sides: Sample is called after each frame, and a collision subscription counts
 * barrier hits as they happen. When the time is up the scores are printed and, on request, written
 * as JSON with a hash of the final state. Cars must be placed before the loop, and their starting
 * progress is read after its first frame.
 */
#include "app/Drift.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ai/AIPath.h"
#include "ai/DriftAIControl.h"
#include "app/AIRun.h"
#include "app/CarSession.h"
#include "app/Commands.h"
#include "host/core/Event.h"
#include "host/core/Host.h"
#include "host/core/Node.h"
#include "host/core/Scene.h"
#include "host/core/Time.h"
#include "host/physics/Collision.h"
#include "host/reflect/StateHash.h"
#include "vehicle/CarController.h"

namespace app {

std::string ResolveScene(Game& game, const std::string& requested, const char* command);

namespace {

constexpr float Moving = 3;     // m/s below which the body slip is creep, not drift
constexpr float Drifting = 20;  // deg of body slip that counts as a drift
constexpr float SpunOut = 120;  // deg of body slip past which the car has spun
constexpr int MaxCars = 256;

// Running totals for one car. The collision callback keeps a pointer to this object, so it must
// not move in memory while subscribed.
struct DriftScore {
    Zorvan::DriftAIControl* driver = nullptr;
    std::string route;
    float startProgress = 0;
    double angleSum = 0;
    float maxAngle = 0;
    long moving = 0;
    long drifting = 0;
    int spins = 0;
    bool spun = false;
    int barrierContacts = 0;
    float offLine = 0;  // m, farthest from the route line
    host::Subscription contacts;

    // Call once per simulated step with a driver that has a car; the mean and the share weigh each
    // call equally, so they are averages over time only while steps are of equal length.
    void Sample() {
        const Zorvan::CarController& car = *driver->Car;
        // Taken before the speed test, so a car stuck off the route still counts here.
        offLine = std::max(offLine, OffLine());
        const float angle = std::fabs(car.VelocityAngle);
        if (car.CurrentSpeed < Moving) {
            // Slowing to a creep ends a spin, so spinning again after a stop counts as a new one.
            spun = false;
            return;
        }
        ++moving;
        angleSum += angle;
        maxAngle = std::max(maxAngle, angle);
        if (angle > Drifting) ++drifting;
        // Counts entries into the spun range, not steps spent there: angles of 100, 130, 150, 90
        // and 125 make two spins.
        if (angle > SpunOut && !spun) ++spins;
        spun = angle > SpunOut;
    }
    // To the nearest point of the route's line about the progress, which lags a sliding car.
    float OffLine() const {
        const host::Vector3 at = driver->GetNode().Position();
        float best = std::numeric_limits<float>::max();
        // Tries 37 points, from 6 m behind the progress to 12 m ahead in half metres, and keeps
        // the nearest. Height is ignored, so the car's ride height or a slope adds nothing.
        for (float d = -6; d <= 12; d += 0.5f) {
            const host::Vector3 off =
                at - driver->AIPath->GetRoutePoint(driver->ProgressDistance() + d).Position;
            best = std::min(best, std::hypot(off.x, off.z));
        }
        return best;
    }
    // Standing time is left out of both sums; a car that never moved scores 0 instead of dividing
    // by zero.
    double Mean() const { return moving ? angleSum / static_cast<double>(moving) : 0; }
    double Share() const {
        return moving ? 100.0 * static_cast<double>(drifting) / static_cast<double>(moving) : 0;
    }
    // Progress along the route, not the path driven: sliding sideways adds nothing.
    double Distance() const { return driver->ProgressDistance() - startProgress; }
};

}  // namespace

CLI::App* AddDriftCommand(CLI::App& cli, DriftOptions& drift) {
    auto* cmd =
        cli.add_subcommand("drift", "Run drift drivers headless on a scene's routes and score their drifts");
    cmd->add_option("scene", drift.scene, "Scene with drift routes")->required();
    // The upper limit is enforced while parsing; the length of the run is checked later, in Drift.
    cmd->add_option("--ai", drift.ai, "Drift cars, shared out over the routes in turn")
        ->capture_default_str()
        ->check(CLI::Range(1, MaxCars));
    cmd->add_option("--seconds", drift.seconds, "Game seconds to simulate")->capture_default_str();
    cmd->add_option("--seed", drift.seed, "Seed for the scene's random numbers");
    cmd->add_option("--results", drift.results, "JSON file of the scores");
    cmd->add_option("--car", drift.car, "Car template the drivers drive")->capture_default_str();
    return cmd;
}

// Returns 2 for bad input, a failed setup or file errors, and 0 otherwise.
int Drift(const GameOptions& gameOptions, const DriftOptions& drift) {
    // Negated so that NaN is refused as well.
    if (!(drift.seconds >= 0 && drift.seconds <= MaxRunSeconds)) {
        std::fprintf(stderr, "zorvan drift: --seconds must be from 0 to %.0f (got %g)\n", MaxRunSeconds,
                     drift.seconds);
        return 2;
    }
    GameOptions options = gameOptions;
    // A seed given to this command replaces the one in the general options, and must be in place
    // before Game is built from them.
    if (drift.seed) options.seed = drift.seed;
    Game game(options);
    if (game.ErrorCount()) return 2;
    host::Host& h = game.Host();
    const std::string scene = ResolveScene(game, drift.scene, "drift");
    if (scene.empty() || !h.LoadSceneNow(scene)) return 2;
    game.UseNullRenderer();
    ClearTrack(h);

    std::vector<Zorvan::AIPath*> routes;
    // Empty references and routes without length are dropped, as the cars are spaced by fractions
    // of the length.
    for (const host::Ref<Zorvan::AIPath>& r : Zorvan::AIPath::AIPaths(h))
        if (r && r->Length() > 0) routes.push_back(r.Get());
    if (routes.empty()) {
        std::fprintf(stderr, "zorvan drift: scene '%s' has no route to drift\n", scene.c_str());
        return 2;
    }

    std::vector<std::unique_ptr<DriftScore>> scores;
    // Cars per route, rounded up. Five cars on two routes give 3, so the first route gets cars at
    // 0, 1/3 and 2/3 of its length and the second at 0 and 1/3.
    const int perRoute = (drift.ai + static_cast<int>(routes.size()) - 1) / static_cast<int>(routes.size());
    for (int k = 0; k < drift.ai; ++k) {
        Zorvan::AIPath& route = *routes[static_cast<std::size_t>(k) % routes.size()];
        const int place = k / static_cast<int>(routes.size());
        const Zorvan::RoutePoint at =
            route.GetRoutePoint(route.Length() * static_cast<float>(place) / perRoute);
        // Heading along the route in degrees: a direction of +z gives 0 and +x gives 90.
        const float yaw = std::atan2(at.Direction.x, at.Direction.z) * 57.2957795f;
        // Placed 0.3 m above the route point, so the car drops onto the road instead of starting
        // inside it.
        Zorvan::CarController* car =
            PlaceCar(h, drift.car, at.Position + host::Vector3{0, 0.3f, 0}, yaw, "drift");
        if (!car) return 2;
        // Keeps adding the driver and giving it its route within one batch.
        host::Host::AwakeBatch batch(h);
        auto* driver = car->GetNode().AddComponent<Zorvan::DriftAIControl>();
        driver->AIPath = &route;
        auto score = std::make_unique<DriftScore>();
        score->driver = driver;
        score->route = route.GetNode().Name();
        // The callback holds this raw pointer. The score sits behind a unique_ptr, so growing the
        // vector moves only the pointer and the address stays good.
        DriftScore* s = score.get();
        score->contacts =
            car->CollisionAction.Subscribe([s](Zorvan::VehicleController&, const host::Collision& c) {
                if (HitsWorld(c)) ++s->barrierContacts;
            });
        scores.push_back(std::move(score));
    }

    const float dt = h.GetTime().FixedDeltaTime();
    const std::int64_t steps = WholeSteps(drift.seconds, dt);
    ProgressLine progress("drift", drift.seconds);
    for (std::int64_t i = 0; i < steps; ++i) {
        // Each frame lasts exactly one fixed step, so there is one sample per physics step.
        h.Frame(dt);
        // Read after the first frame, so progress the driver takes up on starting is not counted
        // as distance.
        if (i == 0)
            for (auto& s : scores)
                s->startProgress = s->driver->ProgressDistance();
        // Sample follows the Car reference without a test, so a driver without one is skipped
        // here.
        for (auto& s : scores)
            if (s->driver->Car) s->Sample();
        progress.Show(h.GetTime().NowPrecise());
    }
    progress.Clear();

    // Filled in the same loop that prints, so text and JSON come from the same scores; it is only
    // used if a results file was asked for.
    engine::JsonText cars = engine::JsonText::Array();
    std::printf("%s: %d drift car%s, %.2f s simulated\n", scene.c_str(), drift.ai, drift.ai == 1 ? "" : "s",
                h.GetTime().NowPrecise());
    for (std::size_t k = 0; k < scores.size(); ++k) {
        const DriftScore& s = *scores[k];
        std::printf(
            "car %zu on %s: drift mean %.1f deg, max %.1f deg, %.0f%% of the time above 20 deg, %.1f m along "
            "the "
            "route, at most %.1f m off its line, %d spin%s, %d barrier contact%s\n",
            k + 1, s.route.c_str(), s.Mean(), s.maxAngle, s.Share(), s.Distance(), s.offLine, s.spins,
            s.spins == 1 ? "" : "s", s.barrierContacts, s.barrierContacts == 1 ? "" : "s");
        engine::JsonText& car = cars.Add(engine::JsonText::Object());
        car.Set("route", engine::JsonText::String(s.route));
        car.Set("mean_drift_deg", Rounded(s.Mean(), 2));
        car.Set("max_drift_deg", Rounded(s.maxAngle, 2));
        // Share is a percentage, while the file holds a fraction: 37.5 becomes 0.375.
        car.Set("share_above_20_deg", Rounded(s.Share() / 100, 4));
        car.Set("distance_m", Rounded(s.Distance(), 2));
        car.Set("max_off_line_m", Rounded(s.offLine, 2));
        car.Set("spins", engine::JsonText::Int(s.spins));
        car.Set("barrier_contacts", engine::JsonText::Int(s.barrierContacts));
    }
    // Hashed after the last step, giving two runs one number to compare.
    const std::uint64_t state = host::StateHash(h);
    std::printf("state %016llx\n", static_cast<unsigned long long>(state));
    if (!drift.results.empty()) {
        engine::JsonText results = engine::JsonText::Object();
        results.Set("scene", engine::JsonText::String(scene));
        results.Set("seconds", Rounded(h.GetTime().NowPrecise(), 3));
        if (options.seed)
            results.Set("seed", engine::JsonText::Int(static_cast<std::int64_t>(*options.seed)));
        results.Set("cars", std::move(cars));
        // Sixteen hex digits and the closing null. Stored as a string because many JSON readers
        // keep numbers as doubles, which are not exact for all 64-bit values.
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(state));
        results.Set("state", engine::JsonText::String(hex));
        if (!WriteResults(drift.results, results, "drift")) return 2;
    }
    return game.FileErrors() ? 2 : 0;
}

}  // namespace app
