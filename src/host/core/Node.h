#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "host/core/Component.h"
#include "host/core/Object.h"
#include "host/core/Ref.h"
#include "host/math/Matrix4x4.h"
#include "host/math/Quaternion.h"
#include "host/math/Vector3.h"

namespace host {

class Scene;

// A scene object and its transform in one. Owns its components and children; the world pose is
// derived from the local one on demand and cached until the node or an ancestor moves.
class Node final : public Object {
public:
    Node(Host& host, std::string name);
    ~Node() override;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int Layer() const { return layer_; }
    void SetLayer(int layer);  // 0..31

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    Scene* GetScene() const { return scene_; }
    Node* Parent() const { return parent_; }
    // Moves the node under `parent` (nullptr: a root of its scene). With worldPositionStays the
    // world pose is kept, otherwise the local one.
    void SetParent(Node* parent, bool worldPositionStays = true);
    Node* Root();
    std::size_t ChildCount() const { return children_.size(); }
    Node& GetChild(std::size_t index) const { return *children_[index]; }
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    // Child by name, or a path "a/b/c" below this node.
    Node* Find(std::string_view path) const;
    // True when this node is `other` or below it.
    bool IsChildOf(const Node& other) const;

    // Transform, local.
    const Vector3& LocalPosition() const { return localPosition_; }
    void SetLocalPosition(const Vector3& p);
    const Quaternion& LocalRotation() const { return localRotation_; }
    void SetLocalRotation(const Quaternion& q);
    const Vector3& LocalScale() const { return localScale_; }
    void SetLocalScale(const Vector3& s);
    Vector3 LocalEulerAngles() const { return localRotation_.EulerAngles(); }
    void SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(Quaternion::Euler(e)); }

    // Transform, world.
    Vector3 Position() const;
    void SetPosition(const Vector3& p);
    Quaternion Rotation() const;
    void SetRotation(const Quaternion& q);
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);
    Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
    void SetEulerAngles(const Vector3& e) { SetRotation(Quaternion::Euler(e)); }
    Vector3 LossyScale() const;
    const Matrix4x4& LocalToWorldMatrix() const;
    Matrix4x4 WorldToLocalMatrix() const;

    Vector3 Forward() const { return Rotation() * Vector3::Forward(); }
    Vector3 Right() const { return Rotation() * Vector3::Right(); }
    Vector3 Up() const { return Rotation() * Vector3::Up(); }
    void SetForward(const Vector3& f) { SetRotation(Quaternion::LookRotation(f, Vector3::Up())); }

    Vector3 TransformPoint(const Vector3& p) const;
    Vector3 InverseTransformPoint(const Vector3& p) const;
    Vector3 TransformDirection(const Vector3& d) const { return Rotation() * d; }
    Vector3 InverseTransformDirection(const Vector3& d) const;
    Vector3 TransformVector(const Vector3& v) const;
    Vector3 InverseTransformVector(const Vector3& v) const;
    void Translate(const Vector3& delta, bool worldSpace = false);
    void Rotate(const Vector3& eulerDegrees, bool worldSpace = false);
    void RotateAround(const Vector3& point, const Vector3& axis, float degrees);
    void LookAt(const Vector3& target, const Vector3& up = Vector3::Up());

    // Components. Construction arguments after the node are forwarded to T's constructor.
    template <class T, class... A>
    T* AddComponent(A&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto owned = std::make_unique<T>(*this, std::forward<A>(args)...);
        T* raw = owned.get();
        static_cast<Component*>(raw)->hooks_ = HooksOf<T>();
        Attach(std::move(owned));
        return raw;
    }
    std::size_t ComponentCount() const { return components_.size(); }
    // Changes whenever a component is added to or removed from this node, so a cache of what the
    // node carries knows when to look again.
    std::uint32_t ComponentsRevision() const { return componentsRevision_; }
    // Changes whenever the world pose may have changed (the node, an ancestor or the parent link
    // moved). Equal revisions on a pose read in between mean the same world pose.
    std::uint32_t PoseRevision() const { return poseRevision_; }
    Component& GetComponentAt(std::size_t i) const { return *components_[i]; }

    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = Usable<T>(*c)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = Usable<T>(*c)) out.push_back(t);
        return out;
    }
    // This node first, then each ancestor up to the root; the nearest match wins.
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const {
        for (const Node* n = this; n; n = n->parent_)
            if (includeInactive || n->activeInHierarchy_)
                if (auto* t = n->GetComponent<T>()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInParent(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const Node* n = this; n; n = n->parent_)
            if (includeInactive || n->activeInHierarchy_)
                for (T* t : n->GetComponents<T>())
                    out.push_back(t);
        return out;
    }
    // This node and its descendants in hierarchy order (depth first, parent before children).
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (const auto& child : children_)
            if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren(out, includeInactive);
        return out;
    }

private:
    friend class Host;
    friend class Component;
    friend class Scene;

    template <class T>
    static T* Usable(Component& c) {
        if (c.IsPendingDestroy()) return nullptr;
        if constexpr (std::is_same_v<T, Component>)
            return &c;
        else
            return dynamic_cast<T*>(&c);
    }
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (const auto& c : components_)
            if (auto* t = Usable<T>(*c)) out.push_back(t);
        for (const auto& child : children_)
            child->CollectInChildren(out, includeInactive);
    }

    void Attach(std::unique_ptr<Component> component);
    void MarkDirty();
    void UpdateWorld() const;
    void RefreshActive(bool parentActive);
    void SetSceneRecursive(Scene* scene);

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    Scene* scene_ = nullptr;
    Node* parent_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
    std::vector<std::unique_ptr<Component>> components_;

    Vector3 localPosition_{};
    Quaternion localRotation_{};
    Vector3 localScale_{1, 1, 1};

    std::uint32_t componentsRevision_ = 0;
    std::uint32_t poseRevision_ = 0;
    mutable bool worldDirty_ = true;
    mutable Vector3 worldPosition_{};
    mutable Quaternion worldRotation_{};
    mutable Matrix4x4 localToWorld_{};
};

}  // namespace host
