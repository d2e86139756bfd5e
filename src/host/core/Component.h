#pragma once

#include <cstdint>
#include <string_view>
#include <tuple>
#include <vector>

#include "host/core/Object.h"
#include "host/core/Ref.h"
#include "host/core/Routine.h"

namespace host {

class Node;
class Time;
class Log;
class Collision;
class Collider;

// Behaviour attached to a node. The host calls the virtual hooks; a hook never reaches a component
// that is disabled, inactive in hierarchy, or destroyed.
class Component : public Object {
public:
    ~Component() override;

    Node& GetNode() const { return *node_; }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled, on a node active in hierarchy, and not being destroyed.
    bool IsActiveAndEnabled() const;

    // Shorthands for the host's services.
    const Time& GetTime() const;
    Log& GetLog() const;

    // Runs the routine now up to its first wait; it is resumed by the host between frames and dies
    // with this component.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle& handle);
    void StopAllRoutines();

    // Authored fields of this class (extended by derived classes); run-time state is not listed.
    static constexpr auto Fields() { return std::tuple<>{}; }
    // Registered type name ("CarController"); empty for unregistered types.
    std::string_view TypeName() const { return typeName_; }

    // Lifecycle hooks, in the order the host calls them.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // Physics reports, dispatched after each physics step.
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionStay(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnJointBreak(float /*breakForce*/) {}

    explicit Component(Node& node);

private:
    friend class Node;
    friend class Host;
    friend class ComponentRegistry;

    Node* node_;
    std::string_view typeName_;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not
    std::size_t schedIndex_ = 0;  // place in the host's update list
};

}  // namespace host
