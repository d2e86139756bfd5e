/*
 * Keeps a tree of nodes, each with a transform and components. The stored truth is the local pose:
 * local setters write it and call MarkDirty, which flags the subtree, and world getters go through
 * UpdateWorld, which recomputes stale ancestors first. World setters convert into the parent's
 * space and finish in the local setters. Activity spreads downwards through RefreshActive, which
 * also wakes or disables components. SetParent touches both: it moves ownership, may rewrite the
 * local pose, then marks it dirty and refreshes activity.
 */
#include "host/core/Node.h"

#include <algorithm>
#include <cassert>

#include "host/core/Host.h"

namespace host {

Node::Node(Host& host, std::string name) : Object(host), name_(std::move(name)) {}

// Components go before children so that a child's destructor never sees a half-dead parent's
// components through a lookup.
Node::~Node() {
    components_.clear();
    children_.clear();
}

// Out-of-range layers are clamped, not rejected: 40 is stored as 31.
void Node::SetLayer(int layer) {
    layer_ = std::clamp(layer, 0, 31);
}

// Under an inactive parent only activeSelf_ changes, and no component hook runs until the parent
// becomes active.
void Node::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void Node::RefreshActive(bool parentActive) {
    const bool now = parentActive && activeSelf_;
    // Descendants depend on this node only through this value, so an unchanged value ends the walk
    // here.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    Host& host = GetHost();
    ++host.startEpoch_;
    // Components first, then children: a parent wakes before its children and sleeps before them.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component& c = *components_[i];
        if (c.IsPendingDestroy()) continue;
        if (now) {
            host.Wake(c);
        } else if (c.enabledCalled_) {
            // Cleared before the hook, so a nested refresh started by OnDisable cannot disable the
            // component twice.
            c.enabledCalled_ = false;
            c.OnDisable();
            host.StopRoutinesOf(&c);
        }
    }
    for (std::size_t i = 0; i < children_.size(); ++i)
        children_[i]->RefreshActive(now);
}

Node* Node::Root() {
    Node* n = this;
    while (n->parent_)
        n = n->parent_;
    return n;
}

int Node::SiblingIndex() const {
    // A root's siblings are the scene's roots, so a node without a parent must have its scene set.
    const auto& list = parent_ ? parent_->children_ : scene_->roots_;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return static_cast<int>(i);
    return -1;
}

void Node::SetSiblingIndex(int index) {
    auto& list = parent_ ? parent_->children_ : scene_->roots_;
    const int from = SiblingIndex();
    if (from < 0) return;
    auto owned = std::move(list[static_cast<std::size_t>(from)]);
    list.erase(list.begin() + from);
    // Clamped after the erase, so index is the final position: moving B to 2 in A, B, C, D gives
    // A, C, B, D, and 10 puts it last.
    const auto to = static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(list.size())));
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(to), std::move(owned));
}

// Each path part is matched against direct children only, and the first child with that name wins,
// with no return to a later namesake if the rest of the path fails. An empty path gives nullptr,
// not this node.
Node* Node::Find(std::string_view path) const {
    const Node* n = this;
    while (!path.empty() && n) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Node* next = nullptr;
        for (const auto& c : n->children_)
            if (c->name_ == part) {
                next = c.get();
                break;
            }
        n = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Node*>(n == this ? nullptr : n);
}

bool Node::IsChildOf(const Node& other) const {
    for (const Node* n = this; n; n = n->parent_)
        if (n == &other) return true;
    return false;
}

void Node::SetParent(Node* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    // IsChildOf counts the node itself, so this also refuses making a node its own parent.
    if (parent && parent->IsChildOf(*this)) {
        GetHost().GetLog().Error("Cannot parent {0} under its own descendant {1}", name_, parent->name_);
        return;
    }
    // Read while the old parent link still stands. Reading also clears worldDirty_, without which
    // the MarkDirty call below would return early.
    const Vector3 worldPos = Position();
    const Quaternion worldRot = Rotation();
    const Vector3 worldScale = LossyScale();

    std::unique_ptr<Node> self = GetHost().DetachNode(*this);
    if (parent) {
        parent_ = parent;
        parent->children_.push_back(std::move(self));
        // Every node stores its own scene pointer, so the whole subtree has to be updated.
        if (parent->scene_ != scene_) SetSceneRecursive(parent->scene_);
    } else {
        parent_ = nullptr;
        scene_->roots_.push_back(std::move(self));
    }
    if (worldPositionStays) {
        if (parent) {
            localPosition_ = parent->InverseTransformPoint(worldPos);
            localRotation_ = Inverse(parent->Rotation()) * worldRot;
            const Vector3 ps = parent->LossyScale();
            // World scale 6 under a parent scale of 2 becomes local 3; an axis where the parent's
            // scale is 0 gets 0 instead of a division by zero.
            localScale_ = {ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                           ps.z != 0 ? worldScale.z / ps.z : 0};
        } else {
            localPosition_ = worldPos;
            localRotation_ = worldRot;
            localScale_ = worldScale;
        }
    }
    MarkDirty();
    RefreshActive(parent ? parent->activeInHierarchy_ : true);
}

void Node::SetSceneRecursive(Scene* scene) {
    scene_ = scene;
    for (auto& c : children_)
        c->SetSceneRecursive(scene);
}

void Node::Attach(std::unique_ptr<Component> component) {
    // Taken before the move, which leaves the pointer null. Register runs once the node owns the
    // component, so lookups on the node already find it.
    Component& c = *component;
    components_.push_back(std::move(component));
    ++componentsRevision_;
    GetHost().Register(c);
}

// ---- Transform ----

void Node::MarkDirty() {
    // This holds because UpdateWorld cleans the parent before the child, so a clean node never
    // sits below a dirty one. Several moves without a read in between raise poseRevision_ once.
    if (worldDirty_) return;  // a dirty node's descendants are dirty already
    worldDirty_ = true;
    ++poseRevision_;
    for (auto& c : children_)
        c->MarkDirty();
}

void Node::UpdateWorld() const {
    if (!worldDirty_) return;
    const Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    if (parent_) {
        parent_->UpdateWorld();
        localToWorld_ = parent_->localToWorld_ * local;
        // With an unrotated parent at x = 10 and scale 2, local x = 1 gives world x = 12. Rotation
        // is chained separately, so it need not be extracted from a scaled matrix.
        worldPosition_ = parent_->localToWorld_.MultiplyPoint3x4(localPosition_);
        worldRotation_ = parent_->worldRotation_ * localRotation_;
    } else {
        localToWorld_ = local;
        worldPosition_ = localPosition_;
        worldRotation_ = localRotation_;
    }
    worldDirty_ = false;
}

void Node::SetLocalPosition(const Vector3& p) {
    localPosition_ = p;
    MarkDirty();
}

void Node::SetLocalRotation(const Quaternion& q) {
    // Normalized so that repeated products, as from Rotate, do not let the quaternion's length
    // drift.
    localRotation_ = Normalize(q);
    MarkDirty();
}

void Node::SetLocalScale(const Vector3& s) {
    localScale_ = s;
    MarkDirty();
}

Vector3 Node::Position() const {
    UpdateWorld();
    return worldPosition_;
}

Quaternion Node::Rotation() const {
    UpdateWorld();
    return worldRotation_;
}

// The reference points at the node's cache, so its contents change when the pose is next
// recomputed.
const Matrix4x4& Node::LocalToWorldMatrix() const {
    UpdateWorld();
    return localToWorld_;
}

Matrix4x4 Node::WorldToLocalMatrix() const {
    return LocalToWorldMatrix().Inverse();
}

void Node::SetPosition(const Vector3& p) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

void Node::SetRotation(const Quaternion& q) {
    SetLocalRotation(parent_ ? Inverse(parent_->Rotation()) * q : q);
}

void Node::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    SetPosition(p);
    SetRotation(q);
}

// Multiplies the local scales up the chain axis by axis and ignores rotation: 2 under 3 gives 6.
Vector3 Node::LossyScale() const {
    Vector3 s = localScale_;
    for (const Node* n = parent_; n; n = n->parent_)
        s = Scale(s, n->localScale_);
    return s;
}

Vector3 Node::TransformPoint(const Vector3& p) const {
    return LocalToWorldMatrix().MultiplyPoint3x4(p);
}

Vector3 Node::InverseTransformPoint(const Vector3& p) const {
    // Undo the pose step by step so a zero scale axis does not poison the other two.
    Vector3 local = Inverse(Rotation()) * (p - Position());
    const Vector3 s = LossyScale();
    return {s.x != 0 ? local.x / s.x : 0, s.y != 0 ? local.y / s.y : 0, s.z != 0 ? local.z / s.z : 0};
}

Vector3 Node::InverseTransformDirection(const Vector3& d) const {
    return Inverse(Rotation()) * d;
}

Vector3 Node::TransformVector(const Vector3& v) const {
    return LocalToWorldMatrix().MultiplyVector(v);
}

// Like InverseTransformPoint but without subtracting the position, since a vector has no origin.
Vector3 Node::InverseTransformVector(const Vector3& v) const {
    Vector3 local = Inverse(Rotation()) * v;
    const Vector3 s = LossyScale();
    return {s.x != 0 ? local.x / s.x : 0, s.y != 0 ? local.y / s.y : 0, s.z != 0 ? local.z / s.z : 0};
}

// A local delta is rotated but not scaled, so its length is in world units even under a scaled
// parent.
void Node::Translate(const Vector3& delta, bool worldSpace) {
    SetPosition(Position() + (worldSpace ? delta : TransformDirection(delta)));
}

void Node::Rotate(const Vector3& eulerDegrees, bool worldSpace) {
    const Quaternion r = Quaternion::Euler(eulerDegrees);
    // The side of the product picks the axes: on the left the turn is about world axes, on the
    // right about the node's own.
    if (worldSpace)
        SetRotation(r * Rotation());
    else
        SetLocalRotation(localRotation_ * r);
}

void Node::RotateAround(const Vector3& point, const Vector3& axis, float degrees) {
    const Quaternion r = Quaternion::AngleAxis(degrees, axis);
    SetPosition(point + r * (Position() - point));
    SetRotation(r * Rotation());
}

void Node::LookAt(const Vector3& target, const Vector3& up) {
    const Vector3 f = target - Position();
    // A target at the node's own position gives no direction, so the rotation is left as it is.
    if (f.SqrMagnitude() > 0) SetRotation(Quaternion::LookRotation(f, up));
}

}  // namespace host
