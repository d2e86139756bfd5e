#pragma once

#include <string>
#include <tuple>
#include <vector>

#include "host/core/Component.h"
#include "host/core/Ref.h"
#include "host/math/Quaternion.h"
#include "host/math/Vector3.h"
#include "host/reflect/Fields.h"

namespace host {
class Node;
}

namespace Zorvan {

class AIPath;

// Fills the start grid of the scene's default route with AI cars from the given templates and
// settings, and puts the player's car in the slot behind them. Slots are two abreast, staggered,
// behind the route's start (distance 0), so the grid is as long as the field needs. It places
// them when it starts, once the route has woken.
class RaceGrid : public host::Component {
public:
    int AICount = 19;
    std::vector<std::string> Templates{"sedan", "hatch"};
    std::vector<std::string> Configs{"ai/hard", "ai/medium", "ai/easy"};
    host::Ref<host::Node> PlayerCar;  // moved to the slot after the AI cars; none: no player

    static constexpr auto Fields() {
        return host::FieldList(
            ZORVAN_FIELD(RaceGrid, AICount).Between(0, 1000), ZORVAN_FIELD(RaceGrid, Templates).MinCount(1),
            ZORVAN_FIELD(RaceGrid, Configs).MinCount(1), ZORVAN_FIELD(RaceGrid, PlayerCar));
    }

    explicit RaceGrid(host::Node& node) : host::Component(node) {}

    struct Slot {
        host::Vector3 position;
        host::Quaternion rotation;
    };
    static constexpr float FirstSlot = 8;      // m behind the start line to the pole slot's centre
    static constexpr float SlotSpacing = 7;    // m between slots along the route
    static constexpr float SlotOffset = 2.5f;  // m either side of the route line
    // Slot `k` (0 = pole), standing on the route's line height plus `lift`.
    static Slot SlotPose(AIPath& route, int k, float lift = 0.3f);

    // The cars placed, in grid order.
    const std::vector<host::Ref<host::Node>>& Cars() const { return cars_; }

    void Start() override;

private:
    std::vector<host::Ref<host::Node>> cars_;
};

}  // namespace Zorvan
