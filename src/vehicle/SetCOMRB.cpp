/*
 * Hands the authored centre of mass to the node's rigid body once; without a body it logs an error
 * and destroys the component.
 */
#include "vehicle/SetCOMRB.h"

#include "host/core/Host.h"
#include "host/core/Log.h"
#include "host/core/Node.h"
#include "host/physics/RigidBody.h"

namespace Zorvan {

void SetCOMRB::Start() {
    if (host::RigidBody* rb = GetNode().GetComponent<host::RigidBody>()) {
        rb->SetCenterOfMass(ComPos);
        return;
    }
    GetLog().Error("[{0}].SetCOMRB: the object has no RigidBody", GetNode().Name());
    GetHost().Destroy(*this);
}

}  // namespace Zorvan
