#pragma once

#include <array>
#include <tuple>
#include <vector>

#include "damage/DamageMeshData.h"
#include "foundation/DamageData.h"
#include "foundation/DamageableObjectData.h"
#include "foundation/MoveableDO.h"
#include "host/core/Component.h"
#include "host/core/Event.h"
#include "host/core/Ref.h"
#include "host/math/Curve.h"
#include "host/math/Vector3.h"
#include "host/physics/MeshCollider.h"
#include "host/physics/RigidBody.h"
#include "host/reflect/Fields.h"
#include "host/render/MeshRenderer.h"

namespace host {
struct Collision;
class StateHasher;
}  // namespace host

namespace Zorvan {

class DetachableObject;

// One processed contact kept for the editor's guides.
struct DamageGizmoData {
    host::Vector3 Point;
    host::Vector3 Normal;
    host::Vector3 Force;
};

// Turns a vehicle's contacts into dents of its readable meshes and mesh colliders, damage to its
// parts, shifts of its movable parts and wear of its detachable parts. Sits on the vehicle root,
// beside its rigid body.
class VehicleDamageController : public host::Component {
public:
    float DamageFactor = 1;                 // scales the threshold test, the damage and the dent depth
    float MaxCollisionMagnitude = 50;       // cap on a contact's force; the radius reaches its maximum here
    float MaxImpulseMagnitude = 35;         // cap on the scaled impulse of sustained contacts
    float MaxDeformRadiusInMaxMag = 3;      // m, dent radius at MaxCollisionMagnitude
    float DeformMultiplier = 0.3f;          // how far vertices and movable parts are pushed
    int MaxContactPoints = 2;               // contacts of one report that are processed
    float MinTimeBetweenCollisions = 0.1f;  // s of game time after a processed collision
    // Fall-off over squared distance / squared radius: full strength at the contact, none at the edge.
    host::Curve DamageDistanceCurve = host::Curve::Linear(0, 1, 1, 0);
    bool UseNoise = true;  // crumple dents with Perlin noise
    int NoiseSize = 10;    // spatial frequency of that noise
    bool CalculateNormals = true;
    std::vector<host::Ref<host::MeshRenderer>> IgnoreDeformMeshes;
    std::vector<host::Ref<host::MeshCollider>> IgnoreDeformColliders;
    std::vector<host::Ref<host::Node>> IgnoreFindInChildsMeshesAndColliders;  // skipped sub-trees
    bool EnableLogAndGizmo = false;

    static constexpr auto Fields() {
        return std::tuple_cat(
            host::Component::Fields(),
            host::FieldList(ZORVAN_FIELD(VehicleDamageController, DamageFactor).AtLeast(0),
                            ZORVAN_FIELD(VehicleDamageController, MaxCollisionMagnitude).Positive(),
                            ZORVAN_FIELD(VehicleDamageController, MaxImpulseMagnitude).AtLeast(0),
                            ZORVAN_FIELD(VehicleDamageController, MaxDeformRadiusInMaxMag).AtLeast(0),
                            ZORVAN_FIELD(VehicleDamageController, DeformMultiplier).Finite(),
                            ZORVAN_FIELD(VehicleDamageController, MaxContactPoints).AtLeast(0),
                            ZORVAN_FIELD(VehicleDamageController, MinTimeBetweenCollisions).AtLeast(0),
                            ZORVAN_FIELD(VehicleDamageController, DamageDistanceCurve),
                            ZORVAN_FIELD(VehicleDamageController, UseNoise),
                            ZORVAN_FIELD(VehicleDamageController, NoiseSize).Finite(),
                            ZORVAN_FIELD(VehicleDamageController, CalculateNormals),
                            ZORVAN_FIELD(VehicleDamageController, IgnoreDeformMeshes),
                            ZORVAN_FIELD(VehicleDamageController, IgnoreDeformColliders),
                            ZORVAN_FIELD(VehicleDamageController, IgnoreFindInChildsMeshesAndColliders),
                            ZORVAN_FIELD(VehicleDamageController, EnableLogAndGizmo)));
    }

    // Run-time state, gathered at start.
    host::Ref<host::RigidBody> RB;
    std::vector<DamageMeshData> DamageableMeshes;
    std::vector<host::Ref<DetachableObject>> DetachableObjects;
    std::vector<DamageableObjectData> DamageableObjects;
    std::vector<host::Ref<MoveableDO>> MoveObjects;
    float LastHitTime = 0;
    host::Vector3 LocalCenterPoint;
    int CurrentGizmoIndex = 0;
    std::array<DamageGizmoData, 20> GizmosData{};

    host::Event<const DamageData&> OnDamageAction;  // each contact that did damage

    explicit VehicleDamageController(host::Node& node) : host::Component(node) {}

    host::Node& TR() const { return GetNode(); }
    host::Vector3 CenterPoint() const;  // world space

    void Start() override;
    void OnCollisionEnter(const host::Collision& collision) override;
    void OnCollisionStay(const host::Collision& collision) override;

    void OnCollision(const host::Collision& collision, bool fromStayCollistion);
    void SetDamage(const DamageData& data);
    void FinalizeDamage();
    // Copies the tuning fields, DamageFactor through CalculateNormals (the curve by value: ours are
    // values, not shared assets).
    void CopySettings(const VehicleDamageController& other);

    void HashState(host::StateHasher& hasher) const;

private:
    void AddMesh(host::Node& node, std::shared_ptr<host::Mesh> mesh, host::MeshCollider* collider);
    bool Skipped(const host::Node& node) const;
    // Redoes the normals around the moved vertices; returns how many of MovedList now carry a moved
    // flag (the moved vertices and, after them, their neighbours).
    int UpdateNormals(DamageMeshData& entry);

    bool started_ = false;
    // A contact's vertices within its radius and their squared distances, sized for the largest mesh.
    std::vector<int> near_;
    std::vector<float> nearDistance_;
};

}  // namespace Zorvan
