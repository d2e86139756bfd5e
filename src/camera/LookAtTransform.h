#pragma once

#include <tuple>

#include "host/core/Component.h"
#include "host/core/Node.h"
#include "host/core/Ref.h"
#include "host/math/Vector3.h"
#include "host/reflect/Fields.h"

namespace Zorvan {

// Turns its node to face another node after every frame's updates (a mirror, a driver's head).
class LookAtTransform : public host::Component {
public:
    host::Ref<host::Node> TargetTransform;  // the node to face
    host::Vector3 LocalPositionOffset;      // m, added to the direction in the parent's axes
    host::Vector3 RotationOffset;           // deg, Euler angles applied after facing
    host::Ref<host::Node> ParentTransform;  // kept for authored data; the node's own parent is used

    static constexpr auto Fields() {
        return std::tuple_cat(host::Component::Fields(),
                              host::FieldList(ZORVAN_FIELD(LookAtTransform, TargetTransform),
                                              ZORVAN_FIELD(LookAtTransform, LocalPositionOffset),
                                              ZORVAN_FIELD(LookAtTransform, RotationOffset),
                                              ZORVAN_FIELD(LookAtTransform, ParentTransform)));
    }

    explicit LookAtTransform(host::Node& node) : host::Component(node) {}

    void LateUpdate() override;
};

}  // namespace Zorvan
