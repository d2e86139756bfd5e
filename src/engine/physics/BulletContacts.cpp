// Contacts and trigger overlaps: gathered from the dispatcher's manifolds after the step, one
// record per pair of objects, reported in the order of the pairs' serials.

#include <algorithm>

#include "engine/physics/BulletInternals.h"
#include "host/core/Component.h"
#include "host/core/Node.h"

namespace engine::bullet {

namespace {

// Contact points this close count as touching, so resting contacts do not flicker.
constexpr float kContactSlop = 0.005f;

// Which event a pair gives: Enter when it touches now but not in the previous step, Exit for the
// reverse, Stay when it touches in both.
enum Phase { kEnter, kStay, kExit };

// A trigger needs real overlap, while a solid pair also counts across a gap of up to 5 mm or when
// the solver pushed at the point. At a distance of 0.004 a solid pair touches and a trigger does
// not; at 0.008 a solid pair touches only if its impulse is above zero.
bool Touching(const btManifoldPoint& pt, bool trigger) {
    if (trigger) return pt.getDistance() <= 0;
    return pt.getDistance() <= kContactSlop || pt.getAppliedImpulse() > 0;
}

// Finds the collider behind a contact point. Objects other than bodies have just one, so the index
// is ignored. For a body the index is a position in its children; an index out of range, or a
// child whose own childIndex is negative, falls back to the first child, and the result is null
// when that one is absent or negative too. Callers must accept null.
ColliderRec* ColliderOf(const ObjectInfo& info, int childIndex) {
    if (info.kind != ObjectKind::Body) return info.collider;
    const auto& children = info.body->children;
    if (childIndex >= 0 && static_cast<std::size_t>(childIndex) < children.size() &&
        children[childIndex]->childIndex >= 0)
        return children[static_cast<std::size_t>(childIndex)];
    return children.empty() || children.front()->childIndex < 0 ? nullptr : children.front();
}

// Uses the motion saved in OnPreTick, because by now the solver has already changed the body's
// velocity. Spin adds w x r: with w = (0,0,2) and p 3 m along x from the centre of mass, it adds
// (0,6,0). Anything that is not a body counts as still.
btVector3 VelocityAt(const ObjectInfo& info, const btVector3& p) {
    if (info.kind != ObjectKind::Body) return btVector3(0, 0, 0);
    const BodyRec& b = *info.body;
    return b.preLinear + b.preAngular.cross(p - b.preCom);
}

bool Awake(const ObjectInfo& info) {
    return info.kind == ObjectKind::Body && info.body->inWorld && info.body->body->isActive();
}

host::Collider* ComponentOf(const ColliderRec* c) {
    return c ? c->component : nullptr;
}

}  // namespace

// Events go to the rigid body's node when there is one, otherwise to the collider's own node, so a
// collider on a child node reports to its body. Both are null when the components are gone, and
// Dispatch checks for that.
void Impl::FillSide(PairSide& side, const ObjectInfo& info, const ColliderRec* collider) const {
    host::Collider* c = ComponentOf(collider);
    side.collider = c;
    side.colliderNode = c ? &c->GetNode() : nullptr;
    host::RigidBody* rb = info.body ? info.body->component : nullptr;
    side.body = rb;
    side.receiver = rb ? &rb->GetNode() : (c ? &c->GetNode() : nullptr);
    side.layer = c ? c->GetNode().Layer() : 0;
}

// Must run once after each step: it filters and sorts the touching manifolds, folds them into one
// PairState per pair of serials, then compares that list with the previous step's to choose the
// events.
void Impl::CollectAndDispatchContacts() {
    manifolds.clear();
    const int count = dispatcher.getNumManifolds();
    for (int i = 0; i < count; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        if (points == 0) continue;
        const ObjectInfo* a = InfoOf(m->getBody0());
        const ObjectInfo* b = InfoOf(m->getBody1());
        if (!a || !b) continue;
        const bool trigger = a->kind == ObjectKind::Trigger || b->kind == ObjectKind::Trigger;
        bool touching = false;
        for (int p = 0; p < points && !touching; ++p)
            touching = Touching(m->getContactPoint(p), trigger);
        if (!touching) continue;
        // The smaller serial goes first, so a pair has the same key whichever object Bullet made
        // body 0.
        manifolds.push_back({std::min(a->serial, b->serial), std::max(a->serial, b->serial), i, m});
    }
    // Sorting brings the manifolds of one pair together and gives the order the merge below relies
    // on. The manifold index breaks ties, since std::sort does not keep equal entries in order.
    std::sort(manifolds.begin(), manifolds.end(), [](const ManifoldEntry& x, const ManifoldEntry& y) {
        if (x.a != y.a) return x.a < y.a;
        if (x.b != y.b) return x.b < y.b;
        return x.order < y.order;
    });

    currentPairs.clear();
    contactPool.clear();
    for (std::size_t first = 0; first < manifolds.size();) {
        std::size_t last = first;
        while (last < manifolds.size() && manifolds[last].a == manifolds[first].a &&
               manifolds[last].b == manifolds[first].b)
            ++last;
        PairState pair;
        pair.a = manifolds[first].a;
        pair.b = manifolds[first].b;
        const btPersistentManifold* m0 = manifolds[first].manifold;
        // Side 0 is the object with the smaller serial, which may be Bullet's body 1. Each further
        // manifold of the pair can be the other way round, hence the separate flip test in the
        // loop.
        const bool swapped = InfoOf(m0->getBody0())->serial != pair.a;
        const ObjectInfo& info0 = *InfoOf(swapped ? m0->getBody1() : m0->getBody0());
        const ObjectInfo& info1 = *InfoOf(swapped ? m0->getBody0() : m0->getBody1());
        pair.trigger = info0.kind == ObjectKind::Trigger || info1.kind == ObjectKind::Trigger;
        pair.quiet = !Awake(info0) && !Awake(info1);
        // Kept as an index, not a pointer, because the pool may reallocate as later pairs add
        // points.
        pair.firstContact = static_cast<std::uint32_t>(contactPool.size());

        float deepest = BT_LARGE_FLOAT;
        const ColliderRec* rep0 = nullptr;
        const ColliderRec* rep1 = nullptr;
        btVector3 impulse(0, 0, 0), centre(0, 0, 0);
        int used = 0;
        for (std::size_t k = first; k < last; ++k) {
            const btPersistentManifold* m = manifolds[k].manifold;
            const bool flip = InfoOf(m->getBody0())->serial != pair.a;
            for (int p = 0; p < m->getNumContacts(); ++p) {
                const btManifoldPoint& pt = m->getContactPoint(p);
                if (!Touching(pt, pair.trigger)) continue;
                const ColliderRec* c0 = ColliderOf(info0, flip ? pt.m_index1 : pt.m_index0);
                const ColliderRec* c1 = ColliderOf(info1, flip ? pt.m_index0 : pt.m_index1);
                // The deepest point, the one with the smallest distance, names the colliders that
                // stand for the whole pair: -0.03 wins over -0.01.
                if (pt.getDistance() < deepest) {
                    deepest = pt.getDistance();
                    rep0 = c0;
                    rep1 = c1;
                }
                if (pair.trigger) continue;
                // Bullet's normal points from body 1 to body 0: from the other side towards side 0.
                const btVector3 normal = flip ? -pt.m_normalWorldOnB : pt.m_normalWorldOnB;
                const btVector3 at = (pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f;
                host::ContactPoint cp;
                cp.point = FromBt(at);
                cp.normal = FromBt(normal);
                cp.separation = pt.getDistance();
                cp.impulse = pt.getAppliedImpulse();
                cp.thisCollider = ComponentOf(c0);
                cp.otherCollider = ComponentOf(c1);
                contactPool.push_back(cp);
                impulse += normal * pt.getAppliedImpulse();
                centre += at;
                ++used;
            }
        }
        pair.contactCount = static_cast<std::uint32_t>(contactPool.size()) - pair.firstContact;
        pair.impulse = FromBt(impulse);
        // Trigger pairs leave used at 0, so this also guards the division. The velocity is side
        // 1's as seen from side 0: side 0 falling at (0,-5,0) onto a static object gives (0,5,0).
        if (used > 0) {
            centre /= static_cast<btScalar>(used);
            pair.relativeVelocity = FromBt(VelocityAt(info1, centre) - VelocityAt(info0, centre));
        }
        FillSide(pair.side[0], info0, rep0);
        FillSide(pair.side[1], info1, rep1);
        currentPairs.push_back(pair);
        first = last;
    }

    // Merge with the previous step's pairs, both sorted by serials.
    std::size_t i = 0, j = 0;
    // With previous pairs (1,2), (1,4) and current pairs (1,2), (2,3), this gives Stay for (1,2),
    // Exit for (1,4) and Enter for (2,3).
    while (i < previousPairs.size() || j < currentPairs.size()) {
        const bool havePrev = i < previousPairs.size(), haveCurr = j < currentPairs.size();
        const bool prevFirst =
            havePrev && (!haveCurr || previousPairs[i].a < currentPairs[j].a ||
                         (previousPairs[i].a == currentPairs[j].a && previousPairs[i].b < currentPairs[j].b));
        const bool currFirst =
            haveCurr && (!havePrev || currentPairs[j].a < previousPairs[i].a ||
                         (currentPairs[j].a == previousPairs[i].a && currentPairs[j].b < previousPairs[i].b));
        if (prevFirst) {
            Dispatch(kExit, previousPairs[i++]);
        } else if (currFirst) {
            Dispatch(kEnter, currentPairs[j++]);
        } else {
            // A pair that changed between solid and trigger ends as the old kind and begins as the
            // new one, so each Exit matches its Enter. Triggers have no Stay, and solid pairs get
            // none while neither side has an awake body.
            if (previousPairs[i].trigger != currentPairs[j].trigger) {
                Dispatch(kExit, previousPairs[i]);
                Dispatch(kEnter, currentPairs[j]);
            } else if (!currentPairs[j].trigger && !currentPairs[j].quiet) {
                Dispatch(kStay, currentPairs[j]);
            }
            ++i;
            ++j;
        }
    }
    previousPairs.swap(currentPairs);
}

void Impl::Dispatch(int phase, PairState& pair) {
    for (int s = 0; s < 2; ++s) {
        const PairSide& self = pair.side[s];
        const PairSide& other = pair.side[1 - s];
        if (pair.trigger) {
            host::Collider* otherCollider = other.collider.Get();
            if (!otherCollider) continue;
            host::Node* nodes[2] = {self.colliderNode.Get(), self.receiver.Get()};
            // The collider's node and the body's node are both told, but only once when they are
            // the same.
            if (nodes[1] == nodes[0]) nodes[1] = nullptr;
            for (host::Node* node : nodes) {
                if (!node) continue;
                for (std::size_t k = 0; k < node->ComponentCount(); ++k) {
                    host::Component& c = node->GetComponentAt(k);
                    if (!c.IsActiveAndEnabled()) continue;
                    if (phase == kEnter)
                        c.OnTriggerEnter(*otherCollider);
                    else
                        c.OnTriggerExit(*otherCollider);
                }
            }
            continue;
        }
        host::Node* receiver = self.receiver.Get();
        if (!receiver) continue;
        host::Collision collision;
        // An Exit carries no contacts, impulse or velocity: the pair comes from the previous step,
        // and its firstContact refers to a pool that has since been refilled.
        if (phase != kExit) {
            const host::ContactPoint* contacts = contactPool.data() + pair.firstContact;
            if (s == 0) {
                collision.contacts = {contacts, pair.contactCount};
            } else {
                // Side 1 needs the normals reversed and the colliders exchanged, done on a copy so
                // that the pool keeps side 0's view.
                flipped.assign(contacts, contacts + pair.contactCount);
                for (host::ContactPoint& cp : flipped) {
                    cp.normal = -cp.normal;
                    std::swap(cp.thisCollider, cp.otherCollider);
                }
                collision.contacts = {flipped.data(), flipped.size()};
            }
            collision.impulse = s == 0 ? pair.impulse : -pair.impulse;
            collision.relativeVelocity = s == 0 ? pair.relativeVelocity : -pair.relativeVelocity;
        }
        collision.collider = other.collider;
        collision.rigidBody = other.body;
        collision.node = other.colliderNode;
        collision.layer = other.layer;
        // The count is read again on each pass, so the index stays in range if a callback removes
        // components.
        for (std::size_t k = 0; k < receiver->ComponentCount(); ++k) {
            host::Component& c = receiver->GetComponentAt(k);
            if (!c.IsActiveAndEnabled()) continue;
            if (phase == kEnter)
                c.OnCollisionEnter(collision);
            else if (phase == kStay)
                c.OnCollisionStay(collision);
            else
                c.OnCollisionExit(collision);
        }
    }
}

}  // namespace engine::bullet
