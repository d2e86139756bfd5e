/*
 * Turns parsed scene and template JSON into live nodes, reporting problems to the diagnostics and
 * carrying on with what can still be built. Building a node reads its plain fields, then its
 * components, then its children, and a node naming a template first builds that template's tree
 * and then applies its own keys on top. References are only collected during this walk, in a scope
 * holding the ids and roots of one file, and are resolved once that file's tree stands. One reader
 * is shared by all steps, so each step sets the reference sink and begins its own object before
 * visiting fields.
 */
#include "engine/scene/TreeBuilder.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "host/reflect/Reflect.h"

namespace engine {

using host::Component;
using host::Node;

namespace {

// The value must be an object (or null); the result is null when the key is absent and otherwise
// points into the document, so it lives only as long as that does.
const Json::Value* Member(const Json::Value& v, std::string_view key) {
    return v.find(key.data(), key.data() + key.size());
}

// Builds the string from both ends of the stored text, so an embedded NUL does not cut it short.
// Anything but a string gives an empty result.
std::string StringOf(const Json::Value& v) {
    const char* begin = nullptr;
    const char* end = nullptr;
    return v.getString(&begin, &end) ? std::string(begin, end) : std::string();
}

// The k-th component of the node that passes `match`, in component order.
template <class Match>
Component* NthComponent(const Node& node, std::int64_t k, Match match) {
    for (std::size_t i = 0; i < node.ComponentCount(); ++i) {
        Component& c = node.GetComponentAt(i);
        // The count drops only on a live match, because the tests before it short-circuit. With k
        // = 1 the first match compares 1 with 0 and leaves k at 0, and the second is returned.
        if (!c.IsPendingDestroy() && match(c) && k-- == 0) return &c;
    }
    return nullptr;
}

}  // namespace

void TreeBuilder::BuildScene(const SourceFile& file, const Json::Value& doc, std::vector<Node*>& roots,
                             SceneSettings& settings) {
    if (!doc.isObject()) {
        diag_.At(file, doc,
                 fmt::format("expected a scene object {{\"nodes\": [...]}}, got {}", JsonTypeName(doc)));
        return;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.name() != "nodes" && it.name() != "settings")
            diag_.At(file, KeyOffset(file, (*it).getOffsetStart()),
                     fmt::format("unknown key '{}'", it.name()));

    // One scope serves the whole scene, so a reference under one root can reach a node under
    // another, even one listed later.
    Scope scope;
    if (const Json::Value* nodes = Member(doc, "nodes")) {
        if (!nodes->isArray()) {
            diag_.At(file, *nodes, fmt::format("nodes: expected array, got {}", JsonTypeName(*nodes)));
        } else {
            for (const Json::Value& n : *nodes)
                if (Node* root = BuildNode(scope, file, n, nullptr)) scope.roots.push_back(root);
        }
    }
    // The roots are handed over before references and settings are checked, so the caller has them
    // to discard if either reports an error.
    roots.insert(roots.end(), scope.roots.begin(), scope.roots.end());
    Resolve(scope);

    if (const Json::Value* s = Member(doc, "settings")) {
        if (!s->isObject()) {
            diag_.At(file, *s, fmt::format("settings: expected object, got {}", JsonTypeName(*s)));
            return;
        }
        // Settings hold no references. The sink is cleared because the last component read may
        // have left it pointing at the list of a scope that no longer exists.
        reader_.SetReferenceSink(nullptr);
        reader_.Begin(file, *s, "settings", ".");
        host::Visit(reader_, "fixedDeltaTime", settings.fixedDeltaTime);
        host::Visit(reader_, "seed", settings.seed);
        const Json::Value* dt = reader_.Member("fixedDeltaTime");
        const Json::Value* seed = reader_.Member("seed");
        // From a tenth of a millisecond (10,000 steps a second) to a second a step.
        host::FieldRange stepRange;
        stepRange.finite = stepRange.hasMin = stepRange.hasMax = true;
        stepRange.min = 1e-4;
        stepRange.max = 1;
        // The range is tested on the JSON number as a double, not on the stored float: 1e-4 rounds
        // to slightly less as a float, and the allowed minimum would then be refused. The float is
        // used only when the value is not a JSON number but was read as something non-finite.
        if (dt && (dt->isNumeric() || !std::isfinite(settings.fixedDeltaTime)))
            if (double given =
                    dt->isNumeric() ? dt->asDouble() : static_cast<double>(settings.fixedDeltaTime);
                !host::RangeProblem(stepRange, given).empty()) {
                reader_.Fail(*dt, "fixedDeltaTime", host::RangeProblem(stepRange, given));
                // Back to the value that means not given, so a refused step never reaches the
                // caller.
                settings.fixedDeltaTime = -1;
            }
        // Negative seeds are refused because a negative value stands for no seed given.
        if (seed && seed->isInt64() && seed->asInt64() < 0)
            reader_.Fail(*seed, "seed", "must not be negative");
        reader_.End();
    }
}

// The template gets a scope of its own, so its ids cannot clash with those of the placing file,
// and two instances of it keep separate ids. The key stays on the stack while the tree is built,
// which is how a nested instance of the same template is noticed.
Node* TreeBuilder::BuildTemplate(const SourceFile& file, const Json::Value& doc, std::string_view key,
                                 Node* parent) {
    templateStack_.emplace_back(key);
    Scope inner;
    Node* root = BuildNode(inner, file, doc, parent);
    // The root is listed so that paths inside the template can start with its name; this has to
    // happen before resolving.
    if (root) inner.roots.push_back(root);
    Resolve(inner);
    templateStack_.pop_back();
    return root;
}

// Returns null after reporting when no node could be made. A wrong name type is milder: the node
// is still built, under the default name.
Node* TreeBuilder::BuildNode(Scope& scope, const SourceFile& file, const Json::Value& v, Node* parent) {
    if (!v.isObject()) {
        diag_.At(file, v, fmt::format("expected a node object, got {}", JsonTypeName(v)));
        return nullptr;
    }
    if (Member(v, "template")) return BuildInstance(scope, file, v, parent);
    std::string name = "Node";
    if (const Json::Value* n = Member(v, "name")) {
        if (n->isString())
            name = StringOf(*n);
        else
            diag_.At(file, *n, fmt::format("node: name: expected string, got {}", JsonTypeName(*n)));
    }
    Node& node = host_.CreateNode(std::move(name), parent);
    ReadNode(scope, file, v, node, false);
    return &node;
}

Node* TreeBuilder::BuildInstance(Scope& scope, const SourceFile& file, const Json::Value& v, Node* parent) {
    // Safe to dereference because BuildNode comes here only after finding the key.
    const Json::Value& t = *Member(v, "template");
    if (!t.isString()) {
        diag_.At(file, t, fmt::format("template: expected a template key, got {}", JsonTypeName(t)));
        return nullptr;
    }
    const std::string key = StringOf(t);
    if (assets_)
        if (std::string problem = assets_->KeyProblem(key); !problem.empty()) {
            diag_.At(file, t, "template: " + problem);
            return nullptr;
        }
    // If a places b and b places a, the stack holds a and b when a is asked for again, and the
    // error ends what would be endless recursion. The same template twice side by side is fine, as
    // the first has been popped by then.
    if (std::find(templateStack_.begin(), templateStack_.end(), key) != templateStack_.end()) {
        diag_.At(file, t, fmt::format("template '{}' contains itself", key));
        return nullptr;
    }
    const LoadedFile* loaded = nullptr;
    // The source adds nothing to the diagnostics for a missing template, so that is reported here
    // at the placing key. A broken one has already reported its own errors.
    switch (templates_.Template(key, diag_, loaded)) {
        case TemplateSource::Status::Missing:
            diag_.At(file, t, fmt::format("template '{}' not found", key));
            return nullptr;
        case TemplateSource::Status::Broken:
            return nullptr;
        case TemplateSource::Status::Ok:
            break;
    }
    // Built from the template's own file and document, so errors inside it point there. Its
    // references are resolved by the time this returns, before the instance's keys are applied.
    Node* root = BuildTemplate(loaded->file, loaded->doc, key, parent);
    if (!root) return nullptr;
    // The instance's own keys are the placing file's: its references resolve there.
    if (const Json::Value* n = Member(v, "name")) {
        if (n->isString())
            root->SetName(StringOf(*n));
        else
            diag_.At(file, *n, fmt::format("node: name: expected string, got {}", JsonTypeName(*n)));
    }
    ReadNode(scope, file, v, *root, true);
    return root;
}

void TreeBuilder::ReadNode(Scope& scope, const SourceFile& file, const Json::Value& v, Node& node,
                           bool instance) {
    const std::string label = fmt::format("node '{}'", node.Name());
    // Fields start from the node's current values, so a key left out of the JSON keeps what is
    // there: the defaults of a new node, or what the template set on an instance.
    std::string tag = node.Tag();
    int layer = node.Layer();
    bool active = node.ActiveSelf();
    host::Vector3 position = node.LocalPosition();
    host::Quaternion rotation = node.LocalRotation();
    host::Vector3 euler;
    host::Vector3 scale = node.LocalScale();

    reader_.SetReferenceSink(nullptr);
    // The listed keys are not visited as fields here; the code below and the callers deal with
    // them.
    reader_.Begin(file, v, label, ": ", {"name", "id", "components", "children", "template", "overrides"});
    host::Visit(reader_, "tag", tag);
    host::Visit(reader_, "layer", layer);
    host::Visit(reader_, "active", active);
    host::Visit(reader_, "position", position);
    host::Visit(reader_, "rotation", rotation);
    host::Visit(reader_, "scale", scale);
    if (const Json::Value* e = reader_.Member("euler")) {
        host::Visit(reader_, "euler", euler);
        // When both are given, the error is recorded and the rotation already read stays in use.
        if (reader_.Member("rotation"))
            reader_.Fail(*e, "euler", "give either rotation or euler, not both");
        else
            rotation = host::Quaternion::Euler(euler);
    }
    if (const Json::Value* l = reader_.Member("layer"); l && l->isInt64() && (layer < 0 || layer > 31)) {
        reader_.Fail(*l, "layer", fmt::format("{} is out of range (0..31)", layer));
        // Restores the old layer so that the setter below does not receive a number outside 0..31,
        // such as 32.
        layer = node.Layer();
    }
    if (const Json::Value* o = reader_.Member("overrides"); o && !instance)
        reader_.Fail(*o, "overrides", "only a template instance has overrides");
    reader_.End();

    node.SetTag(std::move(tag));
    node.SetLayer(layer);
    node.SetActive(active);
    node.SetLocalPosition(position);
    node.SetLocalRotation(rotation);
    node.SetLocalScale(scale);

    if (const Json::Value* id = Member(v, "id")) {
        if (!id->isString() || id->asString().empty()) {
            diag_.At(file, *id,
                     fmt::format("{}: id: expected a non-empty string, got {}", label, JsonTypeName(*id)));
        } else if (!scope.ids.emplace(StringOf(*id), &node).second) {
            // The first node keeps a repeated id, since emplace does not overwrite. For an
            // instance the id goes into the placing file's scope and names the instance's root.
            diag_.At(file, *id, fmt::format("{}: id '{}' is used twice in this file", label, StringOf(*id)));
        }
    }
    // On an instance these components and children are added to the template's own; nothing is
    // matched or replaced.
    if (const Json::Value* list = Member(v, "components")) AddComponents(scope, file, *list, node, label);
    if (const Json::Value* children = Member(v, "children")) {
        if (!children->isArray()) {
            diag_.At(file, *children,
                     fmt::format("{}: children: expected array, got {}", label, JsonTypeName(*children)));
        } else {
            // The result can be ignored: a child that was made is already attached to its parent,
            // and a failure has been reported.
            for (const Json::Value& child : *children)
                BuildNode(scope, file, child, &node);
        }
    }
    // Overrides come last, so they can also reach a component that this instance has just added.
    if (const Json::Value* o = Member(v, "overrides"); o && instance)
        ApplyOverrides(scope, file, *o, node, label);
}

void TreeBuilder::AddComponents(Scope& scope, const SourceFile& file, const Json::Value& list, Node& node,
                                const std::string& label) {
    if (!list.isArray()) {
        diag_.At(file, list,
                 fmt::format("{}: components: expected array, got {}", label, JsonTypeName(list)));
        return;
    }
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        const Json::Value& c = list[i];
        if (!c.isObject()) {
            diag_.At(file, c,
                     fmt::format("{}: components[{}]: expected object, got {}", label, i, JsonTypeName(c)));
            continue;
        }
        const Json::Value* t = Member(c, "type");
        if (!t || !t->isString()) {
            // Points at the faulty type value when there is one, and at the whole component when
            // the key is missing.
            diag_.At(file, t ? *t : c,
                     t ? fmt::format("{}: components[{}]: type: expected string, got {}", label, i,
                                     JsonTypeName(*t))
                       : fmt::format("{}: components[{}]: a component needs \"type\"", label, i));
            continue;
        }
        const std::string name = StringOf(*t);
        const auto* type = registry_.Find(name);
        if (!type) {
            diag_.At(file, *t, fmt::format("unknown component type '{}'", name));
            continue;
        }
        // Each entry creates a new component and reads it before the next is created, so
        // components come into being in list order.
        ReadComponent(scope, file, c, *type, *type->Create(node));
    }
}

void TreeBuilder::ApplyOverrides(Scope& scope, const SourceFile& file, const Json::Value& list, Node& root,
                                 const std::string& label) {
    if (!list.isArray()) {
        diag_.At(file, list, fmt::format("{}: overrides: expected array, got {}", label, JsonTypeName(list)));
        return;
    }
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        const Json::Value& o = list[i];
        const Json::Value* t = o.isObject() ? Member(o, "type") : nullptr;
        if (!t || !t->isString()) {
            diag_.At(
                file, t ? *t : o,
                fmt::format("{}: overrides[{}]: expected {{\"type\": \"Component\", fields...}}", label, i));
            continue;
        }
        const std::string name = StringOf(*t);
        const auto* type = registry_.Find(name);
        if (!type) {
            diag_.At(file, *t, fmt::format("unknown component type '{}'", name));
            continue;
        }
        // Takes the first live component whose exact type matches; a derived type does not count,
        // and a second component of the same type cannot be reached by an override.
        Component* target = NthComponent(
            root, 0, [&](const Component& c) { return std::type_index(typeid(c)) == type->type; });
        if (!target) {
            diag_.At(file, *t,
                     fmt::format("{}: overrides[{}]: the instance has no component {}", label, i, name));
            continue;
        }
        ReadComponent(scope, file, o, *type, *target);
    }
}

void TreeBuilder::ReadComponent(Scope& scope, const SourceFile& file, const Json::Value& v,
                                const host::ComponentRegistry::ComponentType& type, Component& component) {
    if (const Json::Value* e = Member(v, "enabled")) {
        if (e->isBool())
            component.SetEnabled(e->asBool());
        else
            diag_.At(file, *e,
                     fmt::format("{}.enabled: expected boolean, got {}", type.name, JsonTypeName(*e)));
    }
    // References met while visiting are queued in this scope, because the nodes they name may not
    // exist yet. The queue keeps pointers to the file and its JSON, so both must outlive Resolve.
    reader_.SetReferenceSink(&scope.refs);
    reader_.Begin(file, v, type.name, ".", {"type", "enabled"});
    type.Visit(reader_, component);
    reader_.End();
}

// Tries the whole path as an id first, so an id may itself contain a slash, then the part before
// the first slash as an id, then root names. For car/wheel/left the head is car and the rest is
// wheel/left.
Node* TreeBuilder::Find(const Scope& scope, std::string_view path) {
    if (auto it = scope.ids.find(path); it != scope.ids.end()) return it->second;
    const std::size_t slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    const std::string_view rest =
        slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (slash != std::string_view::npos)
        if (auto it = scope.ids.find(head); it != scope.ids.end())
            return rest.empty() ? nullptr : it->second->Find(rest);
    for (Node* root : scope.roots) {
        if (root->Name() != head) continue;
        if (slash == std::string_view::npos) return root;
        // Roots may share a name, so a miss under one moves on to the next.
        if (Node* found = rest.empty() ? nullptr : root->Find(rest)) return found;
    }
    return nullptr;
}

void TreeBuilder::Resolve(Scope& scope) {
    for (PendingRef& r : scope.refs) {
        const Json::Value& at = *r.at;
        // A reference is either a plain string or an object, and an object must have its node key
        // by the time it is queued.
        const std::string key = at.isString() ? StringOf(at) : StringOf(*Member(at, "node"));
        Node* target = Find(scope, key);
        if (!target) {
            diag_.At(*r.file, at, fmt::format("{}: reference '{}' resolves to nothing", r.label, key));
            continue;
        }
        if (r.node) {
            *r.node = target;
            continue;
        }
        const host::ComponentRefSlot& slot = *r.component;
        const Json::Value* named = at.isObject() ? Member(at, "component") : nullptr;
        const Json::Value* indexValue = at.isObject() ? Member(at, "index") : nullptr;
        // Counts from zero among the matching components: index 1 means the second match and shows
        // as #1 in messages.
        const std::int64_t index = indexValue ? indexValue->asInt64() : 0;
        const std::string suffix = index > 0 ? fmt::format(" #{}", index) : std::string();
        if (named) {
            const std::string name = StringOf(*named);
            const auto* type = registry_.Find(name);
            if (!type) {
                diag_.At(*r.file, *named, fmt::format("{}: unknown component type '{}'", r.label, name));
                continue;
            }
            // A named component is looked up by exact type alone; whether it fits the field is
            // decided by the setter, which gives a separate error when it refuses.
            Component* found = NthComponent(
                *target, index, [&](const Component& c) { return std::type_index(typeid(c)) == type->type; });
            if (!found)
                diag_.At(*r.file, at,
                         fmt::format("{}: '{}' has no component {}{}", r.label, key, name, suffix));
            else if (!slot.set(slot.ref, found))
                diag_.At(*r.file, at,
                         fmt::format("{}: expected a reference to {}, got {} on '{}'", r.label,
                                     registry_.NameOf(slot.type), name, key));
        } else {
            // With no name given, the index counts every live component the field would accept.
            Component* found =
                NthComponent(*target, index, [&](const Component& c) { return slot.accepts(c); });
            if (found)
                slot.set(slot.ref, found);
            else
                diag_.At(*r.file, at,
                         fmt::format("{}: '{}' has no component {}{}", r.label, key,
                                     registry_.NameOf(slot.type), suffix));
        }
    }
    scope.refs.clear();
}

}  // namespace engine
