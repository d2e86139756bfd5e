#pragma once

#include <memory>
#include <tuple>

#include "content/Scenery.h"
#include "host/core/Component.h"
#include "host/reflect/Reflect.h"

namespace content {

// Puts a track-side piece (barrier, tyre wall, cone, board, lamp post, tree, building, gantry)
// under its node when it wakes: meshes and colliders under a child "BuiltPiece", shared with
// every piece of the same parameters. Without a RigidBody on the node its colliders are part of
// the static world; a cone's template gives it a light body so it can be knocked over.
class ScenePiece final : public host::Component {
public:
    PieceParams Params;

    static constexpr auto Fields() {
        return std::tuple_cat(Component::Fields(), host::FieldList(ZORVAN_FIELD(ScenePiece, Params)));
    }

    explicit ScenePiece(host::Node& node) : Component(node) {}

    void Awake() override;

    const PieceModel* Model() const { return model_.get(); }

private:
    std::shared_ptr<const PieceModel> model_;
};

}  // namespace content
