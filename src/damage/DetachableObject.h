#pragma once

#include <tuple>
#include <vector>

#include "damage/PartJoint.h"
#include "foundation/DamageableObject.h"
#include "host/core/Component.h"
#include "host/core/Ref.h"
#include "host/math/Vector3.h"
#include "host/physics/Collider.h"
#include "host/physics/HingeJoint.h"
#include "host/physics/RigidBody.h"
#include "host/reflect/Fields.h"

namespace host {
struct Collision;
class StateHasher;
}  // namespace host

namespace Zorvan {

class VehicleController;
class VehicleDamageController;

// A body part (bumper, door, bonnet, spoiler) that collision damage loosens onto a hinge and that
// then tears off as a free body. Fixed -> loose -> detached, one way.
class DetachableObject : public host::Component {
public:
    float Mass = 0.1f;  // kg of the loose part, taken from the vehicle when it comes loose
    float Drag = 0;
    float AngularDrag = 0.05f;
    float LooseForce = 1;           // damage that loosens it; 0: loose from the start; below 0: never
    float BreakForce = 25;          // N at which the hinge breaks
    std::vector<PartJoint> Joints;  // one is picked at random
    std::vector<host::Vector3> DamageCheckPoints{{}};  // part-local points where hits are sampled
    bool UseLoseHealth = true;  // damage adds up; false: only one hit of LooseForce loosens it

    static constexpr auto Fields() {
        return std::tuple_cat(host::Component::Fields(),
                              host::FieldList(ZORVAN_FIELD(DetachableObject, Mass).Between(1e-3, 1e7),
                                              ZORVAN_FIELD(DetachableObject, Drag).AtLeast(0),
                                              ZORVAN_FIELD(DetachableObject, AngularDrag).AtLeast(0),
                                              ZORVAN_FIELD(DetachableObject, LooseForce).Finite(),
                                              ZORVAN_FIELD(DetachableObject, BreakForce),
                                              ZORVAN_FIELD(DetachableObject, Joints),
                                              ZORVAN_FIELD(DetachableObject, DamageCheckPoints),
                                              ZORVAN_FIELD(DetachableObject, UseLoseHealth)));
    }

    // Run-time state.
    bool ChildsIsDestroyed = false;
    std::vector<host::Ref<DamageableObject>> DestroyableChilds;
    std::vector<host::Ref<host::Collider>> Colliders;
    host::Ref<host::RigidBody> RB;
    host::Ref<host::RigidBody> ParentBody;
    host::Ref<Zorvan::VehicleDamageController> VehicleDamageController;
    host::Ref<VehicleController> Vehicle;
    host::Vector3 OnStartJointPos;
    float LooseHealth = 0;
    PartJoint chosenJoint;
    float DetachTimer = 0;

    explicit DetachableObject(host::Node& node) : host::Component(node) {}

    host::Node& TR() const { return GetNode(); }
    bool IsLoose() const { return isLoose_; }
    bool IsDetached() const { return isDetached_; }
    host::HingeJoint* Hinge() const { return hinge_.Get(); }
    const host::Vector3& InitialPos() const { return initialPos_; }

    void Start() override;
    void Update() override;
    void OnCollisionEnter(const host::Collision& collision) override;
    void OnJointBreak(float breakForce) override;

    void SetDamageForce(float force);
    void SetAsLoose();

    void HashState(host::StateHasher& hasher) const;

private:
    void Gather();
    void Detach();

    bool started_ = false;
    bool isLoose_ = false;
    bool isDetached_ = false;
    host::Ref<host::HingeJoint> hinge_;
    host::Vector3 initialPos_;
};

}  // namespace Zorvan
