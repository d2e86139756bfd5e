/*
 * Turns live nodes and assets into JSON text. Nodes take two passes: Saver::Add walks the trees,
 * recording the nodes in order and the targets of their references, then Write builds the JSON
 * recursively. The first Write fixes the id table that references are looked up in, so the roots
 * must be added before it runs. Assets need no ids and go through a single JsonWriter.
 */
#include "engine/scene/SceneSave.h"

#include <bit>
#include <unordered_map>
#include <unordered_set>

#include "engine/scene/JsonText.h"
#include "engine/scene/JsonWriter.h"
#include "host/core/Node.h"

namespace engine {

using host::Node;

namespace {

// Gathers the nodes that visited fields refer to. A component reference counts as one to the
// component's node, since that is where JsonWriter takes the id from. Null references are passed
// over.
class TargetCollector final : public host::FieldWalker {
public:
    explicit TargetCollector(std::unordered_set<const Node*>& targets) : targets_(targets) {}
    void NodeRef(std::string_view, host::Ref<Node>& r) override {
        if (const Node* n = r.Get()) targets_.insert(n);
    }
    void ComponentRef(std::string_view, const host::ComponentRefSlot& slot) override {
        if (const host::Component* c = slot.get(slot.ref)) targets_.insert(&c->GetNode());
    }

private:
    std::unordered_set<const Node*>& targets_;
};

// Compares bit patterns, so -0.0 differs from 0.0 and is written rather than dropped as a default.
// With == a position of (-0, 0, 0) would lose its sign.
bool Same(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

class Saver {
public:
    explicit Saver(host::Host& host) : host_(host), registry_(host.Statics<host::ComponentRegistry>()) {}

    // Every node to be saved must be added before any is written.
    void Add(const Node& root) {
        std::vector<const Node*> order;
        std::unordered_set<const Node*> targets;
        Walk(root, order, targets);
        order_.insert(order_.end(), order.begin(), order.end());
        pendingTargets_.insert(targets.begin(), targets.end());
    }

    // Leaves out what equals the default: tag "Untagged", layer 0, active, zero position, identity
    // rotation, unit scale, and empty component or child lists. A vector is written whole as soon
    // as one part differs, so a scale of (1, 2, 1) gives [1, 2, 1].
    JsonText Write(const Node& node) {
        AssignIds();
        JsonText o = JsonText::Object();
        o.Set("name", JsonText::String(node.Name()));
        if (auto it = ids_.find(&node); it != ids_.end()) o.Set("id", JsonText::String(it->second));
        if (node.Tag() != "Untagged") o.Set("tag", JsonText::String(node.Tag()));
        if (node.Layer() != 0) o.Set("layer", JsonText::Int(node.Layer()));
        if (!node.ActiveSelf()) o.Set("active", JsonText::Bool(false));
        const host::Vector3& p = node.LocalPosition();
        const host::Quaternion& q = node.LocalRotation();
        const host::Vector3& s = node.LocalScale();
        if (!Same(p.x, 0) || !Same(p.y, 0) || !Same(p.z, 0)) {
            const float f[3] = {p.x, p.y, p.z};
            o.Set("position", JsonWriter::FloatArray(f, 3));
        }
        if (!Same(q.x, 0) || !Same(q.y, 0) || !Same(q.z, 0) || !Same(q.w, 1)) {
            const float f[4] = {q.x, q.y, q.z, q.w};
            o.Set("rotation", JsonWriter::FloatArray(f, 4));
        }
        if (!Same(s.x, 1) || !Same(s.y, 1) || !Same(s.z, 1)) {
            const float f[3] = {s.x, s.y, s.z};
            o.Set("scale", JsonWriter::FloatArray(f, 3));
        }
        JsonText components = JsonText::Array();
        for (std::size_t i = 0; i < node.ComponentCount(); ++i) {
            host::Component& c = node.GetComponentAt(i);
            if (c.IsPendingDestroy()) continue;
            const auto* type = registry_.FindFor(c);
            if (!type) {
                host_.GetLog().Warning("Saving {0}: component type {1} is not registered and is left out",
                                       node.Name(), registry_.NameOf(std::type_index(typeid(c))));
                continue;
            }
            // The reference points into components and holds until the next Add there; the writer
            // that uses it is gone by then.
            JsonText& co = components.Add(JsonText::Object());
            co.Set("type", JsonText::String(type->name));
            if (!c.Enabled()) co.Set("enabled", JsonText::Bool(false));
            // An empty string makes the writer store null, which is how a reference to a node
            // outside the saved trees ends up.
            JsonWriter writer(co, [this](const Node& n) {
                auto it = ids_.find(&n);
                return it == ids_.end() ? std::string() : it->second;
            });
            type->Visit(writer, c);
        }
        if (!components.Empty()) o.Set("components", std::move(components));
        JsonText children = JsonText::Array();
        for (std::size_t i = 0; i < node.ChildCount(); ++i)
            if (!node.GetChild(i).IsPendingDestroy()) children.Add(Write(node.GetChild(i)));
        if (!children.Empty()) o.Set("children", std::move(children));
        return o;
    }

private:
    void Walk(const Node& node, std::vector<const Node*>& order, std::unordered_set<const Node*>& targets) {
        // Stops for the whole subtree, so nothing at or below a node pending destruction gets an
        // id, and references to such nodes are saved as null.
        if (node.IsPendingDestroy()) return;
        order.push_back(&node);
        TargetCollector collect(targets);
        for (std::size_t i = 0; i < node.ComponentCount(); ++i) {
            host::Component& c = node.GetComponentAt(i);
            if (const auto* type = registry_.FindFor(c)) type->Visit(collect, c);
        }
        for (std::size_t i = 0; i < node.ChildCount(); ++i)
            Walk(node.GetChild(i), order, targets);
    }

    // Ids go to referenced nodes inside what is saved, in hierarchy order: the name, made unique.
    void AssignIds() {
        // The ids are fixed once. Write calls itself for children, and a node added after the
        // first call would get no id.
        if (assigned_) return;
        assigned_ = true;
        std::unordered_set<std::string> taken;
        std::unordered_set<const Node*> saved(order_.begin(), order_.end());
        for (const Node* n : order_) {
            if (!pendingTargets_.count(n) || !saved.count(n)) continue;
            const std::string base = n->Name().empty() ? "node" : n->Name();
            // Three referenced nodes named Wheel get Wheel, Wheel#2 and Wheel#3 in walk order.
            // Unreferenced namesakes use up no number. A later referenced node really named
            // Wheel#2 finds that id taken and becomes Wheel#2#2.
            std::string id = base;
            for (int k = 2; !taken.insert(id).second; ++k)
                id = base + "#" + std::to_string(k);
            ids_.emplace(n, std::move(id));
        }
    }

    host::Host& host_;
    const host::ComponentRegistry& registry_;
    std::vector<const Node*> order_;
    // Can hold nodes outside the saved trees; those get no id, because AssignIds goes through
    // order_.
    std::unordered_set<const Node*> pendingTargets_;
    std::unordered_map<const Node*, std::string> ids_;
    bool assigned_ = false;
};

}  // namespace

// Adds the roots before writing the first one, so that a node under an early root can refer by id
// to a node under a later one.
std::string SaveScene(host::Host& host, const host::Scene& scene) {
    Saver saver(host);
    for (std::size_t i = 0; i < scene.RootCount(); ++i)
        saver.Add(scene.GetRoot(i));
    JsonText doc = JsonText::Object();
    // This reference points into doc, so no further member may be set on doc while it is in use.
    JsonText& nodes = doc.Set("nodes", JsonText::Array());
    for (std::size_t i = 0; i < scene.RootCount(); ++i)
        if (!scene.GetRoot(i).IsPendingDestroy()) nodes.Add(saver.Write(scene.GetRoot(i)));
    return doc.Print();
}

std::string SaveTemplate(const Node& root) {
    Saver saver(root.GetHost());
    saver.Add(root);
    return saver.Write(root).Print();
}

std::string SaveAsset(const host::ComponentRegistry::AssetType& type, const void* asset) {
    JsonText doc = JsonText::Object();
    doc.Set("type", JsonText::String(type.name));
    // No nodes are saved along with an asset, so the empty id turns its node and component
    // references into null.
    JsonWriter writer(doc, [](const Node&) { return std::string(); });
    type.Visit(writer, const_cast<void*>(asset));  // the writer only reads
    return doc.Print();
}

}  // namespace engine
