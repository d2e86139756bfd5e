/*
 * Sets up a chase in one headless game: it places a target car at the scene's start and parks
 * chasers at the town's spots. It then steps the simulation at the fixed physics rate and scores
 * each chaser. Scores fill in two ways: callbacks on a chaser's car record touches, world hits and
 * resets while a frame runs, and Sample reads the driver's state and the distance after each
 * frame. The target must be placed before the chasers, since each driver and contact callback
 * holds its rigid body. Bad options, a scene without a town, cars that cannot be placed and file
 * errors end in exit code 2.
 */
#include "app/Pursuit.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ai/AIPath.h"
#include "ai/PursuitAIControl.h"
#include "ai/RaceAIControl.h"
#include "app/AIRun.h"
#include "app/CarSession.h"
#include "app/Commands.h"
#include "app/DriveTrack.h"
#include "app/ScriptedDriver.h"
#include "content/TownGrid.h"
#include "host/core/Event.h"
#include "host/core/Host.h"
#include "host/core/Node.h"
#include "host/core/Time.h"
#include "host/physics/Collision.h"
#include "host/reflect/StateHash.h"
#include "vehicle/CarController.h"

namespace app {

std::string ResolveScene(Game& game, const std::string& requested, const char* command);
void ClearTrack(host::Host& h);

namespace {

// Enforced where the command line is parsed; Pursuit takes the count as given.
constexpr int MaxChasers = 256;
constexpr float QueueGap = 8;  // m between chasers sharing a spot

// One chaser's running tally. The car's callbacks hold a raw pointer to it, so it must stay at one
// address for the whole run. Times start at -1, meaning "not yet", because 0 is a valid game time.
struct ChaseScore {
    Zorvan::PursuitAIControl* driver = nullptr;
    double started = -1;  // game time the pursuit began
    double contact = -1;  // game time of the first touch of the target
    double distanceSum = 0;
    long chasing = 0;
    int worldHits = 0;
    int recoveries = 0;
    bool reversing = false;
    host::Subscription contacts;
    host::Subscription resets;

    // Called once after every frame. The start time latches on the first frame with InPursuit set,
    // and from then on each frame adds a distance, even if the driver later drops the pursuit.
    // Reverse counts on its rising edge only, so backing up for 50 frames is one recovery; this is
    // counted before the pursuit starts too.
    void Sample(double now, const host::Vector3& target) {
        if (driver->InPursuit && started < 0) started = now;
        if (driver->Reverse && !reversing) ++recoveries;
        reversing = driver->Reverse;
        if (started < 0) return;
        ++chasing;
        distanceSum += (target - driver->GetNode().Position()).Magnitude();
    }
    // The mean over frames since the pursuit began; 0 for a chaser that never set off, which
    // avoids dividing by zero.
    double MeanDistance() const { return chasing ? distanceSum / static_cast<double>(chasing) : 0; }
};

// Turns the -1 of an event that never happened into a JSON null, so readers cannot take it for a
// time.
engine::JsonText TimeOrNull(double t) {
    return t < 0 ? engine::JsonText::Null() : Rounded(t, 2);
}

std::string TimeText(double t) {
    char text[32];
    if (t < 0) return "never";
    std::snprintf(text, sizeof text, "%.2f s", t);
    return text;
}

}  // namespace

// The options write straight into `pursuit`, which must therefore outlive the parsing.
// capture_default_str shows the struct's own initial values in the help, so defaults are kept in
// one place.
CLI::App* AddPursuitCommand(CLI::App& cli, PursuitOptions& pursuit) {
    auto* cmd =
        cli.add_subcommand("pursuit", "Run pursuit drivers headless after a target car and score the chase");
    cmd->add_option("scene", pursuit.scene, "Scene with a town to chase in")->required();
    cmd->add_option("--target", pursuit.target, "Car template of the target")->required();
    cmd->add_option("--chasers", pursuit.chasers, "Pursuit cars parked at the town's spots")
        ->capture_default_str()
        ->check(CLI::Range(1, MaxChasers));
    cmd->add_option("--seconds", pursuit.seconds, "Game seconds to simulate")->capture_default_str();
    cmd->add_option("--seed", pursuit.seed, "Seed for the scene's random numbers");
    cmd->add_option("--drive", pursuit.drive,
                    "Drive track for the target (default: it drives the scene's route)")
        ->check(CLI::ExistingFile);
    cmd->add_option("--results", pursuit.results, "JSON file of the scores");
    cmd->add_option("--car", pursuit.car, "Car template the chasers drive")->capture_default_str();
    return cmd;
}

int Pursuit(const GameOptions& gameOptions, const PursuitOptions& pursuit) {
    // Written as a negated range so that NaN, which fails both comparisons, is refused as well.
    if (!(pursuit.seconds >= 0 && pursuit.seconds <= MaxRunSeconds)) {
        std::fprintf(stderr, "zorvan pursuit: --seconds must be from 0 to %.0f (got %g)\n", MaxRunSeconds,
                     pursuit.seconds);
        return 2;
    }
    std::optional<DriveTrack> track;
    if (!pursuit.drive.empty()) {
        std::vector<std::string> errors;
        track = DriveTrack::Load(pursuit.drive, errors);
        for (const std::string& e : errors)
            std::fprintf(stderr, "%s\n", e.c_str());
        if (!track) return 2;
    }
    GameOptions options = gameOptions;
    // A seed given to this command overrides the one in the game options; without it theirs stays
    // in force.
    if (pursuit.seed) options.seed = pursuit.seed;
    Game game(options);
    if (game.ErrorCount()) return 2;
    host::Host& h = game.Host();
    const std::string scene = ResolveScene(game, pursuit.scene, "pursuit");
    if (scene.empty() || !h.LoadSceneNow(scene)) return 2;
    game.UseNullRenderer();
    ClearTrack(h);

    // The target from the scene's start, on its route or its drive track.
    host::Vector3 startAt;
    float startYaw = 0;
    // Without a node tagged Respawn the target keeps the default position and a yaw of 0.
    if (host::Node* start = h.FindWithTag("Respawn")) {
        startAt = start->Position();
        startYaw = start->Rotation().EulerAngles().y;
    }
    const std::vector<content::TownGrid*> towns = h.FindComponents<content::TownGrid>();
    const std::vector<content::TownGrid::Spot> spots =
        towns.empty() ? std::vector<content::TownGrid::Spot>{} : towns.front()->ChaserSpots(&startAt);
    if (spots.empty()) {
        std::fprintf(stderr, "zorvan pursuit: scene '%s' has no town to park chasers in\n", scene.c_str());
        return 2;
    }

    Zorvan::CarController* target = PlaceCar(h, pursuit.target, startAt, startYaw, "pursuit");
    if (!target) return 2;
    // The target gets one of two drivers: a script playing the track on game time, or the race AI,
    // which needs a route in the scene.
    if (track) {
        auto* driver = target->GetNode().AddComponent<ScriptedDriver>();
        driver->Track = std::move(track);
        target->SetCarControl(driver);
    } else {
        if (!Zorvan::AIPath::FirstPath(h)) {
            std::fprintf(stderr, "zorvan pursuit: scene '%s' has no route for the target (give it --drive)\n",
                         scene.c_str());
            return 2;
        }
        // Components added inside the batch wake when it closes, at the end of this block.
        host::Host::AwakeBatch batch(h);
        target->GetNode().AddComponent<Zorvan::RaceAIControl>();
    }
    host::RigidBody* targetBody = target->RB.Get();

    std::vector<std::unique_ptr<ChaseScore>> scores;
    // Chasers are dealt over the spots in turn, and each full round queues one gap further back.
    // With 3 spots, chaser k = 7 takes spot 7 % 3 = 1 and stands 7 / 3 = 2 gaps, 16 m, behind it.
    for (int k = 0; k < pursuit.chasers; ++k) {
        const content::TownGrid::Spot& spot = spots[static_cast<std::size_t>(k) % spots.size()];
        const float back = QueueGap * static_cast<float>(static_cast<std::size_t>(k) / spots.size());
        // Degrees to radians. A yaw of 0 faces +z and 90 faces +x, so subtracting (sin, 0, cos)
        // times the gap moves the car straight back along its heading.
        const float yaw = spot.yaw * 0.0174532925f;
        const host::Vector3 at = spot.position - host::Vector3{std::sin(yaw), 0, std::cos(yaw)} * back;
        Zorvan::CarController* car = PlaceCar(h, pursuit.car, at, spot.yaw, "pursuit");
        if (!car) return 2;
        // Holds back the driver's waking until the end of this pass, by when its config key and
        // target are set.
        host::Host::AwakeBatch batch(h);
        auto* driver = car->GetNode().AddComponent<Zorvan::PursuitAIControl>();
        driver->AIConfigAsset.SetKey("ai/pursuit");
        driver->TargetRB = targetBody;
        auto score = std::make_unique<ChaseScore>();
        score->driver = driver;
        // The callbacks keep this pointer. It stays valid when `scores` grows, because the vector
        // moves the unique_ptr and not the score it owns.
        ChaseScore* s = score.get();
        score->contacts = car->CollisionAction.Subscribe(
            [s, targetBody, &h](Zorvan::VehicleController&, const host::Collision& c) {
                // Only the first touch sets the time; later ones leave it alone. World hits are
                // counted separately, and for the whole run, not just while chasing.
                if (c.rigidBody.Get() == targetBody && s->contact < 0) s->contact = h.GetTime().NowPrecise();
                if (HitsWorld(c)) ++s->worldHits;
            });
        // A vehicle reset counts as a recovery alongside the reversing that Sample sees.
        score->resets = car->ResetVehicleAction.Subscribe([s] { ++s->recoveries; });
        scores.push_back(std::move(score));
    }

    const float dt = h.GetTime().FixedDeltaTime();
    // The run is a whole number of fixed steps, so its length does not depend on the machine's
    // speed.
    const std::int64_t steps = WholeSteps(pursuit.seconds, dt);
    ProgressLine progress("pursuit", pursuit.seconds);
    for (std::int64_t i = 0; i < steps; ++i) {
        h.Frame(dt);
        const double now = h.GetTime().NowPrecise();
        // Read once after the frame, so all chasers are measured against the same target position.
        const host::Vector3 p = target->GetNode().Position();
        for (auto& s : scores)
            s->Sample(now, p);
        progress.Show(now);
    }
    progress.Clear();

    const host::Vector3 end = target->GetNode().Position();
    std::printf("%s: target %s, %d chaser%s, %.2f s simulated, target at (%.1f, %.1f, %.1f)\n", scene.c_str(),
                pursuit.target.c_str(), pursuit.chasers, pursuit.chasers == 1 ? "" : "s",
                h.GetTime().NowPrecise(), end.x, end.y, end.z);
    engine::JsonText chasers = engine::JsonText::Array();
    for (std::size_t k = 0; k < scores.size(); ++k) {
        const ChaseScore& s = *scores[k];
        std::printf(
            "chaser %zu: set off %s, first contact %s, mean distance %.1f m while chasing, %d world "
            "collision%s, %d stuck recover%s\n",
            k + 1, TimeText(s.started).c_str(), TimeText(s.contact).c_str(), s.MeanDistance(), s.worldHits,
            s.worldHits == 1 ? "" : "s", s.recoveries, s.recoveries == 1 ? "y" : "ies");
        // A reference to the object inside the array: the Set calls below fill the array's own
        // entry.
        engine::JsonText& c = chasers.Add(engine::JsonText::Object());
        c.Set("pursuit_start_s", TimeOrNull(s.started));
        c.Set("first_contact_s", TimeOrNull(s.contact));
        c.Set("mean_distance_m", Rounded(s.MeanDistance(), 2));
        c.Set("world_collisions", engine::JsonText::Int(s.worldHits));
        c.Set("stuck_recoveries", engine::JsonText::Int(s.recoveries));
    }
    // Taken after the last step, as a fingerprint for comparing the end states of two runs.
    const std::uint64_t state = host::StateHash(h);
    std::printf("state %016llx\n", static_cast<unsigned long long>(state));
    if (!pursuit.results.empty()) {
        engine::JsonText results = engine::JsonText::Object();
        results.Set("scene", engine::JsonText::String(scene));
        results.Set("target", engine::JsonText::String(pursuit.target));
        results.Set("seconds", Rounded(h.GetTime().NowPrecise(), 3));
        if (options.seed)
            results.Set("seed", engine::JsonText::Int(static_cast<std::int64_t>(*options.seed)));
        results.Set("chasers", std::move(chasers));
        // 16 hex digits and the terminator. The hash is stored as text because many JSON readers
        // hold numbers as doubles, which cannot represent every 64-bit value.
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(state));
        results.Set("state", engine::JsonText::String(hex));
        if (!WriteResults(pursuit.results, results, "pursuit")) return 2;
    }
    // File errors during the run fail the command even though the scores have been printed and
    // written.
    return game.FileErrors() ? 2 : 0;
}

}  // namespace app
