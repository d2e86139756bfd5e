// One physics step: components -> Bullet, the step, Bullet -> nodes.

#include <algorithm>
#include <cmath>

#include "engine/physics/BulletInternals.h"
#include "host/core/Host.h"
#include "host/core/Node.h"

namespace engine::bullet {

namespace {

// Drag shrinks the velocity by 1/(1 + drag·dt) per step; Bullet damps by (1 - d)^dt.
float DragToDamping(float drag, float dt) {
    // Written as negated comparisons so that NaN also ends up here, as zero and negative values
    // do.
    if (!(drag > 0) || !(dt > 0)) return 0;
    // Solves (1 - d)^dt = 1/(1 + drag·dt) for the part kept per second. Drag 1 at dt 0.02 keeps
    // 1.02^-50, about 0.37, so the damping is about 0.63.
    const double keep = std::exp(-std::log1p(static_cast<double>(drag) * dt) / dt);
    return static_cast<float>(std::clamp(1.0 - keep, 0.0, 1.0));
}

// Our own write-back comes back through the node with rounding; anything larger is a move by
// game code.
bool Moved(const host::Vector3& a, const host::Vector3& b) {
    // Float rounding grows with the coordinates, so the tolerance does too: 0.00001 at the origin,
    // but about 0.001 at x = 1000.
    const float tolerance = 1e-5f + 1e-6f * (std::fabs(a.x) + std::fabs(a.y) + std::fabs(a.z));
    return std::fabs(a.x - b.x) > tolerance || std::fabs(a.y - b.y) > tolerance ||
           std::fabs(a.z - b.z) > tolerance;
}

bool Turned(const host::Quaternion& a, const host::Quaternion& b) {
    // q and -q are the same rotation, so b is flipped to a's side before the components are
    // compared.
    const float sign = host::Dot(a, b) < 0 ? -1.0f : 1.0f;
    return std::fabs(a.x - sign * b.x) > 1e-5f || std::fabs(a.y - sign * b.y) > 1e-5f ||
           std::fabs(a.z - sign * b.z) > 1e-5f || std::fabs(a.w - sign * b.w) > 1e-5f;
}

// Copies the component's values so later steps can tell what changed. Mass is kept as given and
// floored where it is used; the sleep thresholds are floored at zero here.
BodySettings ReadSettings(const host::RigidBody& rb) {
    BodySettings s;
    s.mass = rb.Mass;
    s.drag = rb.Drag;
    s.angularDrag = rb.AngularDrag;
    s.useGravity = rb.UseGravity;
    s.kinematic = rb.IsKinematic;
    s.detect = rb.DetectCollisions;
    s.ccd = rb.ContinuousCollision;
    s.constraints = rb.Constraints;
    s.sleepLinear = std::max(rb.SleepLinearThreshold, 0.0f);
    s.sleepAngular = std::max(rb.SleepAngularThreshold, 0.0f);
    return s;
}

// Counts the node itself, so a root has depth 1 and null has 0. A parent always gets a smaller
// number than its children.
int Depth(const host::Node* n) {
    int d = 0;
    for (; n; n = n->Parent())
        ++d;
    return d;
}

}  // namespace

// Runs one tick. Colliders are polled before bodies because a changed collider can alter the mass
// properties that body settings are applied with. Each round of polling may mark structure as
// changed, so a flush follows before the next stage relies on it. Nodes are written before the
// post-step event and the contact callbacks, so those see the poses after the step.
void Impl::Step(float dt) {
    // RebuildCompound takes no time step of its own but needs one to convert drag, so it is kept
    // here.
    stepLength = dt;
    FlushStructure();
    Compact();
    for (auto& c : colliders)
        if (!c->removed && c->placed) PollCollider(*c);
    if (rescan || structureDirty) FlushStructure();
    for (auto& b : bodies)
        if (!b->removed) PollBody(*b, dt);
    PollJoints();
    if (rescan || structureDirty) FlushStructure();

    // The fixed step equals the time passed in, so dt is simulated as one substep and not divided
    // further.
    world.stepSimulation(dt, 1, dt);
    // The step has moved bodies since their bounding boxes were computed; PrepareQuery refreshes
    // them when a query needs it.
    aabbsStale = true;

    WriteBack();
    postStep.SafeInvoke(dt);
    CollectAndDispatchContacts();
    CheckJointBreaks();
}

// ---- Structure ----

void Impl::FlushStructure() {
    // Goes first because it decides which body owns which collider, and it marks the compounds
    // that the loops below rebuild.
    if (rescan) Rescan();
    // Joints are detached before their body leaves the world, since a constraint refers to the
    // body.
    for (auto& b : bodies)
        if (b->removed && b->inWorld) {
            DetachJointsOf(*b);
            RemoveFromWorld(*b);
        }
    // Unplacing a child marks its owner's compound dirty, so this has to come before the rebuild
    // loop.
    for (auto& c : colliders)
        if (c->removed && c->placed) Unplace(*c);
    for (auto& j : joints)
        if (j->removed && j->constraint) DestroyConstraint(*j);
    // Rebuilding also applies settings and puts the body into the world, so new bodies enter the
    // world here too.
    for (auto& b : bodies)
        if (!b->removed && b->compoundDirty) RebuildCompound(*b);
    for (auto& c : colliders)
        if (!c->removed && c->placed && c->object && !c->inWorld) AddToWorld(*c);
    // Joints come last, when the bodies they connect have their final centre of mass.
    for (auto& j : joints)
        if (!j->removed && !j->broken && !j->constraint) BuildJoint(*j);
    // Until the compounds were rebuilt, bodies could still point at the old shapes. Freeing these
    // any earlier would leave Bullet with dangling pointers.
    retired.clear();
    retiredCompounds.clear();
    structureDirty = false;
}

// A removed record is erased only once its constraint, placement or world membership is gone. Step
// runs this right after FlushStructure, which takes care of those; erasing earlier would destroy
// objects Bullet still uses.
void Impl::Compact() {
    std::erase_if(joints, [](const auto& j) { return j->removed && !j->constraint; });
    std::erase_if(colliders, [](const auto& c) { return c->removed && !c->placed; });
    std::erase_if(bodies, [](const auto& b) { return b->removed && !b->inWorld; });
}

// Finds the nearest body, starting at the node itself, so a collider on a body's own node belongs
// to that body. Null means the collider is on its own.
BodyRec* Impl::FindOwner(const host::Node& node) const {
    if (bodyByNode.empty()) return nullptr;
    for (const host::Node* n = &node; n; n = n->Parent())
        if (auto it = bodyByNode.find(n); it != bodyByNode.end()) return it->second;
    return nullptr;
}

// Works out again which body each collider belongs to and moves those whose owner or trigger state
// changed. Colliders that still fit keep their shapes and contacts. It also rebuilds the order in
// which WriteBack visits the bodies.
void Impl::Rescan() {
    rescan = false;
    for (auto& c : colliders) {
        if (c->removed || !c->component) continue;
        BodyRec* owner = FindOwner(c->component->GetNode());
        const bool trigger = c->component->IsTrigger;
        if (c->placed && owner == c->owner && trigger == c->trigger) continue;
        // Must run before owner and trigger are overwritten, because it takes the collider off the
        // old owner's lists.
        Unplace(*c);
        c->owner = owner;
        c->trigger = trigger;
        Place(*c);
    }
    writeOrder.clear();
    for (auto& b : bodies)
        if (!b->removed) {
            b->depth = Depth(b->node);
            writeOrder.push_back(b.get());
        }
    // Parents come before their children. Equal depths are ordered by serial, so the result
    // doesn't depend on the sort's handling of ties.
    std::sort(writeOrder.begin(), writeOrder.end(), [](const BodyRec* x, const BodyRec* y) {
        return x->depth != y->depth ? x->depth < y->depth : x->info.serial < y->info.serial;
    });
}

// Gives the collider one of two forms. A solid collider under a body becomes a child of the body's
// compound and has no Bullet object of its own. Anything else gets its own collision object, which
// is static or, for a trigger under a body, kinematic. Nothing enters the world here;
// FlushStructure does that later.
void Impl::Place(ColliderRec& c) {
    host::Collider& comp = *c.component;
    const host::Node& node = comp.GetNode();
    const bool child = c.owner && !c.trigger;
    std::shared_ptr<host::Mesh> mesh;
    const ShapeParams p = ReadParams(comp, &mesh);
    // The old shape may still be in use by a compound, so it is retired instead of destroyed.
    retired.push_back(std::move(c.data));
    c.data = BuildShape(c, p, child);
    c.built = p;
    c.mesh = std::move(mesh);
    c.material = comp.Material;
    c.layer = node.Layer();
    c.placed = true;
    if (child) {
        // The shape is given up but the collider remains a child. RebuildCompound passes over
        // children without data.
        if (c.type == host::ColliderShape::Plane || c.type == host::ColliderShape::Terrain) {
            if (!c.owner->warnedPlane)
                host.GetLog().Warning(
                    "[{0}] planes and terrains are static geometry; this one under a rigid body "
                    "is ignored",
                    node.Name());
            c.owner->warnedPlane = true;
            retired.push_back(std::move(c.data));
        }
        c.owner->children.push_back(&c);
        c.owner->compoundDirty = true;
        // Remembers the starting pose, which PollCollider compares against to notice movement.
        ChildPose(c, c.local);
        return;
    }
    c.object = std::make_unique<btCollisionObject>();
    c.info.kind = c.trigger ? ObjectKind::Trigger : ObjectKind::Static;
    c.info.serial = nextSerial++;
    c.info.body = c.owner;
    c.info.collider = &c;
    c.info.layers = 1u << c.layer;
    c.object->setUserPointer(&c.info);
    // Makes Bullet call the contact-added callback for contacts with this object.
    int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    // A trigger owned by a body moves with it and so can't be static.
    flags |= c.owner ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    c.object->setCollisionFlags(flags);
    c.object->setFriction(c.material.Friction);
    c.object->setRestitution(c.material.Bounciness);
    // Without a shape the object stays outside the world: AddToWorld refuses it until a rebuild
    // succeeds.
    if (c.data) c.object->setCollisionShape(c.data->shape.get());
    if (c.owner) c.owner->triggers.push_back(&c);
    c.hasWorldPose = false;
    if (c.data) UpdateOwnObjectPose(c, true);
}

// Undoes Place in whichever form it took and does nothing if the collider isn't placed. c.data is
// left alone, because the owner's compound may use the shape until it is rebuilt.
void Impl::Unplace(ColliderRec& c) {
    if (!c.placed) return;
    if (c.object) {
        // The world holds a plain pointer to the object, so it has to be taken out before the
        // object is destroyed.
        RemoveFromWorld(c);
        c.object.reset();
        if (c.owner) std::erase(c.owner->triggers, &c);
    } else if (c.owner) {
        std::erase(c.owner->children, &c);
        c.owner->compoundDirty = true;
    }
    c.childIndex = -1;
    c.placed = false;
}

void Impl::AddToWorld(ColliderRec& c) {
    if (c.inWorld || !c.object || !c.data) return;
    // Triggers on bodies and triggers on static nodes have separate groups, as MaskOf chooses the
    // collision partners by group.
    const int group = c.trigger ? (c.owner ? kBodyTrigger : kStaticTrigger) : kStatic;
    world.addCollisionObject(c.object.get(), group, MaskOf(group));
    // Static geometry sleeps: pairs of it with sleeping bodies are skipped.
    c.object->setActivationState(c.owner ? ACTIVE_TAG : ISLAND_SLEEPING);
    c.inWorld = true;
}

void Impl::RemoveFromWorld(ColliderRec& c) {
    if (!c.inWorld) return;
    world.removeCollisionObject(c.object.get());
    c.inWorld = false;
}

// The group is fixed when the body is added, so b.applied must already hold the current settings.
// That is why a change of the kinematic flag takes the body out and adds it again.
void Impl::AddToWorld(BodyRec& b) {
    if (b.inWorld || b.removed) return;
    const int group = b.applied.kinematic ? kKinematic : kDynamic;
    world.addRigidBody(b.body.get(), group, MaskOf(group));
    b.inWorld = true;
}

void Impl::RemoveFromWorld(BodyRec& b) {
    if (!b.inWorld) return;
    world.removeRigidBody(b.body.get());
    b.inWorld = false;
}

// The collider node's frame in the body node's frame, composed from local transforms (so an
// unchanged hierarchy gives bit-identical results); false when the collider is no longer under
// the body, or another body has come between.
bool Impl::ChildPose(const ColliderRec& c, btTransform& local) const {
    const host::Node* bodyNode = c.owner->node;
    // With a single body registered no other can lie in between, so the lookup per node is saved.
    const bool checkBodies = bodyByNode.size() > 1;
    host::Vector3 p;
    host::Quaternion q;
    for (const host::Node* n = &c.component->GetNode(); n != bodyNode; n = n->Parent()) {
        // The walk went past the root without meeting the body: the collider has been moved
        // elsewhere. `local` is left unchanged.
        if (!n) return false;
        if (checkBodies && bodyByNode.count(n)) return false;
        // Carries the point one level up. A collider at x = 1 below a node at x = 3 with scale 2
        // ends up at 3 + 2·1 = 5.
        p = n->LocalPosition() + n->LocalRotation() * host::Scale(n->LocalScale(), p);
        q = n->LocalRotation() * q;
    }
    // Bullet's body transform has no scale, so the body node's own scale goes into the offset.
    p = host::Scale(bodyNode->LossyScale(), p);
    local = btTransform(ToBt(q), ToBt(p));
    return true;
}

// Works out centre of mass, inertia and compound from the current children, then swaps them in
// while the body is out of the world. Bullet puts a body's origin at its centre of mass, so a new
// centre means moving the body's transform, its linear velocity and its joint frames to match.
// Otherwise the node would jump.
void Impl::RebuildCompound(BodyRec& b) {
    b.compoundDirty = false;
    if (!b.component) return;
    const host::RigidBody& rb = *b.component;
    const BodySettings settings = ReadSettings(rb);
    const float mass = std::max(settings.mass, 1e-6f);

    // Children and where their shapes sit in the body's node frame.
    std::vector<ColliderRec*> members;
    // The list is refilled below, so that children with shapes can be moved to the front.
    members.swap(b.children);
    b.children.clear();
    struct Part {
        ColliderRec* c;
        btTransform at;
    };
    std::vector<Part> parts;
    b.childLayers = 0;
    for (ColliderRec* c : members) {
        b.children.push_back(c);  // every member stays a member
        c->childIndex = -1;
        if (!c->data || !c->component) continue;
        // The collider no longer belongs here. For this build it keeps its previous local pose;
        // the next flush finds its new owner.
        if (!ChildPose(*c, c->local)) rescan = true;
        parts.push_back({c, c->local * btTransform(btQuaternion::getIdentity(), c->data->offset)});
    }
    // Compound child indices follow `parts`; members without a shape sit at the end.
    std::stable_partition(b.children.begin(), b.children.end(),
                          [](const ColliderRec* c) { return c->data && c->component; });

    double volume = 0;
    btVector3 weighted(0, 0, 0);
    for (const Part& part : parts) {
        // Volume stands in for mass, as if all parts had the same density. Volumes 1 at x = 0 and
        // 3 at x = 4 put the centre at x = 3.
        volume += part.c->data->volume;
        weighted += part.at.getOrigin() * part.c->data->volume;
    }
    btVector3 com(0, 0, 0);
    if (rb.HasExplicitCenterOfMass())
        com = ToBt(rb.ExplicitCenterOfMass());
    else if (volume > 0)
        com = weighted / static_cast<btScalar>(volume);

    btVector3 inertia(0, 0, 0);
    if (rb.HasExplicitInertia()) {
        inertia = ToBt(rb.ExplicitInertia());
    } else if (volume > 0) {
        for (const Part& part : parts) {
            // Each part gets a share of the body's mass in proportion to its volume.
            const float m = mass * static_cast<float>(part.c->data->volume / volume);
            const btMatrix3x3& r = part.at.getBasis();
            const btVector3 own = part.c->data->unitInertia * m;
            const btVector3 d = part.at.getOrigin() - com;
            for (int k = 0; k < 3; ++k) {
                // Gives the diagonal of R·I·Rᵀ, the part's moments turned into the body's axes. A
                // quarter turn about z swaps the x and y moments. Off-diagonal terms are dropped,
                // since Bullet bodies take only a diagonal.
                const btVector3 row = r.getRow(k);
                inertia[k] +=
                    row.x() * row.x() * own.x() + row.y() * row.y() * own.y() + row.z() * row.z() * own.z();
                // Parallel axis theorem: 1 kg lying 2 m off along y adds 4 to the x and z moments
                // and nothing to y.
                inertia[k] += m * (d.length2() - d[k] * d[k]);
            }
        }
    } else {
        inertia = btVector3(1, 1, 1) * (mass / 6.0f);  // a unit cube's
    }
    // Bullet reads a moment of zero as infinite, and the body could then not turn about that axis.
    inertia.setMax(btVector3(1e-6f, 1e-6f, 1e-6f) * mass);

    auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(parts.size()));
    float minExtent = BT_LARGE_FLOAT;
    for (const Part& part : parts) {
        // PollCollider uses this index to update a single child without a rebuild.
        part.c->childIndex = compound->getNumChildShapes();
        // Parts were placed relative to the node; subtracting the centre of mass makes them
        // relative to Bullet's body origin.
        compound->addChildShape(btTransform(btQuaternion::getIdentity(), -com) * part.at,
                                part.c->data->shape.get());
        b.childLayers |= 1u << part.c->layer;
        btVector3 lo, hi;
        part.c->data->shape->getAabb(btTransform::getIdentity(), lo, hi);
        const btVector3 half = (hi - lo) * 0.5f;
        // Half the thickness of the thinnest part. ApplySettings derives the continuous collision
        // distances from it.
        minExtent = std::min(minExtent, half[half.minAxis()]);
    }
    b.ccdRadius = parts.empty() ? 0 : minExtent;
    b.info.layers = b.childLayers;
    // One shape sitting on the centre of mass needs no compound around it (cheaper contacts).
    const bool direct = parts.size() == 1 && compound->getChildTransform(0).getOrigin().isZero() &&
                        compound->getChildTransform(0).getBasis() == btMatrix3x3::getIdentity();

    // Keep the node where it is while the centre of mass moves under it.
    const btTransform old = b.body->getCenterOfMassTransform();
    const btQuaternion rotation = old.getRotation();
    // The body's position is its old centre of mass, so taking away the rotated old offset gives
    // the node's origin.
    const btVector3 nodeOrigin = old.getOrigin() - quatRotate(rotation, b.com);
    const btVector3 shift = com - b.com;
    const btVector3 angular = b.body->getAngularVelocity();
    // Another point of a spinning body moves at another speed. Spinning at 2 rad/s about z, a
    // centre shifted by 1 m along x gains 2 m/s along y.
    const btVector3 linear = b.body->getLinearVelocity() + angular.cross(quatRotate(rotation, shift));

    const bool wasIn = b.inWorld;
    RemoveFromWorld(b);
    // The body still points at the old compound until setCollisionShape below, so it has to
    // outlive this line.
    retiredCompounds.push_back(std::move(b.compound));
    b.compound = std::move(compound);
    b.direct = direct;
    b.body->setCollisionShape(parts.empty() ? b.empty.get()
                              : direct      ? parts.front().c->data->shape.get()
                                            : static_cast<btCollisionShape*>(b.compound.get()));
    b.com = com;
    b.inertia = inertia;
    // Reads b.inertia and b.ccdRadius, so both must be set before this call. It also fills
    // b.applied, from which AddToWorld picks the group.
    ApplySettings(b, settings, stepLength);
    b.body->setCenterOfMassTransform(btTransform(rotation, nodeOrigin + quatRotate(rotation, com)));
    if (b.Dynamic()) {
        b.body->setLinearVelocity(linear);
        b.body->setAngularVelocity(angular);
    }
    // Constraint frames are measured from the centre of mass, so they move against its shift to
    // keep the anchors where they were.
    if (!shift.isZero() && wasIn) ShiftJointFrames(b, shift);
    AddToWorld(b);
    b.body->activate(true);
}

// Pushes the settings to Bullet and records them as applied, which is what PollBody compares
// against. It can run on a body in the world, except that a kinematic change also needs the
// re-adding done by RebuildCompound.
void Impl::ApplySettings(BodyRec& b, const BodySettings& s, float dt) {
    btRigidBody& body = *b.body;
    int flags = body.getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (s.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body.setCollisionFlags(flags);
    if (s.kinematic) {
        body.setMassProps(0, btVector3(0, 0, 0));
        // A kinematic body is moved by its node and has to stay awake for Bullet to follow it.
        body.setActivationState(DISABLE_DEACTIVATION);
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
    } else {
        body.setMassProps(std::max(s.mass, 1e-6f), b.inertia);
        // Bullet ignores an ordinary state change away from DISABLE_DEACTIVATION, so a body that
        // was kinematic until now needs the forced call to be able to sleep again.
        if (body.getActivationState() == DISABLE_DEACTIVATION) body.forceActivationState(ACTIVE_TAG);
    }
    body.updateInertiaTensor();
    const bool gravityOn = s.useGravity && !s.kinematic;
    // Adding a body to the world overwrites its gravity unless this flag is set, so zero gravity
    // alone wouldn't last.
    body.setFlags(gravityOn ? body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY
                            : body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(gravityOn ? ToBt(gravity) : btVector3(0, 0, 0));
    body.setDamping(DragToDamping(s.drag, dt), DragToDamping(s.angularDrag, dt));
    // The damping values hold for this step length only; PollBody applies them again when dt
    // changes.
    b.dampingStep = dt;
    const int k = s.constraints;
    using C = host::RigidBodyConstraints;
    // A factor of 0 blocks motion along that world axis and 1 leaves it free.
    const btVector3 linearFactor(k & C::FreezePositionX ? 0 : 1, k & C::FreezePositionY ? 0 : 1,
                                 k & C::FreezePositionZ ? 0 : 1);
    const btVector3 angularFactor(k & C::FreezeRotationX ? 0 : 1, k & C::FreezeRotationY ? 0 : 1,
                                  k & C::FreezeRotationZ ? 0 : 1);
    body.setLinearFactor(linearFactor);
    body.setAngularFactor(angularFactor);
    // Bullet only scales what changes the motion; what is already there stops on frozen axes too.
    if (!s.kinematic) {
        body.setLinearVelocity(body.getLinearVelocity() * linearFactor);
        body.setAngularVelocity(body.getAngularVelocity() * angularFactor);
    }
    body.setSleepingThresholds(s.sleepLinear, s.sleepAngular);
    if (s.ccd && b.ccdRadius > 0) {
        // The sweep starts once a body moves further than its thinnest half extent in one step.
        // With 0.25 m and dt 0.02 that is above 12.5 m/s, and the swept sphere has a radius of 0.2
        // m.
        body.setCcdMotionThreshold(b.ccdRadius);
        body.setCcdSweptSphereRadius(b.ccdRadius * 0.8f);
    } else {
        // A threshold of zero switches the sweep off in Bullet.
        body.setCcdMotionThreshold(0);
        body.setCcdSweptSphereRadius(0);
    }
    b.applied = s;
    b.appliedOnce = true;
    if (!s.kinematic) body.activate();
}

// ---- Polling ----

void Impl::PollCollider(ColliderRec& c) {
    host::Collider& comp = *c.component;
    const host::Node& node = comp.GetNode();
    // Triggers and solid colliders take different forms in Place, so the switch is left to Rescan
    // and the other checks wait until then.
    if (comp.IsTrigger != c.trigger) {
        rescan = true;
        return;
    }
    const bool child = c.owner && !c.trigger;

    std::shared_ptr<host::Mesh> mesh;
    const ShapeParams p = ReadParams(comp, &mesh);
    if (!(p == c.built)) {
        ShapeParams same = p;
        // With the revision made equal, any remaining difference is in the mesh, scale or flags.
        // If there is none, only the contents of the same mesh have changed and a cheaper update
        // may do.
        same.revision = c.built.revision;
        const bool deformed = c.data && c.type == host::ColliderShape::Mesh && same == c.built;
        if (deformed && c.data->concave && RefitMesh(c, p)) {
            // An object outside the world has no broadphase entry to update.
            if (c.inWorld) world.updateSingleAabb(c.object.get());
        } else if (deformed && child && c.childIndex >= 0 && c.owner->compound) {
            // A dent: swap the hull in place, keeping the body's mass distribution.
            auto data = BuildDentedHull(c, p);
            if (data) {
                BodyRec& owner = *c.owner;
                btCompoundShape& compound = *owner.compound;
                // The child is exchanged directly because its index and transform stay the same.
                // updateChildTransform then recomputes the bounds for the new shape.
                compound.getChildList()[c.childIndex].m_childShape = data->shape.get();
                compound.updateChildTransform(c.childIndex, compound.getChildTransform(c.childIndex), true);
                // A direct body uses the child's shape itself, not the compound, so it has to be
                // pointed at the new one as well.
                if (owner.direct) {
                    owner.body->setCollisionShape(data->shape.get());
                    if (owner.inWorld)  // pairs made with the old shape go
                        broadphase.getOverlappingPairCache()->cleanProxyFromPairs(
                            owner.body->getBroadphaseHandle(), &dispatcher);
                }
                retired.push_back(std::move(c.data));
                c.data = std::move(data);
                owner.body->activate();
            }
        } else {
            // Topology, scale or type changed, or the update in place wasn't possible, so the
            // shape is built anew.
            retired.push_back(std::move(c.data));
            c.data = BuildShape(c, p, child);
            if (child) {
                c.owner->compoundDirty = true;
            } else if (c.object) {
                // FlushStructure adds the object again if it has a shape; otherwise it stays out.
                RemoveFromWorld(c);  // drops the pairs made with the old shape
                if (c.data) {
                    c.object->setCollisionShape(c.data->shape.get());
                    UpdateOwnObjectPose(c, true);
                }
            }
            structureDirty = true;
        }
        // Recorded even if the build gave no shape, so a bad mesh isn't tried again at each step
        // but only when its inputs change.
        c.built = p;
        c.mesh = std::move(mesh);
    }
    if (!(comp.Material == c.material)) {
        c.material = comp.Material;
        // Children of a body have no object of their own; for them only the record is updated.
        if (c.object) {
            c.object->setFriction(c.material.Friction);
            c.object->setRestitution(c.material.Bounciness);
        }
    }
    const int layer = node.Layer();
    if (layer != c.layer) {
        c.layer = layer;
        c.info.layers = 1u << layer;
        // Re-adding the body drops the pairs its children made under the old layer.
        if (child) c.owner->compoundDirty = true;
        structureDirty = true;
    }

    if (child) {
        btTransform local;
        if (!ChildPose(c, local)) {
            rescan = true;
            return;
        }
        // An exact comparison works because ChildPose gives identical bits for an unchanged
        // hierarchy.
        if (!(local == c.local)) {
            c.local = local;
            if (c.childIndex >= 0 && c.data) {
                // Same composition as in RebuildCompound, with the existing centre of mass. Moving
                // a child this way doesn't redistribute the body's mass.
                const btTransform at = btTransform(btQuaternion::getIdentity(), -c.owner->com) * local *
                                       btTransform(btQuaternion::getIdentity(), c.data->offset);
                if (c.owner->direct) {
                    c.owner->compoundDirty = true;  // off the centre now: needs the compound
                    structureDirty = true;
                } else {
                    c.owner->compound->updateChildTransform(c.childIndex, at, true);
                    aabbsStale = true;
                }
                c.owner->body->activate();
            }
        }
        return;
    }
    // Own objects: a body may have appeared above a static collider, or a trigger left its body.
    if (FindOwner(node) != c.owner) {
        rescan = true;
        return;
    }
    // The pose calculation needs the shape's offset, so a collider without data is left out.
    if (c.data) UpdateOwnObjectPose(c, false);
}

// Places a collider's own object at its node. An unchanged node returns early, so static geometry
// costs no broadphase update. `force` is for a new shape, whose offset may differ though the node
// hasn't moved. c.data and c.object must exist.
void Impl::UpdateOwnObjectPose(ColliderRec& c, bool force) {
    const host::Node& node = c.component->GetNode();
    const host::Vector3 position = node.Position();
    const host::Quaternion rotation = node.Rotation();
    if (!force && c.hasWorldPose && position == c.worldPosition && rotation == c.worldRotation) return;
    c.worldPosition = position;
    c.worldRotation = rotation;
    c.hasWorldPose = true;
    const btQuaternion r = ToBt(rotation);
    // The offset is in the node's frame, so it is rotated before being added to the position.
    const btTransform t(r, ToBt(position) + quatRotate(r, c.data->offset));
    c.object->setWorldTransform(t);
    // Bullet keeps a separate transform for interpolation, which should agree with the one just
    // set.
    c.object->setInterpolationWorldTransform(t);
    if (c.inWorld) world.updateSingleAabb(c.object.get());
}

void Impl::PollBody(BodyRec& b, float dt) {
    host::RigidBody& rb = *b.component;
    const BodySettings s = ReadSettings(rb);
    // A new body, or one switching between kinematic and dynamic, goes through RebuildCompound,
    // which applies all settings and adds it under the right group.
    if (!b.appliedOnce || s.kinematic != b.applied.kinematic) {
        b.compoundDirty = true;  // broadphase groups are set up when the body is added again
        structureDirty = true;
    } else if (!(s == b.applied) || dt != b.dampingStep) {
        // The moments were worked out for the old mass, for the same shape.
        if (s.mass != b.applied.mass && !rb.HasExplicitInertia() && b.applied.mass > 0)
            b.inertia *= std::max(s.mass, 1e-6f) / std::max(b.applied.mass, 1e-6f);
        // Covers a changed time step as well. Before it, the inertia is scaled along with the
        // mass: going from 2 to 6 kg multiplies it by 3.
        ApplySettings(b, s, dt);
    }
    SyncPose(b);
}

// Game code moved the node (or an ancestor) since the last write-back: the body jumps there; a
// pending kinematic move is handed to Bullet, which derives the velocity from it.
void Impl::SyncPose(BodyRec& b) {
    host::RigidBody& rb = *b.component;
    const host::Node& node = *b.node;
    const host::Vector3 position = node.Position();
    const host::Quaternion rotation = node.Rotation();
    // Without an earlier write-back there is nothing to compare with, so the body simply takes the
    // node's pose.
    if (!b.hasWritten || Moved(position, b.writtenPosition) || Turned(rotation, b.writtenRotation)) {
        b.Teleport(position, rotation);
        rb.RecordStepPose(position, rotation, true);
    }
    if (b.movePosition || b.moveRotation) {
        if (b.applied.kinematic) {  // Bullet derives the velocity from the move
            // If only position or only rotation was requested, the other part stays as the node
            // has it.
            b.body->setWorldTransform(b.NodeToBody(b.movePosition ? b.targetPosition : position,
                                                   b.moveRotation ? b.targetRotation : rotation));
            aabbsStale = true;
        }
        // A request counts for one step. On a body that isn't kinematic it is dropped without
        // effect.
        b.movePosition = b.moveRotation = false;
    }
}

// ---- After the step ----

void Impl::WriteBack() {
    // Nodes may have been given other parents since the last Rescan, so depths are read again.
    // Sorting happens only if the order no longer holds.
    bool sorted = true;
    for (std::size_t i = 0; i < writeOrder.size(); ++i) {
        BodyRec& b = *writeOrder[i];
        if (b.removed || !b.component) continue;
        b.depth = Depth(b.node);
        if (i > 0 && b.depth < writeOrder[i - 1]->depth) sorted = false;
    }
    if (!sorted)
        std::sort(writeOrder.begin(), writeOrder.end(), [](const BodyRec* x, const BodyRec* y) {
            return x->depth != y->depth ? x->depth < y->depth : x->info.serial < y->info.serial;
        });

    // Setting a parent node also moves the nodes below it. With parents first, a child body then
    // gets its own world pose and isn't dragged along afterwards.
    for (BodyRec* bp : writeOrder) {
        BodyRec& b = *bp;
        if (b.removed || !b.component || !b.inWorld) continue;
        // A sleeping body hasn't moved, so its node is left alone and the last written pose is
        // still valid.
        if (b.body->isActive()) {
            const btTransform& t = b.body->getWorldTransform();
            const btQuaternion r = t.getRotation();
            // Bullet gives the centre of mass; the node's origin lies at the rotated offset behind
            // it.
            const host::Vector3 position = FromBt(t.getOrigin() - quatRotate(r, b.com));
            const host::Quaternion rotation = FromBt(r);
            host::Node& node = *b.node;
            node.SetPositionAndRotation(position, rotation);
            // Read back instead of keeping the values just set, because the node's conversion to
            // local space rounds them. SyncPose compares against what the node really reports.
            b.writtenPosition = node.Position();
            b.writtenRotation = node.Rotation();
        }
        b.component->RecordStepPose(b.writtenPosition, b.writtenRotation, false);
        const bool awake = b.body->isActive();
        // Triggers follow once their body's node is in place, and they sleep and wake with the
        // body.
        for (ColliderRec* t : b.triggers) {
            if (!t->component || !t->data) continue;
            UpdateOwnObjectPose(*t, false);
            if (t->inWorld) t->object->setActivationState(awake ? ACTIVE_TAG : ISLAND_SLEEPING);
        }
    }
}

void Impl::PrepareQuery() {
    // Structure isn't changed while inTick is set; the pending flags stay up for a later flush.
    if (!inTick && (rescan || structureDirty)) FlushStructure();
    // Several queries in a row share one refresh, as the flag stays down until something moves
    // again.
    if (aabbsStale) {
        world.updateAabbs();
        aabbsStale = false;
    }
}

}  // namespace engine::bullet
