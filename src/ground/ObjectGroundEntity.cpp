/*
 * Gives the same config for every position, or nullptr while it is unset.
 */
#include "ground/ObjectGroundEntity.h"

namespace Zorvan {

const Zorvan::GroundConfig* ObjectGroundEntity::GetGroundConfig(const host::Vector3&) const {
    const Zorvan::GroundConfig& c = GroundConfig;
    // Caption and the two dependence flags do not count: a config with only those filled in is
    // still unset.
    const bool unset = c.WheelStiffness == 0 && c.IdleAudioClip.Empty() && c.SlipAudioClip.Empty() &&
                       c.IdleParticles.Empty() && c.SlipParticles.Empty();
    return unset ? nullptr : &c;
}

}  // namespace Zorvan
