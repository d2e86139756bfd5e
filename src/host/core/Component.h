#pragma once

#include <concepts>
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
    std::uint8_t hooks_ = 0xff;        // ComponentHooks of the class; all unless known
    std::uint32_t hookIndex_[3] = {};  // place in the host's list of each hook it has
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not
    std::size_t schedIndex_ = 0;  // place in the host's update list
};

// The per-step hooks a component class overrides. The host keeps a list per hook with only the
// components whose class has it, so the thousands of components that never step cost nothing
// each step. A hook that cannot be told apart (hidden, overloaded) counts as overridden.
enum ComponentHooks : std::uint8_t {
    kFixedUpdateHook = 1,
    kUpdateHook = 2,
    kLateUpdateHook = 4,
};

template <class T>
constexpr std::uint8_t HooksOf() {
    using Hook = void (Component::*)();
    std::uint8_t hooks = 0;
    if constexpr (!requires {
                      { &T::FixedUpdate } -> std::same_as<Hook>;
                  })
        hooks |= kFixedUpdateHook;
    if constexpr (!requires {
                      { &T::Update } -> std::same_as<Hook>;
                  })
        hooks |= kUpdateHook;
    if constexpr (!requires {
                      { &T::LateUpdate } -> std::same_as<Hook>;
                  })
        hooks |= kLateUpdateHook;
    return hooks;
}

}  // namespace host
