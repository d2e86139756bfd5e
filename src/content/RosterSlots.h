#pragma once

#include <tuple>
#include <vector>

#include "game/GameController.h"
#include "game/ManagerGameSC.h"
#include "game/Roster.h"
#include "host/core/Component.h"
#include "host/core/Node.h"
#include "host/core/Ref.h"
#include "host/reflect/AssetRef.h"
#include "host/reflect/Fields.h"

namespace content {

// A driving scene's roster: every car of the roster twice, each in an inactive slot of its own
// (so nothing of it wakes, and no one authors 122 slots), the first set at FirstStart and the
// second at SecondStart. The slots become the sets of the ManagerGameSC on the same node (which
// must come after this component). Cars picked in a menu head the game controller's list, so the
// first is the player's; a scene entered without the menu keeps its own cars first and parks the
// two selected ones behind them.
class RosterSlots : public host::Component {
public:
    host::AssetRef<Roster> RosterAsset{"roster"};
    host::Ref<host::Node> FirstStart;
    host::Ref<host::Node> SecondStart;
    host::Ref<Zorvan::GameController> Controller;

    static constexpr auto Fields() {
        return std::tuple_cat(
            host::Component::Fields(),
            host::FieldList(ZORVAN_FIELD(RosterSlots, RosterAsset), ZORVAN_FIELD(RosterSlots, FirstStart),
                            ZORVAN_FIELD(RosterSlots, SecondStart), ZORVAN_FIELD(RosterSlots, Controller)));
    }

    explicit RosterSlots(host::Node& node) : Component(node) {}

    void Awake() override;
};

}  // namespace content
