#pragma once

// The shipped circuit with its grid emptied, for placing AI cars by hand.

#include <gtest/gtest.h>

#include <filesystem>

#include "ai/AIPath.h"
#include "ai/RaceAIControl.h"
#include "app/CarSession.h"
#include "app/Game.h"
#include "content/TrackBuilder.h"
#include "host/core/Host.h"
#include "host/math/Quaternion.h"
#include "host/reflect/Resources.h"
#include "race/RaceGrid.h"

namespace race_test {

inline app::GameOptions Options() {
    app::GameOptions o;
    o.assets = std::filesystem::path(ZORVAN_SOURCE_DIR) / "assets";
    o.quiet = true;
    return o;
}

class Circuit {
public:
    Circuit() : game_(Options()) {
        host::Host& h = game_.Host();
        EXPECT_TRUE(h.LoadSceneNow("circuit"));
        game_.UseNullRenderer();
        app::ClearTrack(h);
        h.FindComponents<Zorvan::RaceGrid>()[0]->AICount = 0;
        track = h.FindComponents<content::TrackBuilder>()[0];
        route = track->Route();
    }

    host::Host& Host() { return game_.Host(); }

    // A shipped car with a race driver at `d` metres along the route, `side` metres right of
    // it, turned `yaw` degrees from the route's direction.
    Zorvan::RaceAIControl& AddCar(float d, float side = 0, float yaw = 0, const char* car = "sedan",
                                  const char* config = "ai/hard") {
        const Zorvan::RoutePoint p = route->GetRoutePoint(d);
        const host::Vector3 right = host::Cross(host::Vector3::Up(), p.Direction).Normalized();
        const host::Quaternion heading =
            host::Quaternion::LookRotation(p.Direction) * host::Quaternion::Euler(0, yaw, 0);
        host::Node* node =
            host::Instantiate(Host(), car, p.Position + right * side + host::Vector3{0, 0.3f, 0}, heading);
        host::Host::AwakeBatch batch(Host());
        auto* driver = node->AddComponent<Zorvan::RaceAIControl>();
        driver->AIConfigAsset.SetKey(config);
        return *driver;
    }

    void Step(int steps = 1) {
        for (int i = 0; i < steps; ++i)
            Host().Frame(Host().GetTime().FixedDeltaTime());
    }

    content::TrackBuilder* track = nullptr;
    Zorvan::AIPath* route = nullptr;

private:
    app::Game game_;
};

}  // namespace race_test
