#pragma once

#include <string>
#include <tuple>
#include <vector>

#include "host/core/Component.h"
#include "host/core/Event.h"
#include "host/core/Node.h"
#include "host/core/Ref.h"
#include "host/math/Bounds.h"
#include "host/physics/RigidBody.h"
#include "host/reflect/Fields.h"
#include "host/render/MeshRenderer.h"

namespace host {
struct Collision;
class StateHasher;
}  // namespace host

namespace Zorvan {

class Wheel;

// The base of every vehicle (car, bike, trailer), on the root node beside its rigid body: the
// wheels, the body's bounds, a per-step summary of the motion, a cheap visibility test, the
// contact and reset events, and the reset itself.
class VehicleController : public host::Component {
public:
    bool ShowBoundsGizmo = false;  // authoring aid only
    std::string VehicleName;       // matches a vehicle to the template it is rebuilt from
    std::vector<host::Ref<Wheel>> Wheels;
    host::Ref<host::Node> COM;  // its local position becomes the body's centre of mass
    // Renderers whose visibility stands for the vehicle's; the largest one is taken when left empty.
    std::vector<host::Ref<host::MeshRenderer>> BaseViews;
    host::Ref<host::Node> FirstPersonCameraPos;  // driver's-seat camera point

    static constexpr auto Fields() {
        return std::tuple_cat(
            host::Component::Fields(),
            host::FieldList(ZORVAN_FIELD(VehicleController, ShowBoundsGizmo),
                            ZORVAN_FIELD(VehicleController, VehicleName),
                            ZORVAN_FIELD(VehicleController, Wheels).MinCount(1),
                            ZORVAN_FIELD(VehicleController, COM), ZORVAN_FIELD(VehicleController, BaseViews),
                            ZORVAN_FIELD(VehicleController, FirstPersonCameraPos)));
    }

    host::Event<VehicleController&, const host::Collision&> CollisionAction;      // each new contact
    host::Event<VehicleController&, const host::Collision&> CollisionStayAction;  // each step of a contact
    host::Event<> ResetVehicleAction;                                             // end of ResetVehicle

    // Run-time state, set by this class.
    host::Ref<host::RigidBody> RB;
    host::Bounds Bounds;             // centre in the vehicle's local frame, size in world units
    float Size = 0;                  // m, the largest edge of Bounds
    bool VehicleIsGrounded = false;  // some wheel touched the ground in the last physics step
    float CurrentSpeed = 0;          // m/s
    float VelocityAngle = 0;         // deg, drift angle: + towards the right, +-180 backwards, 0 at rest
    float PrevVelocityAngle = 0;     // deg, the previous step's

    explicit VehicleController(host::Node& node) : host::Component(node) {}

    // Speed in the game's display unit (km/h or mph).
    float SpeedInHour() const;
    // 0 below 1 m/s, 1 moving forwards, -1 backwards.
    int VehicleDirection() const;
    // Whether a camera saw one of BaseViews in the last drawn frame; rescanned at most every 0.5 s
    // of game time, false before the first 0.5 s.
    bool VehicleIsVisible() const;
    float LastCheckVisibleTime() const { return lastCheckVisibleTime_; }

    // Run-time state for the scene hash.
    void HashState(host::StateHasher& hasher) const;

    void Awake() override;
    // Lowers or raises a vehicle spawned near the ground onto its wheels at their rest travel, so
    // it does not drop onto its springs (and show speed) in its first steps.
    void Start() override;
    void FixedUpdate() override;
    void Update() override {}
    void LateUpdate() override {}
    void OnCollisionEnter(const host::Collision& collision) override;
    void OnTriggerEnter(host::Collider&) override {}
    void OnTriggerExit(host::Collider&) override {}
    // Upright, 2 m higher, same heading, at rest; then raises ResetVehicleAction. Health, damage
    // and dead wheels stay.
    virtual void ResetVehicle();
    // Authoring aid (bounds and wheels); nothing is drawn at run time.
    virtual void OnDrawGizmos() {}

    // Derived vehicles extend the contact handling through CollisionStayAction, not by overriding.
    void OnCollisionStay(const host::Collision& collision) final;

private:
    void ComputeBounds();

    mutable float lastCheckVisibleTime_ = 0;
    mutable bool isVisible_ = false;
};

}  // namespace Zorvan
