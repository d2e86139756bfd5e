#pragma once

#include <tuple>

#include "host/core/Component.h"
#include "host/reflect/Fields.h"

namespace content {

// Hands the moving parts of the body built on its node to the vehicle there, before the vehicle
// wakes: each wheel's visual to the wheel in the same place of the vehicle's list (the body's
// wheels are in the same order), and on a motorbike the fork to the handlebar, the fork legs to the
// front suspension and the swing arm to the rear; the bike's wheels ride in its fork and swing arm.
// Sits after the CarBody and before the vehicle controller on the vehicle's root.
class BodyRig final : public host::Component {
public:
    explicit BodyRig(host::Node& node) : Component(node) {}

    static constexpr auto Fields() { return Component::Fields(); }

    void Awake() override;
};

}  // namespace content
