/*
 * Lays out the field once at start: it poses the player's car, then creates the AI cars slot by
 * slot and gives each a driver with a settings key. Without a route nothing is placed or moved.
 */
#include "race/RaceGrid.h"

#include <cstdio>

#include "ai/AIPath.h"
#include "ai/RaceAIControl.h"
#include "host/core/Host.h"
#include "host/core/Log.h"
#include "host/core/Node.h"
#include "host/reflect/Resources.h"

namespace Zorvan {

RaceGrid::Slot RaceGrid::SlotPose(AIPath& route, int k, float lift) {
    // Distances behind the start are negative: slot 1 lies at -(8 + 7) = -15 m, and being odd it
    // takes the positive side offset.
    const float d = -(FirstSlot + SlotSpacing * static_cast<float>(k));
    const RoutePoint p = route.GetRoutePoint(d);
    const host::Vector3 right = host::Cross(host::Vector3::Up(), p.Direction).Normalized();
    const float side = k % 2 == 0 ? -SlotOffset : SlotOffset;
    return {p.Position + right * side + host::Vector3{0, lift, 0},
            host::Quaternion::LookRotation(p.Direction)};
}

void RaceGrid::Start() {
    AIPath* route = AIPath::FirstPath(GetHost());
    if (!route) {
        GetLog().Error("[{0}] RaceGrid without a route", GetNode().Name());
        return;
    }
    if (host::Node* player = PlayerCar.Get()) {
        // AI cars use slots 0 to AICount - 1, so index AICount is the first free one behind them.
        const Slot s = SlotPose(*route, AICount);
        player->SetPosition(s.position);
        player->SetRotation(s.rotation);
    }
    for (int k = 0; k < AICount; ++k) {
        const Slot s = SlotPose(*route, k);
        // Templates alternate by slot, while the integer division below cuts the field into
        // blocks: 19 cars and 3 settings give slots 0-6, 7-12 and 13-18.
        const std::string& car = Templates[k % Templates.size()];
        // The settings in blocks, quickest at the front, as a qualifying session would order them.
        const std::string& config =
            Configs[static_cast<std::size_t>(k) * Configs.size() / static_cast<std::size_t>(AICount)];
        host::Node* node = host::Instantiate(GetHost(), car, s.position, s.rotation);
        if (!node) {
            GetLog().Error("[{0}] cannot place car '{1}'", GetNode().Name(), car);
            // The slot stays empty, so an index into Cars() need not equal the slot number.
            continue;
        }
        char name[64];
        std::snprintf(name, sizeof name, "%02d %s %s", k + 1, car.c_str(),
                      config.substr(config.find_last_of('/') + 1).c_str());
        node->SetName(name);
        // The batch lives until the end of the loop body, so the driver has its settings key
        // before the batch closes.
        host::Host::AwakeBatch batch(GetHost());
        auto* driver = node->AddComponent<RaceAIControl>();
        driver->AIConfigAsset.SetKey(config);
        cars_.emplace_back(node);
    }
}

}  // namespace Zorvan
