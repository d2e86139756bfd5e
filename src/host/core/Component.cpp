/*
 * Implements what components share: enabling with paired OnEnable and OnDisable calls, and
 * routines owned by the component, which the destructor stops.
 */
#include "host/core/Component.h"

#include "host/core/Host.h"
#include "host/core/Node.h"

namespace host {

Component::Component(Node& node) : Object(node.GetHost()), node_(&node) {}

Component::~Component() {
    GetHost().StopRoutinesOf(this);
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    ++GetHost().startEpoch_;
    // The flag above is stored regardless; hooks run here just for an awoken component on an
    // active node.
    if (IsPendingDestroy() || !awoken_ || !node_->ActiveInHierarchy()) return;
    if (enabled && !enabledCalled_) {
        // Set before the hook, so an OnEnable that disables its own component still gets the
        // matching OnDisable.
        enabledCalled_ = true;
        OnEnable();
    } else if (!enabled && enabledCalled_) {
        enabledCalled_ = false;
        OnDisable();
    }
}

bool Component::IsActiveAndEnabled() const {
    return enabled_ && !IsPendingDestroy() && node_->ActiveInHierarchy();
}

const Time& Component::GetTime() const {
    return GetHost().GetTime();
}

Log& Component::GetLog() const {
    return GetHost().GetLog();
}

RoutineHandle Component::StartRoutine(Routine routine) {
    if (IsPendingDestroy() || !node_->ActiveInHierarchy()) {
        GetLog().Error("[{0}] cannot start a routine on an inactive or destroyed object", node_->Name());
        return {};
    }
    return GetHost().StartRoutine(this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle& handle) {
    GetHost().StopRoutine(handle);
    // Clears the caller's handle so it no longer refers to the stopped routine.
    handle = {};
}

void Component::StopAllRoutines() {
    GetHost().StopRoutinesOf(this);
}

}  // namespace host
