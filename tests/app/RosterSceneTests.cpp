#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iomanip>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "RunZorvan.h"
#include "app/Game.h"
#include "app/RosterData.h"
#include "content/BodyAnchor.h"
#include "content/CarBody.h"
#include "content/DefaultClips.h"
#include "feedback/CarSFX.h"
#include "host/core/Node.h"
#include "host/math/Quaternion.h"
#include "host/reflect/Resources.h"
#include "support/ChaseSight.h"
#include "vehicle/CarController.h"

namespace {

namespace fs = std::filesystem;

app::GameOptions Shipped() {
    app::GameOptions options;
    options.assets = fs::path(ZORVAN_SOURCE_DIR) / "assets";
    return options;
}

// The roster is 61 different cars: names, bodies and data sheets all distinct, every one a car
// with a body; `list cars` names them first, in selection order.
TEST(RosterScene, SixtyOneDistinctCarsListedInOrder) {
    app::Game game(Shipped());
    const std::vector<app::RosterEntry> cars = app::ReadRoster(game.Host());
    ASSERT_EQ(cars.size(), 61u);
    std::set<std::string> names, sheets, styles, drives;
    for (const app::RosterEntry& c : cars) {
        names.insert(c.name);
        sheets.insert(std::to_string(c.mass) + "/" + std::to_string(c.power) + c.drive);
        styles.insert(c.style);
        drives.insert(c.drive);
        EXPECT_NE(c.style, "-") << c.key;
        EXPECT_GT(c.power, 20) << c.key;
        EXPECT_TRUE(c.bodyProblems.empty()) << c.key << ": " << ::testing::PrintToString(c.bodyProblems);
    }
    EXPECT_EQ(names.size(), 61u);
    EXPECT_EQ(sheets.size(), 61u);
    EXPECT_GE(styles.size(), 9u);  // every kind of car but bikes and trailers
    EXPECT_EQ(drives, (std::set<std::string>{"AWD", "FWD", "RWD"}));
    EXPECT_EQ(game.ErrorCount(), 0);

    const app_test::Result list =
        app_test::RunZorvan({"list", "cars", "--assets", Shipped().assets.string()});
    ASSERT_EQ(list.code, 0) << list.err;
    std::istringstream lines(list.out);
    std::string line;
    for (const app::RosterEntry& c : cars) {
        ASSERT_TRUE(std::getline(lines, line));
        EXPECT_EQ(line, c.key);
    }
}

// Every car wakes with an engine of its own: the clips its sound plays are made for its cylinder
// count, and at idle the pitch sounds the firing frequency of its own MinRPM (at the red line, its
// MaxRPM). Muscle cars burble as V8s; the sound of one car is not the sound of the whole roster.
TEST(RosterScene, EveryCarSoundsItsOwnEngine) {
    app::Game game(Shipped());
    std::set<std::string> engines;
    float x = 0;
    for (const app::RosterEntry& c : app::ReadRoster(game.Host())) {
        SCOPED_TRACE(c.key);
        host::Node* root = host::Instantiate(game.Host(), c.key, host::Vector3{x += 10, 20, 0},
                                             host::Quaternion::Identity());
        ASSERT_NE(root, nullptr);
        game.Host().Frame(1.0f / 60);
        const auto* car = root->GetComponent<Zorvan::CarController>();
        const auto* sfx = root->GetComponentInChildren<Zorvan::CarSFX>();
        ASSERT_TRUE(car && sfx);
        // "clip:engine/<cylinders>/<character>/low"
        const std::string low = sfx->LowEngineClip.Key();
        const std::string prefix = "clip:engine/";
        ASSERT_EQ(low.rfind(prefix, 0), 0u) << low;
        const std::size_t slash = low.find('/', prefix.size());
        const int cylinders = std::stoi(low.substr(prefix.size(), slash - prefix.size()));
        const std::string engine = low.substr(prefix.size(), low.rfind('/') - prefix.size());
        engines.insert(engine);
        EXPECT_EQ(sfx->EngineCylinders, cylinders);
        EXPECT_EQ(sfx->MediumEngineClip.Key(), "clip:engine/" + engine + "/medium");
        EXPECT_EQ(sfx->HighEngineClip.Key(), "clip:engine/" + engine + "/high");
        ASSERT_EQ(sfx->EngineSources.size(), 3u);
        const auto idleHz = [&](float pitch) { return pitch * content::EngineFiringHz; };
        EXPECT_NEAR(idleHz(sfx->MinEnginePitch), cylinders * car->MinRPM() / 120, 0.01);
        EXPECT_NEAR(idleHz(sfx->MaxEnginePitch), cylinders * car->MaxRPM() / 120, 0.05);
        if (c.style == "Muscle") {
            EXPECT_EQ(engine, "8/burbly");
        }
        game.Host().Destroy(*root);
    }
    EXPECT_GE(engines.size(), 12u) << ::testing::PrintToString(engines);
    EXPECT_EQ(game.ErrorCount(), 0);
}

// The two shipped cars and then every roster car, each woken on its own above the ground and
// destroyed after `check` has looked at it and its body.
template <class Check>
void ForEachShippedCar(app::Game& game, Check check) {
    std::vector<std::string> keys{"sedan", "hatch"};
    for (const app::RosterEntry& c : app::ReadRoster(game.Host()))
        keys.push_back(c.key);
    float x = 0;
    for (const std::string& key : keys) {
        SCOPED_TRACE(key);
        host::Node* root =
            host::Instantiate(game.Host(), key, host::Vector3{x += 10, 20, 0}, host::Quaternion::Identity());
        ASSERT_NE(root, nullptr);
        const auto* body = root->GetComponent<content::CarBody>();
        ASSERT_TRUE(body && body->Model());
        check(key, *root, *body->Model());
        game.Host().Destroy(*root);
    }
}

// The two shipped cars and every roster car that extends them show their rear tyres' outer
// shoulders to the near chase camera parked dead behind, up to 5.7 m long: behind the hearse's
// and the long pickup's metre and a half of tail (or bed) the tyres stay hidden, as a real one's.
TEST(RosterScene, EveryCarShowsItsRearTyresToTheChaseViewFromBehind) {
    app::Game game(Shipped());
    ForEachShippedCar(game, [](const std::string&, host::Node&, const content::BodyModel& model) {
        if (model.params.Length > 5.7f) return;
        for (const test::TyreSight& sight : test::RearTyresFromTheChaseView(model))
            EXPECT_GE(sight.seen, sight.looked / 2)
                << sight.wheel << ": " << sight.seen << " of " << sight.looked;
    });
}

// A car that extends the sedan or the hatch with a shorter or longer body keeps its tow hitch just
// behind its own tail, its exhaust at its own bumper, its beams at its own nose and its engine in
// its own bonnet, and the two shipped cars' nodes stand where they were placed.
TEST(RosterScene, EveryCarsHitchExhaustBeamsAndEngineSitOnItsOwnBody) {
    app::Game game(Shipped());
    ForEachShippedCar(game, [](const std::string& key, host::Node& car, const content::BodyModel& model) {
        float nose = -100, tail = 100;
        for (const content::BodyPart& part : model.parts)
            if ((part.role == content::PartRole::Shell || part.role == content::PartRole::Panel) &&
                part.mesh) {
                nose = std::max(nose, part.mesh->bounds.Max().z);
                tail = std::min(tail, part.mesh->bounds.Min().z);
            }
        std::multiset<std::string> names;
        for (const content::BodyAnchor* anchor : car.GetComponentsInChildren<content::BodyAnchor>(true)) {
            const host::Node& node = anchor->GetNode();
            names.insert(node.Name());
            const float z = car.InverseTransformPoint(node.Position()).z;
            SCOPED_TRACE(node.Name());
            if (key == "sedan" || key == "hatch") {
                EXPECT_EQ(anchor->Moved, 0) << std::setprecision(9) << "nose " << nose << " tail " << tail;
            }
            if (anchor->To == content::BodyEnd::Tail) {
                EXPECT_GT(z, tail - 0.3f);
                EXPECT_LT(z, tail + 0.05f);
            } else {
                EXPECT_GT(z, nose - 1.6f);
                EXPECT_LT(z, nose + 0.05f);
            }
        }
        EXPECT_EQ(names, (std::multiset<std::string>{"Hitch", "Engine", "BeamLeft", "BeamRight", "Puff",
                                                     "BoostFlame", "BackFire"}));
    });
    EXPECT_EQ(game.ErrorCount(), 0);
}

}  // namespace
