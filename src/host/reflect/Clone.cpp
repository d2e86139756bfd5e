/*
 * Copies a node tree in two passes. CopyTree first creates the nodes and components and records
 * each source object with its copy in a map; Remapper then walks the fields of the new components
 * and redirects references through that map. The passes cannot be merged, since a field may refer
 * to an object that is copied later in the walk.
 */
#include "host/reflect/Clone.h"

#include <unordered_map>
#include <utility>
#include <vector>

#include "host/core/Host.h"
#include "host/reflect/ComponentRegistry.h"
#include "host/reflect/Reflect.h"

namespace host {

namespace {

using Mapping = std::unordered_map<const Object*, Object*>;

// Redirects a reference only when its target is in the map; null references and targets outside
// the copied tree are left alone. Nodes are paired with nodes and components with components, so
// the casts need no check.
class Remapper final : public FieldWalker {
public:
    explicit Remapper(const Mapping& map) : map_(map) {}
    void NodeRef(std::string_view, Ref<Node>& r) override {
        if (Object* to = Find(r.Get())) r = static_cast<Node*>(to);
    }
    void ComponentRef(std::string_view, const ComponentRefSlot& slot) override {
        if (Object* to = Find(slot.get(slot.ref))) slot.set(slot.ref, static_cast<Component*>(to));
    }

private:
    Object* Find(const Object* from) const {
        if (!from) return nullptr;
        auto it = map_.find(from);
        return it == map_.end() ? nullptr : it->second;
    }
    const Mapping& map_;
};

struct Copier {
    Host& host;
    const ComponentRegistry& registry;
    Mapping map;
    std::vector<std::pair<Component*, const ComponentRegistry::ComponentType*>> made;

    Node& CopyTree(const Node& from, Node* parent) {
        Node& to = host.CreateNode(from.Name(), parent);
        map.emplace(&from, &to);
        to.SetTag(from.Tag());
        to.SetLayer(from.Layer());
        to.SetActive(from.ActiveSelf());
        to.SetLocalPosition(from.LocalPosition());
        to.SetLocalRotation(from.LocalRotation());
        to.SetLocalScale(from.LocalScale());
        for (std::size_t i = 0; i < from.ComponentCount(); ++i) {
            const Component& c = from.GetComponentAt(i);
            // A skipped component gets no map entry, so copied references to it still point at the
            // original.
            if (c.IsPendingDestroy()) continue;
            const auto* type = registry.FindFor(c);
            if (!type) {
                host.GetLog().Error("Clone of {0}: component type {1} is not registered and is left out",
                                    from.Name(), registry.NameOf(std::type_index(typeid(c))));
                continue;
            }
            Component* copy = type->Create(to);
            type->CopyFields(*copy, c);
            // Set apart from CopyFields, because registration refuses a field called "enabled".
            copy->SetEnabled(c.Enabled());
            map.emplace(&c, copy);
            made.emplace_back(copy, type);
        }
        for (std::size_t i = 0; i < from.ChildCount(); ++i) {
            const Node& child = from.GetChild(i);
            if (!child.IsPendingDestroy()) CopyTree(child, &to);
        }
        return to;
    }
};

Node* CloneImpl(Node& source, Node* parent, const Vector3* position, const Quaternion* rotation,
                Mapping* out) {
    Host& host = source.GetHost();
    // Spans the whole function, so Awake is held back until poses and references are final.
    Host::AwakeBatch batch(host);
    Copier copier{host, host.Statics<ComponentRegistry>(), {}, {}};
    Node& copy = copier.CopyTree(source, parent);
    // A root's local pose is its world pose: a source at local x = 1 under an unrotated, unscaled
    // parent at x = 10 gives a copy at x = 11. The scale stays the source's local one.
    if (!parent) {
        copy.SetLocalPosition(source.Position());
        copy.SetLocalRotation(source.Rotation());
    }
    if (position) copy.SetPosition(*position);
    if (rotation) copy.SetRotation(*rotation);
    Remapper remap(copier.map);
    for (auto& [component, type] : copier.made)
        type->Visit(remap, *component);
    // Moved only after the visits, since the remapper reads this map by reference.
    if (out) *out = std::move(copier.map);
    return &copy;
}

}  // namespace

Node* Clone(Node& source, Node* parent) {
    return CloneImpl(source, parent, nullptr, nullptr, nullptr);
}

Node* Clone(Node& source, const Vector3& position, const Quaternion& rotation, Node* parent) {
    return CloneImpl(source, parent, &position, &rotation, nullptr);
}

// Finds the component's copy through the map. The result is null when the component was left out,
// as unregistered or pending destruction, although its node has still been cloned.
Component* detail::CloneOwner(Component& source, Node* parent, const Vector3* position,
                              const Quaternion* rotation) {
    Mapping map;
    CloneImpl(source.GetNode(), parent, position, rotation, &map);
    auto it = map.find(&source);
    return it == map.end() ? nullptr : static_cast<Component*>(it->second);
}

}  // namespace host
