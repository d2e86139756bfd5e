#pragma once

#include "ground/IGroundEntity.h"

namespace Zorvan {

// One surface for the whole object.
class ObjectGroundEntity : public IGroundEntity {
public:
    using IGroundEntity::IGroundEntity;

    Zorvan::GroundConfig GroundConfig;

    static constexpr auto Fields() {
        return std::tuple_cat(IGroundEntity::Fields(),
                              host::FieldList(ZORVAN_FIELD(ObjectGroundEntity, GroundConfig)));
    }

    // A config left unset (no stiffness, no clips, no particles) answers none: the wheel then
    // keeps the grip it had.
    const Zorvan::GroundConfig* GetGroundConfig(const host::Vector3& position) const override;
};

}  // namespace Zorvan
