#pragma once

#include <tuple>

#include "host/core/Event.h"
#include "host/core/Node.h"
#include "host/core/Ref.h"
#include "host/math/Quaternion.h"
#include "host/math/Vector3.h"
#include "host/reflect/Fields.h"
#include "vehicle/BikeConfig.h"
#include "vehicle/CarController.h"

namespace host {
class StateHasher;
}

namespace Zorvan {

// The car drivetrain on two wheels. Each physics step it holds the lean that speed and steering
// ask for, shifts the rider's weight with the pitch input, nudges pitch and yaw in the air, backs
// up at a walking pace in reverse, and lets the bike fall once it crashes (a hard jolt, or rolling
// back fast on the ground) until it is reset. After each frame it turns the handlebar and moves
// the front fork and the rear swing arm with the wheels. Wheels: front first, then rear.
class BikeController : public CarController {
public:
    static constexpr float ReverseAcceleration = 5;       // m/s² the scripted reverse changes speed by
    static constexpr float ReverseStartTorque = -0.001f;  // N·m that gets a standing rear wheel turning
    static constexpr float VisualFollowShare = 0.5f;      // of the way the fork and swing arm move per frame

    // ---- Authored ----
    BikeConfig Bike;
    host::Ref<host::Node> Handlebar;         // turned with the steering
    host::Ref<host::Node> FrontFork;         // slides with the front suspension
    host::Ref<host::Node> RearForkParent;    // the swing arm's pivot; made at creation when unset
    host::Ref<host::Node> RearFork;          // the swing arm, turned to point at the rear wheel
    host::Ref<host::Node> FrontComPosition;  // centre of mass for the full forward weight shift
    host::Ref<host::Node> RearComPosition;   // and for the full backward one

    static constexpr auto Fields() {
        using B = BikeController;
        return std::tuple_cat(
            CarController::Fields(),
            host::FieldList(ZORVAN_FIELD(B, Bike), ZORVAN_FIELD(B, Handlebar), ZORVAN_FIELD(B, FrontFork),
                            ZORVAN_FIELD(B, RearForkParent), ZORVAN_FIELD(B, RearFork),
                            ZORVAN_FIELD(B, FrontComPosition), ZORVAN_FIELD(B, RearComPosition)));
    }

    host::Event<> OnCrashAction;  // once per crash

    // ---- Run-time state ----
    host::Quaternion HandlebarAwakeRotation;
    host::Vector3 FrontForkAwakePosition;
    host::Quaternion RearForkAwakeLockRotation;  // keeps the swing arm's authored pose
    host::Vector3 PrevVelocity;                  // m/s, local, at the previous step
    float AdditionalPitchAngular = 0;            // rad/s added about the local x axis each step
    float AdditionalYawAngular = 0;              // rad/s added about the world vertical each step

    explicit BikeController(host::Node& node) : CarController(node) {}

    bool InCrash() const { return inCrash_; }
    Wheel* FrontWheel() const;
    Wheel* RearWheel() const;
    // deg: the bike's roll, + with its right side up (leaning left).
    float CurrentLean() const;
    // deg the speed and the steering ask for.
    float TargetLean() const;

    void Awake() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    // The car's reset, then riding again with the controls back.
    void ResetVehicle() override;

    void HashState(host::StateHasher& hasher) const;

private:
    // True when this step's jolt or backward roll is a crash; the crash is then set up.
    bool CrashStep(const host::Vector3& localVelocity, const host::Vector3& change);
    void WeightShiftStep();
    void ReverseStep(host::Vector3 localVelocity, float dt);
    void LeanStep(float target);

    bool inCrash_ = false;
};

}  // namespace Zorvan
