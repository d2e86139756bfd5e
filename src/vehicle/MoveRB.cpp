/*
 * Shuttles a rigid body between two ends. Start turns both ends into world space once and sends
 * the body to the first, then FixedUpdate steps it towards the current target and swaps the target
 * on arrival.
 */
#include "vehicle/MoveRB.h"

#include "host/core/Host.h"
#include "host/core/Log.h"
#include "host/core/Node.h"
#include "host/core/Time.h"

namespace Zorvan {

void MoveRB::Start() {
    const host::Node* parent = GetNode().Parent();
    GlobalStartPosition = parent ? parent->TransformPoint(StartPosition) : StartPosition;
    GlobalEndPosition = parent ? parent->TransformPoint(EndPosition) : EndPosition;
    RB = GetNode().GetComponent<host::RigidBody>();
    if (!RB) {
        GetLog().Error("[{0}] MoveRB without RigidBody", GetNode().Name());
        SetEnabled(false);
        return;
    }
    RB->MovePosition(GlobalStartPosition);
    TargetPosition = GlobalEndPosition;
}

void MoveRB::FixedUpdate() {
    if (!RB) return;
    // The body's pose after the last step; a move asked for this step lands after the next one.
    const host::Vector3 position = RB->Position();
    // The target is swapped before the step is worked out, so this same step already heads for the
    // other end.
    if (host::Approximately(position, TargetPosition))
        TargetPosition = TargetPosition == GlobalStartPosition ? GlobalEndPosition : GlobalStartPosition;
    // At speed 10 and a 0.02 s step the body moves up to 0.2 m.
    const host::Vector3 p = host::MoveTowards(position, TargetPosition, Speed * GetTime().FixedDeltaTime());
    if (UseRBMovePosition)
        RB->MovePosition(p);
    else
        RB->SetPosition(p);
}

}  // namespace Zorvan
