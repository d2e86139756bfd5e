/*
 * Lays one JSON template over another and returns a new value, leaving both inputs unchanged.
 * Nodes merge key by key, except that components pair up by type and children by name, and matched
 * children go through the same node merge again. Inherited values are first stamped with one
 * source offset; the child's values are then copied in with their own, so an error can point at
 * the text that supplied the value.
 */
#include "engine/scene/TemplateExtends.h"

#include <string>
#include <vector>

namespace engine {

namespace {

void Relocate(Json::Value& v, std::ptrdiff_t offset) {
    v.setOffsetStart(offset);
    v.setOffsetLimit(offset);
    if (v.isObject() || v.isArray())
        for (Json::Value& item : v)
            Relocate(item, offset);
}

// Recurses only where both sides hold an object; arrays, scalars and mismatched types are replaced
// whole. {a: {x: 1, y: 2}} under {a: {y: 3}} gives {a: {x: 1, y: 3}}.
void MergeFields(Json::Value& into, const Json::Value& over) {
    for (auto it = over.begin(); it != over.end(); ++it) {
        const std::string key = it.name();
        Json::Value* have = into.isMember(key) ? &into[key] : nullptr;
        if (have && have->isObject() && it->isObject())
            MergeFields(*have, *it);
        else
            into[key] = *it;
    }
}

std::string TypeOf(const Json::Value& c) {
    const Json::Value* t = c.isObject() ? c.find("type", "type" + 4) : nullptr;
    return t && t->isString() ? t->asString() : std::string();
}

std::string NameOf(const Json::Value& n) {
    const Json::Value* t = n.isObject() ? n.find("name", "name" + 4) : nullptr;
    return t && t->isString() ? t->asString() : std::string();
}

void MergeNode(Json::Value& into, const Json::Value& over);

void MergeComponents(Json::Value& into, const Json::Value& over) {
    if (!into.isArray() || !over.isArray()) {
        into = over;
        return;
    }
    // Runs parallel to the base array so that an entry is matched once. With one B in the base and
    // two in the child, the first merges and the second is added.
    std::vector<bool> taken(into.size(), false);
    for (const Json::Value& c : over) {
        const std::string type = TypeOf(c);
        Json::Value* match = nullptr;
        for (Json::ArrayIndex i = 0; i < into.size() && !type.empty(); ++i)
            if (!taken[i] && TypeOf(into[i]) == type) {
                taken[i] = true;
                match = &into[i];
                break;
            }
        if (match) {
            MergeFields(*match, c);
            // A matched component keeps the base's position, so the placing key has no further
            // use.
            match->removeMember("before");
            continue;
        }
        // A new component goes last, or before the first of the type its "before" names (a body
        // that must exist when the controller after it wakes).
        const Json::Value* before = c.find("before", "before" + 6);
        Json::Value added = c;
        added.removeMember("before");
        Json::ArrayIndex at = into.size();
        if (before && before->isString())
            for (Json::ArrayIndex i = 0; i < into.size(); ++i)
                if (TypeOf(into[i]) == before->asString()) {
                    at = i;
                    break;
                }
        Json::Value rebuilt(Json::arrayValue);
        for (Json::ArrayIndex i = 0; i < into.size(); ++i) {
            if (i == at) rebuilt.append(added);
            rebuilt.append(into[i]);
        }
        if (at == into.size()) rebuilt.append(added);
        into.swap(rebuilt);
        // Keeps the flags in step with the rebuilt array and closes the new entry to later
        // matches. Adding B before C to [A, C] gives at = 1 and [A, B, C], with the flag for B
        // set.
        taken.insert(taken.begin() + at, true);
    }
}

void MergeChildren(Json::Value& into, const Json::Value& over) {
    if (!into.isArray() || !over.isArray()) {
        into = over;
        return;
    }
    for (const Json::Value& n : over) {
        const std::string name = NameOf(n);
        Json::Value* match = nullptr;
        // No entry is marked as used here, so two child entries of the same name merge into the
        // same node. Unnamed entries are appended.
        for (Json::Value& b : into)
            if (!name.empty() && NameOf(b) == name) {
                match = &b;
                break;
            }
        if (match)
            MergeNode(*match, n);
        else
            into.append(n);
    }
}

void MergeNode(Json::Value& into, const Json::Value& over) {
    if (!into.isObject() || !over.isObject()) {
        into = over;
        return;
    }
    for (auto it = over.begin(); it != over.end(); ++it) {
        const std::string key = it.name();
        // This merge has already settled the link to the base, so the key must not come back into
        // the result.
        if (key == "extends") continue;
        Json::Value* have = into.isMember(key) ? &into[key] : nullptr;
        if (have && key == "components")
            MergeComponents(*have, *it);
        else if (have && key == "children")
            MergeChildren(*have, *it);
        else
            into[key] = *it;
    }
}

}  // namespace

Json::Value ExtendTemplate(const Json::Value& base, const Json::Value& child,
                           std::ptrdiff_t inheritedOffset) {
    Json::Value result = base;
    // Must come before the merge, or the child's own values would lose their offsets as well.
    Relocate(result, inheritedOffset);
    result.removeMember("extends");
    MergeNode(result, child);
    result.setOffsetStart(child.getOffsetStart());
    result.setOffsetLimit(child.getOffsetLimit());
    return result;
}

}  // namespace engine
