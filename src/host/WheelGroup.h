#pragma once

#include <memory>
#include <span>
#include <vector>

#include "host/Event.h"
#include "host/Ref.h"
#include "host/RigidBody.h"
#include "host/Vector2.h"
#include "host/Vector3.h"

namespace host {

class PhysicsWorld;
class WheelCollider;

// The enabled wheels of one rigid body, solved together inside every physics step (a pre-step
// callback): one ray per wheel, then sub-steps of suspension, tyre and wheel spin on working
// copies of the body's velocities, written back once.
class WheelGroup {
public:
    // Sub-step defaults until ConfigureVehicleSubsteps is called.
    static constexpr float DefaultSpeedThreshold = 40;  // m/s
    static constexpr int DefaultStepsBelow = 13;
    static constexpr int DefaultStepsAbove = 8;

    WheelGroup(RigidBody& body, PhysicsWorld& world);
    ~WheelGroup();
    WheelGroup(const WheelGroup&) = delete;
    WheelGroup& operator=(const WheelGroup&) = delete;

    RigidBody* Body() const { return body_.Get(); }
    bool Empty() const;
    void Add(WheelCollider& wheel);
    void Remove(WheelCollider& wheel);
    void ConfigureSubsteps(float speedThreshold, int stepsBelow, int stepsAbove);

    // One physics step of dt seconds.
    void Step(float dt);

    // The share of `mass` each wheel carries at rest: as close to equal as the balance about the
    // centre of mass allows (positions are the wheels' x/z relative to it, in the body's axes).
    static void SprungMasses(std::span<const Vector2> positions, float mass, std::span<float> out);

private:
    struct Slot;
    struct Row;

    void UpdateSprungMasses(float mass);
    bool CommandsChanged();
    static float SpinAfterTorques(const Slot& w);

    Ref<RigidBody> body_;
    PhysicsWorld* world_;
    Subscription preStep_;
    std::vector<Slot> wheels_;
    std::vector<int> active_;      // the grounded wheels this step
    std::vector<Row> rows_;        // their tyre rows
    std::vector<float> delassus_;  // the rows' coupling through the body
    std::vector<float> solver_;    // the rows' sub-step values
    std::vector<Vector2> layout_;  // the positions the sprung masses were computed for
    std::vector<float> masses_;
    float layoutMass_ = -1;
    bool layoutDirty_ = true;

    float speedThreshold_ = DefaultSpeedThreshold;
    int stepsBelow_ = DefaultStepsBelow;
    int stepsAbove_ = DefaultStepsAbove;
    bool fast_ = false;  // above the threshold (with hysteresis)
    float calm_ = 0;     // s the body has been still with nothing to drive it
};

// Every wheel group of one host (Host::Statics), one per rigid body that has enabled wheels.
class WheelGroups {
public:
    WheelGroups() = default;
    ~WheelGroups();
    WheelGroups(const WheelGroups&) = delete;
    WheelGroups& operator=(const WheelGroups&) = delete;

    WheelGroup& Join(WheelCollider& wheel, RigidBody& body, PhysicsWorld& world);
    void Leave(WheelCollider& wheel, WheelGroup& group);
    std::size_t Count() const { return groups_.size(); }

private:
    std::vector<std::unique_ptr<WheelGroup>> groups_;
};

}  // namespace host
