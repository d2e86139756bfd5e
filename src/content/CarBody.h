#pragma once

#include <memory>
#include <tuple>

#include "content/BodyModel.h"
#include "content/BodyParams.h"
#include "host/core/Component.h"
#include "host/reflect/Reflect.h"

namespace content {

// Puts a built body under its node when it wakes: the parts as child nodes (under "BuiltBody"),
// shared with every other body of the same parameters. A node that already holds a built body
// (a clone) keeps its nodes, which get the shared meshes again. On a car it then fits the wheels,
// steering wheel and seat to the body (FitCarToBody), so it must come before the CarController.
class CarBody final : public host::Component {
public:
    BodyParams Params;

    static constexpr auto Fields() {
        return std::tuple_cat(Component::Fields(), host::FieldList(ZORVAN_FIELD(CarBody, Params)));
    }

    explicit CarBody(host::Node& node) : Component(node) {}

    void Awake() override;

    // The model shown; none before Awake.
    const BodyModel* Model() const { return model_.get(); }

private:
    std::shared_ptr<const BodyModel> model_;
};

}  // namespace content
