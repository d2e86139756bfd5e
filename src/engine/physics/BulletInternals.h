#pragma once

// Bullet-side records behind BulletWorld. Only .cpp files of engine/physics include this.

#include <btBulletDynamicsCommon.h>

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "host/core/Event.h"
#include "host/math/Quaternion.h"
#include "host/math/Vector3.h"
#include "host/mesh/Mesh.h"
#include "host/physics/Collider.h"
#include "host/physics/Collision.h"
#include "host/physics/Joint.h"
#include "host/physics/JointTypes.h"
#include "host/physics/PhysicsWorld.h"
#include "host/physics/RigidBody.h"

namespace host {
class Host;
class Node;
}  // namespace host

namespace engine::bullet {

inline btVector3 ToBt(const host::Vector3& v) {
    return {v.x, v.y, v.z};
}
inline host::Vector3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(const host::Quaternion& q) {
    return {q.x, q.y, q.z, q.w};
}
inline host::Quaternion FromBt(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}
inline btTransform ToBt(const host::Vector3& p, const host::Quaternion& q) {
    return btTransform(ToBt(q), ToBt(p));
}

// Broadphase groups: static geometry never pairs with static geometry or kinematic bodies, and
// triggers only pair with what can enter them.
enum Group : int {
    kDynamic = 1,
    kStatic = 2,
    kKinematic = 4,
    kStaticTrigger = 8,
    kBodyTrigger = 16,
};
inline constexpr int kAllGroups = kDynamic | kStatic | kKinematic | kStaticTrigger | kBodyTrigger;
inline constexpr int MaskOf(int group) {
    switch (group) {
        case kStatic:
            return kDynamic | kBodyTrigger;
        case kKinematic:
            return kDynamic | kStaticTrigger | kBodyTrigger;
        case kStaticTrigger:
            return kDynamic | kKinematic | kBodyTrigger;
        default:
            return kAllGroups;
    }
}

class Impl;
struct BodyRec;
struct ColliderRec;

enum class ObjectKind : std::uint8_t { Body, Static, Trigger };

// The user pointer of every btCollisionObject we own.
struct ObjectInfo {
    ObjectKind kind = ObjectKind::Static;
    std::uint64_t serial = 0;         // creation order, for stable pair order
    std::uint32_t layers = 0;         // bit per layer: a body's children's, or the collider's
    BodyRec* body = nullptr;          // the body itself, or the body a trigger belongs to
    ColliderRec* collider = nullptr;  // static and trigger objects: their collider
};

inline const ObjectInfo* InfoOf(const btCollisionObject* o) {
    return o ? static_cast<const ObjectInfo*>(o->getUserPointer()) : nullptr;
}

// Our shapes carry this user index and their ColliderRec as user pointer.
inline constexpr int kShapeTag = 0x5a4f5256;
inline const ColliderRec* ColliderOfShape(const btCollisionShape* shape) {
    return shape && shape->getUserIndex() == kShapeTag
               ? static_cast<const ColliderRec*>(shape->getUserPointer())
               : nullptr;
}

// What a collider's shape was built from; a difference means a rebuild.
struct ShapeParams {
    host::ColliderShape type = host::ColliderShape::None;
    host::Vector3 center;
    host::Vector3 size;
    float radius = 0;
    float height = 0;
    int direction = 1;
    bool convex = false;
    host::Vector3 scale{1, 1, 1};
    const host::Mesh* mesh = nullptr;
    std::uint64_t revision = 0;  // mesh or terrain
    int resolution = 0;

    friend bool operator==(const ShapeParams&, const ShapeParams&) = default;
};

// A built shape and the data it points into.
struct ShapeData {
    std::unique_ptr<btCollisionShape> shape;
    std::vector<float> vertices;  // xyz, scaled
    std::vector<int> indices;
    std::vector<float> heights;
    std::unique_ptr<btTriangleIndexVertexArray> meshInterface;
    std::unique_ptr<btTriangleInfoMap> edgeInfo;
    btVector3 offset{0, 0, 0};       // shape origin in the collider node's (unscaled) frame
    float volume = 0;                // m³, for the mass split
    btVector3 unitInertia{0, 0, 0};  // principal moments per kg about the shape origin
    bool concave = false;
};

struct ColliderRec {
    Impl* impl = nullptr;
    host::Collider* component = nullptr;  // null once the collider left
    host::ColliderShape type = host::ColliderShape::None;
    bool removed = false;

    ShapeParams built;
    std::unique_ptr<ShapeData> data;   // null: no usable shape
    std::shared_ptr<host::Mesh> mesh;  // keeps the built-from mesh alive
    host::PhysicsMaterial material;
    int layer = 0;
    bool trigger = false;

    // Placement: a child of `owner`'s compound, or an object of its own (static or trigger).
    BodyRec* owner = nullptr;
    bool placed = false;
    int childIndex = -1;
    btTransform local = btTransform::getIdentity();  // compound children: pose in the body's node frame
    std::unique_ptr<btCollisionObject> object;
    ObjectInfo info;
    bool inWorld = false;
    host::Vector3 worldPosition;
    host::Quaternion worldRotation;
    bool hasWorldPose = false;
    bool warnedShape = false;
};

struct BodySettings {
    float mass = 1, drag = 0, angularDrag = 0;
    bool useGravity = true, kinematic = false, detect = true, ccd = false;
    int constraints = 0;
    float sleepLinear = 0, sleepAngular = 0;
    friend bool operator==(const BodySettings&, const BodySettings&) = default;
};

struct JointRec;

// A mesh triangle as ray batches test it.
struct BatchTriangle {
    btVector3 vertices[3];
    btVector3 lo, hi;  // widened by the ray test's edge tolerance
    int part, index;
};

// The triangles of one mesh around a body's last ray batches (its wheels), reused while the
// batches stay inside the box they were gathered for and the mesh stays as it was. Everything is
// in the mesh's own frame, so moving the mesh changes nothing here.
struct TriangleCache {
    std::uint64_t mesh = 0;  // the mesh collider's serial; 0: unused
    ShapeParams built;
    const btCollisionShape* shape = nullptr;
    btVector3 lo{0, 0, 0}, hi{0, 0, 0};
    std::uint64_t used = 0;  // the batch that last used it
    std::vector<BatchTriangle> triangles;
};

struct BodyRec final : host::PhysicsBody {
    Impl* impl = nullptr;
    host::RigidBody* component = nullptr;  // null once the body left
    host::Node* node = nullptr;
    bool removed = false;
    bool inWorld = false;
    bool compoundDirty = true;

    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btCollisionShape> empty;  // the shape of a body without colliders
    bool direct = false;                      // its one child's shape is the body's shape
    std::vector<ColliderRec*> children;       // compound children, by child index
    std::vector<ColliderRec*> triggers;
    std::uint32_t childLayers = 0;  // bit per layer of the children, for ray filtering
    ObjectInfo info;
    int depth = 0;

    BodySettings applied;
    bool appliedOnce = false;
    float dampingStep = -1;      // step length the damping was converted for
    btVector3 com{0, 0, 0};      // centre of mass in the node's axes
    btVector3 inertia{1, 1, 1};  // principal moments, node axes
    float ccdRadius = 0;         // smallest child half size, for continuous collision

    host::Vector3 writtenPosition;  // the node pose after the last write-back or sync
    host::Quaternion writtenRotation;
    bool hasWritten = false;
    bool movePosition = false, moveRotation = false;  // kinematic targets, node pose
    host::Vector3 targetPosition;
    host::Quaternion targetRotation;

    std::vector<TriangleCache> rayTriangles;  // for the body's own ray batches

    btVector3 preLinear{0, 0, 0};  // velocities entering the last contact solve
    // The velocity a sweep slowed down in the last tick: what the body will meet the obstacle at.
    std::optional<btVector3> sweptFrom;
    btVector3 preAngular{0, 0, 0};
    btVector3 preCom{0, 0, 0};
    bool warnedPlane = false;
    bool warnedConcave = false;

    // host::PhysicsBody
    host::Vector3 Velocity() const override;
    void SetVelocity(const host::Vector3& v) override;
    host::Vector3 AngularVelocity() const override;
    void SetAngularVelocity(const host::Vector3& w) override;
    void AddForce(const host::Vector3& force, host::ForceMode mode) override;
    void AddForceAtPosition(const host::Vector3& force, const host::Vector3& worldPoint,
                            host::ForceMode mode) override;
    void AddTorque(const host::Vector3& torque, host::ForceMode mode) override;
    host::Vector3 PointVelocity(const host::Vector3& worldPoint) const override;
    host::Vector3 LocalCenterOfMass() const override { return FromBt(com); }
    host::Vector3 WorldCenterOfMass() const override { return FromBt(body->getCenterOfMassPosition()); }
    host::Vector3 InertiaTensor() const override { return FromBt(inertia); }
    float ImpulseDenominator(const host::Vector3& worldPoint, const host::Vector3& direction) const override;
    void Teleport(const host::Vector3& position, const host::Quaternion& rotation) override;
    void MoveKinematicPosition(const host::Vector3& position) override {
        targetPosition = position;
        movePosition = true;
    }
    void MoveKinematicRotation(const host::Quaternion& rotation) override {
        targetRotation = rotation;
        moveRotation = true;
    }
    bool IsSleeping() const override { return body->getActivationState() == ISLAND_SLEEPING; }
    void Sleep() override;
    void WakeUp() override { body->activate(true); }
    void MassChanged() override { compoundDirty = true; }

    bool Dynamic() const { return !applied.kinematic; }
    btTransform NodeToBody(const host::Vector3& p, const host::Quaternion& q) const;
};

// The settings of a joint that shape its constraint.
struct JointFrameSettings {
    const host::RigidBody* connected = nullptr;
    host::Vector3 anchor, axis, secondary, connectedAnchor;
    bool autoAnchor = true;
    bool enableCollision = false;
    friend bool operator==(const JointFrameSettings&, const JointFrameSettings&) = default;
};

struct JointRec final : host::PhysicsJoint {
    Impl* impl = nullptr;
    host::Joint* component = nullptr;
    host::JointKind kind = host::JointKind::Hinge;
    bool removed = false;
    bool broken = false;
    bool warnedBody = false;

    std::unique_ptr<btGeneric6DofSpring2Constraint> constraint;
    btJointFeedback feedback;
    BodyRec* own = nullptr;        // the joint's body (the constraint's A)
    BodyRec* connected = nullptr;  // null: the world (the constraint's B)
    JointFrameSettings frames;
    host::Vector3 force, torque;  // last step, on the joint's body, torque about the anchor

    float Angle(int axis) const override;
    host::Vector3 CurrentForce() const override { return force; }
    host::Vector3 CurrentTorque() const override { return torque; }
};

// A touching pair as the dispatch remembers it between steps.
struct PairSide {
    host::Ref<host::Node> receiver;      // the body's node, or the collider's for static geometry
    host::Ref<host::Node> colliderNode;  // the representative collider's node
    host::Ref<host::Collider> collider;
    host::Ref<host::RigidBody> body;
    int layer = 0;
};

struct PairState {
    std::uint64_t a = 0, b = 0;  // serials, a < b
    bool trigger = false;
    bool quiet = false;  // nothing awake: no Stay reports
    PairSide side[2];
    std::uint32_t firstContact = 0, contactCount = 0;  // into the contact pool, side 0's view
    host::Vector3 impulse;                             // on side 0
    host::Vector3 relativeVelocity;                    // side 1 minus side 0
};

struct ManifoldEntry {
    std::uint64_t a, b;
    int order;
    btPersistentManifold* manifold;
};

struct RayHitRecord {
    btScalar fraction;
    btVector3 normal;
    ColliderRec* collider;
    int triangle;
};

// An object a ray batch may meet: its broadphase box, and for a triangle mesh the triangles under
// the whole batch (a range of `triangles`).
struct BatchCandidate {
    btCollisionObject* object;
    btVector3 lo, hi;
    bool plane;
    const std::vector<BatchTriangle>* triangles;  // null: not a gathered mesh
    int firstTriangle, triangleCount;
};

class Dispatcher final : public btCollisionDispatcher {
public:
    Dispatcher(btCollisionConfiguration* config, Impl* owner) : btCollisionDispatcher(config), impl(owner) {}
    Impl* impl;
};

class Impl {
public:
    explicit Impl(host::Host& host);
    ~Impl();

    host::Host& host;
    btDefaultCollisionConfiguration config;
    Dispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;

    std::vector<std::unique_ptr<BodyRec>> bodies;
    std::vector<std::unique_ptr<ColliderRec>> colliders;
    std::vector<std::unique_ptr<JointRec>> joints;
    std::vector<BodyRec*> writeOrder;  // parents before children
    std::unordered_map<const host::Node*, BodyRec*> bodyByNode;
    std::vector<std::unique_ptr<ShapeData>> retired;  // freed once nothing points at them
    std::vector<std::unique_ptr<btCompoundShape>> retiredCompounds;

    std::array<std::uint32_t, 32> layerMasks;
    host::Vector3 gravity{0, -9.81f, 0};
    std::uint64_t nextSerial = 1;
    bool rescan = false;
    bool structureDirty = false;
    bool aabbsStale = false;
    bool inTick = false;
    float stepLength = 0.02f;

    host::Event<float> preStep;
    host::Event<float> postStep;

    // Contact dispatch buffers, reused every step.
    std::vector<ManifoldEntry> manifolds;
    std::vector<PairState> previousPairs, currentPairs;
    std::vector<host::ContactPoint> contactPool;
    std::vector<host::ContactPoint> flipped;
    std::vector<RayHitRecord> rayHits;
    std::vector<BatchCandidate> batchCandidates;
    std::vector<BatchTriangle> batchTriangles;
    std::uint64_t batchSerial = 0;
    btAlignedObjectArray<const btDbvtNode*> batchStack;

    // ---- Registration ----
    BodyRec* AddBody(host::RigidBody& rb);
    void RemoveBody(host::RigidBody& rb);
    void AddCollider(host::Collider& c);
    void RemoveCollider(host::Collider& c);
    JointRec* AddJoint(host::Joint& j);
    void RemoveJoint(host::Joint& j);

    // ---- Stepping (BulletSync.cpp) ----
    void Step(float dt);
    void FlushStructure();
    void Compact();
    void Rescan();
    BodyRec* FindOwner(const host::Node& node) const;
    void Place(ColliderRec& c);
    void Unplace(ColliderRec& c);
    void PollCollider(ColliderRec& c);
    void PollBody(BodyRec& b, float dt);
    void SyncPose(BodyRec& b);
    void ApplySettings(BodyRec& b, const BodySettings& s, float dt);
    void RebuildCompound(BodyRec& b);
    void AddToWorld(BodyRec& b);
    void RemoveFromWorld(BodyRec& b);
    void AddToWorld(ColliderRec& c);
    void RemoveFromWorld(ColliderRec& c);
    bool ChildPose(const ColliderRec& c, btTransform& local) const;
    void UpdateOwnObjectPose(ColliderRec& c, bool force);
    void WriteBack();
    void OnPreTick(float dt);
    void SweepAhead(BodyRec& b, float dt);

    // ---- Shapes (BulletShapes.cpp) ----
    ShapeParams ReadParams(const host::Collider& c, std::shared_ptr<host::Mesh>* mesh) const;
    std::unique_ptr<ShapeData> BuildShape(ColliderRec& c, const ShapeParams& p, bool asConvex);
    // A dented hull: its vertices as they are, with the volume of the shape it replaces.
    std::unique_ptr<ShapeData> BuildDentedHull(ColliderRec& c, const ShapeParams& p);
    bool RefitMesh(ColliderRec& c, const ShapeParams& p);

    // ---- Contacts (BulletContacts.cpp) ----
    void CollectAndDispatchContacts();
    void FillSide(PairSide& side, const ObjectInfo& info, const ColliderRec* collider) const;
    void Dispatch(int phase, PairState& pair);

    // ---- Joints (BulletJoints.cpp) ----
    void BuildJoint(JointRec& j);
    void DestroyConstraint(JointRec& j);
    void ApplyJointSettings(JointRec& j);
    void PollJoints();
    void ShiftJointFrames(BodyRec& b, const btVector3& delta);
    void DetachJointsOf(BodyRec& b);
    void CheckJointBreaks();

    // ---- Queries (BulletQueries.cpp) ----
    bool Raycast(const host::Vector3& origin, const host::Vector3& direction, float maxDistance,
                 int layerMask, host::RaycastHit& hit, const host::RigidBody* ignore);
    int RaycastAll(const host::Vector3& origin, const host::Vector3& direction, float maxDistance,
                   int layerMask, std::vector<host::RaycastHit>& hits, const host::RigidBody* ignore);
    int RaycastBatch(std::span<host::RaycastQuery> queries, int layerMask, const host::RigidBody* ignore);
    int RaycastBatchOneByOne(std::span<host::RaycastQuery> queries, int layerMask,
                             const host::RigidBody* ignore);
    bool SphereCast(const host::Vector3& origin, float radius, const host::Vector3& direction,
                    float maxDistance, int layerMask, host::RaycastHit& hit, const host::RigidBody* ignore);
    void PrepareQuery();
};

// Pairs that may touch: not parts of one body, layers that collide, bodies that detect collisions.
bool AllowPair(const Impl& impl, const ObjectInfo* a, const ObjectInfo* b);

}  // namespace engine::bullet
