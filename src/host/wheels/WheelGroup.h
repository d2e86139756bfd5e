#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "host/core/Event.h"
#include "host/core/Ref.h"
#include "host/math/Vector2.h"
#include "host/math/Vector3.h"
#include "host/physics/PhysicsWorld.h"
#include "host/physics/RigidBody.h"
#include "host/wheels/WheelSolver.h"

namespace host {

class Collider;
class WheelCollider;

// The enabled wheels of one rigid body, solved together inside every physics step: one ray per
// wheel, then sub-steps of suspension, tyre and wheel spin on working copies of the body's
// velocities (host::WheelSolver), written back once.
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
    PhysicsWorld* World() const { return world_; }
    bool Empty() const;
    void Add(WheelCollider& wheel);
    void Remove(WheelCollider& wheel);
    void ConfigureSubsteps(float speedThreshold, int stepsBelow, int stepsAbove);

    // One physics step of dt seconds for this body alone.
    void Step(float dt, WheelSolver& solver);

    // The share of `mass` each wheel carries at rest: as close to equal as the balance about the
    // centre of mass allows (positions are the wheels' x/z relative to it, in the body's axes).
    static void SprungMasses(std::span<const Vector2> positions, float mass, std::span<float> out);

private:
    friend class WheelGroups;
    struct Slot;

    enum class Stage : std::uint8_t {
        Done,   // nothing to simulate this step (already finished)
        Idle,   // asleep with nothing to wake it
        Ready,  // rays cast, to be prepared
    };
    Stage Cast(float dt);
    // Whether a wheel's ray met `body` / met any rigid body.
    bool Hits(const RigidBody* body) const;
    bool HitsBodies() const;
    // Commands, sleep and what stays fixed over the step; false when nothing is left for the
    // solver (the step is then finished).
    bool Prepare(float dt);
    int Grounded() const { return static_cast<int>(active_.size()); }
    int Steps() const { return steps_; }
    void Load(WheelSolver& solver, int lane) const;
    void Finish(const WheelSolver* solver, int lane);

    void UpdateSprungMasses(float mass);
    bool CommandsChanged();
    bool CommandsWouldChange() const;
    static float SpinAfterTorques(const Slot& w);

    Ref<RigidBody> body_;
    PhysicsWorld* world_;
    std::vector<Slot> wheels_;
    std::vector<RaycastQuery> queries_;
    std::vector<int> active_;                 // the grounded wheels this step
    std::vector<int> airborne_;               // and the others
    std::vector<WheelSolver::Wheel> inputs_;  // the grounded wheels, for the solver
    WheelSolver::Body bodyInput_;
    std::vector<Vector2> layout_;  // the positions the sprung masses were computed for
    std::vector<float> masses_;
    float layoutMass_ = -1;
    bool layoutDirty_ = true;

    float speedThreshold_ = DefaultSpeedThreshold;
    int stepsBelow_ = DefaultStepsBelow;
    int stepsAbove_ = DefaultStepsAbove;
    bool fast_ = false;  // above the threshold (with hysteresis)
    float calm_ = 0;     // s the body has been still with nothing to drive it

    // This step.
    float dt_ = 0, h_ = 0;
    int steps_ = 0;
    bool gravityAdded_ = true;  // the body was awake when this step's gravity was handed out
    Vector3 gravity_;
    Stage stage_ = Stage::Done;
    bool coupled_ = false;  // touches another group's body, or a body touches it
};

// Every wheel group of one host (Host::Statics), one per rigid body that has enabled wheels. One
// pre-step callback per world steps them all: bodies whose wheels touch only static ground and
// that no other wheel touches are independent, and are solved eight at a time side by side; the
// others are stepped one by one in the order they were made, as if each had its own callback.
class WheelGroups {
public:
    WheelGroups();
    ~WheelGroups();
    WheelGroups(const WheelGroups&) = delete;
    WheelGroups& operator=(const WheelGroups&) = delete;

    WheelGroup& Join(WheelCollider& wheel, RigidBody& body, PhysicsWorld& world);
    void Leave(WheelCollider& wheel, WheelGroup& group);
    std::size_t Count() const { return groups_.size(); }

private:
    struct WorldStep {
        PhysicsWorld* world;
        Subscription preStep;
    };

    void Step(PhysicsWorld& world, float dt);

    std::vector<std::unique_ptr<WheelGroup>> groups_;
    std::vector<WorldStep> worlds_;
    std::unique_ptr<WheelSolver> solver_;
    std::vector<WheelGroup*> ready_;  // the step's independent groups, by solver batch
};

}  // namespace host
