#pragma once

#include <tuple>
#include <vector>

#include "game/InitializePlayer.h"

namespace Zorvan {

// The player object's root: binds itself and then its listed player components to one vehicle.
class PlayerController : public InitializePlayer {
public:
    std::vector<host::Ref<InitializePlayer>> InitializeObjects;  // bound in this order

    static constexpr auto Fields() {
        return std::tuple_cat(InitializePlayer::Fields(),
                              host::FieldList(ZORVAN_FIELD(PlayerController, InitializeObjects)));
    }

    explicit PlayerController(host::Node& node) : InitializePlayer(node) {}

    // A failed binding destroys the player object, so none of its components stays unbound.
    bool Initialize(VehicleController* vehicle) override;
};

}  // namespace Zorvan
