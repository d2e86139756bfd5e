/*
 * Reduces the state of a whole host, or of one node and its descendants, to a single number. It
 * runs in two passes over the same trees: Number gives each node and component a place, then
 * HashNode feeds names, poses, components and children to the StateHasher, with HashVisitor
 * handling the listed fields. The first pass must be complete before the second starts, because a
 * field may refer to an object that comes later in the walk.
 */
#include "host/reflect/StateHash.h"

#include <unordered_map>
#include <vector>

#include "host/core/Host.h"
#include "host/core/Node.h"
#include "host/reflect/ComponentRegistry.h"
#include "host/reflect/Reflect.h"

namespace host {

namespace {

// A reference hashes as its target's place in hashing order: the same world built twice gives the
// same hash whatever the instance ids.
using Places = std::unordered_map<const Object*, std::uint64_t>;

// Depth first, a node before its components and those before its children: a root with two
// components and one child gets 1 for itself, 2 and 3 for the components and 4 for the child.
// Places start at 1 because Place uses 0 for no target.
void Number(const Node& node, Places& places) {
    places.emplace(&node, places.size() + 1);
    for (std::size_t i = 0; i < node.ComponentCount(); ++i)
        places.emplace(&node.GetComponentAt(i), places.size() + 1);
    for (std::size_t i = 0; i < node.ChildCount(); ++i)
        Number(node.GetChild(i), places);
}

// Field names are ignored, so only the values and the order of Fields() count. Visit writes
// numbers, enums and vectors back after each call and resizes lists to `count`, so these methods
// must leave their arguments unchanged for hashing to stay read-only.
class HashVisitor final : public FieldVisitor {
public:
    HashVisitor(StateHasher& h, const Places& places) : h_(h), places_(places) {}

    void Bool(std::string_view, bool& v) override { h_.Add(v); }
    void Int(std::string_view, std::int64_t& v, std::int64_t, std::int64_t) override { h_.Add(v); }
    void Float(std::string_view, float& v) override { h_.Add(v); }
    void Double(std::string_view, double& v) override { h_.Add(v); }
    void String(std::string_view, std::string& v) override { h_.Add(std::string_view(v)); }
    void Enum(std::string_view, std::int64_t& v, const EnumInfo&) override { h_.Add(v); }
    void Floats(std::string_view, float* v, int n) override {
        for (int i = 0; i < n; ++i)
            h_.Add(v[i]);
    }
    void Rotation(std::string_view, Quaternion& q) override {
        h_.Add(q.x);
        h_.Add(q.y);
        h_.Add(q.z);
        h_.Add(q.w);
    }
    void ColorValue(std::string_view, Color& c) override {
        h_.Add(c.r);
        h_.Add(c.g);
        h_.Add(c.b);
        h_.Add(c.a);
    }
    void CurveValue(std::string_view, Curve& c) override {
        // The key count comes first, so the keys of one curve cannot run into the values of the
        // next field.
        h_.Add(static_cast<std::uint64_t>(c.Keys().size()));
        for (const Keyframe& k : c.Keys()) {
            h_.Add(k.time);
            h_.Add(k.value);
            h_.Add(k.inTangent);
            h_.Add(k.outTangent);
        }
    }
    void NodeRef(std::string_view, Ref<Node>& r) override { Place(r.Get()); }
    void ComponentRef(std::string_view, const ComponentRefSlot& slot) override { Place(slot.get(slot.ref)); }
    void Asset(std::string_view, AssetKey& a) override { h_.Add(std::string_view(a.Key())); }
    bool BeginRecord(std::string_view) override {
        // The opening and closing markers keep a record's fields apart from those around it.
        h_.Add(std::uint64_t{0x7b});
        return true;
    }
    void EndRecord() override { h_.Add(std::uint64_t{0x7d}); }
    bool BeginList(std::string_view, std::size_t& count, bool) override {
        // The size keeps neighbouring lists distinct: {1} and {2, 3} feed 1, 1, 2, 2, 3, while {1,
        // 2} and {3} feed 2, 1, 2, 1, 3.
        h_.Add(static_cast<std::uint64_t>(count));
        return true;
    }
    void EndList() override {}

private:
    // Null and a target that was not numbered both give 0. The pointer is compared as an Object,
    // the same base Number stored, so nodes and components share one table.
    void Place(const Object* target) {
        auto it = target ? places_.find(target) : places_.end();
        h_.Add(it == places_.end() ? std::uint64_t{0} : it->second);
    }
    StateHasher& h_;
    const Places& places_;
};

// The pose is the local one, so moving a parent changes the parent's own values but not those fed
// for its children.
void HashNode(StateHasher& h, const Node& node, const ComponentRegistry& registry, const Places& places) {
    h.Add(std::string_view(node.Name()));
    h.Add(std::string_view(node.Tag()));
    h.Add(node.Layer());
    h.Add(node.ActiveSelf());
    const Vector3& p = node.LocalPosition();
    const Quaternion& q = node.LocalRotation();
    const Vector3& s = node.LocalScale();
    for (float f : {p.x, p.y, p.z, q.x, q.y, q.z, q.w, s.x, s.y, s.z})
        h.Add(f);
    h.Add(static_cast<std::uint64_t>(node.ComponentCount()));
    HashVisitor visitor(h, places);
    for (std::size_t i = 0; i < node.ComponentCount(); ++i) {
        Component& c = node.GetComponentAt(i);
        h.Add(c.Enabled());
        if (const auto* type = registry.FindFor(c)) {
            h.Add(std::string_view(type->name));
            // The listed fields go in before the type's own HashState, both after the type name,
            // so equal values in components of different types still feed different data.
            type->Visit(visitor, c);
            type->HashState(h, c);
        } else {
            h.Add(typeid(c).name());
        }
    }
    // The child count fixes the shape of the tree: a node with children B and C feeds 2 here, but
    // with C moved under B it feeds 1 and B feeds 1 instead of 0.
    h.Add(static_cast<std::uint64_t>(node.ChildCount()));
    for (std::size_t i = 0; i < node.ChildCount(); ++i)
        HashNode(h, node.GetChild(i), registry, places);
}

}  // namespace

std::uint64_t StateHash(const Host& constHost) {
    // Hashing only reads; the accessors are not const.
    Host& host = const_cast<Host&>(constHost);
    const ComponentRegistry& registry = host.Statics<ComponentRegistry>();
    Places places;
    const Scene* scenes[] = {&host.ActiveScene(), &host.PersistentScene()};
    // Both scenes are numbered into one table before either is hashed, so references across scenes
    // get a place too. The persistent scene continues the count where the active one ended.
    for (const Scene* scene : scenes)
        for (std::size_t i = 0; i < scene->RootCount(); ++i)
            Number(scene->GetRoot(i), places);
    StateHasher h;
    for (const Scene* scene : scenes) {
        h.Add(static_cast<std::uint64_t>(scene->RootCount()));
        for (std::size_t i = 0; i < scene->RootCount(); ++i)
            HashNode(h, scene->GetRoot(i), registry, places);
    }
    return h.Value();
}

// Numbering starts at this root, so equal subtrees get equal places wherever they hang. A
// reference that leaves the subtree counts as 0, the same as an empty one, so retargeting it from
// one outside object to another does not change what is fed for it.
std::uint64_t StateHash(const Node& root) {
    Host& host = root.GetHost();
    const ComponentRegistry& registry = host.Statics<ComponentRegistry>();
    Places places;
    Number(root, places);
    StateHasher h;
    HashNode(h, root, registry, places);
    return h.Value();
}

}  // namespace host
