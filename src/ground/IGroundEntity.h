#pragma once

#include "ground/GroundConfig.h"
#include "host/core/Component.h"
#include "host/math/Vector3.h"

namespace Zorvan {

// Announces the surface of the collider on its node.
class IGroundEntity : public host::Component {
public:
    using host::Component::Component;

    // The config at a world position; nullptr for none.
    virtual const GroundConfig* GetGroundConfig(const host::Vector3& position) const = 0;
};

}  // namespace Zorvan
