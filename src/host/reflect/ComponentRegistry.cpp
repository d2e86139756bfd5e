/*
 * Keeps the registered component and asset types in deques, with maps from name and from C++ type
 * that point into them. Registration checks the field names, then either returns the existing
 * entry for a known name or appends a new one. Lookups return null for unknown keys, and NameOf
 * falls back to the demangled C++ name.
 */
#include "host/reflect/ComponentRegistry.h"

#include <cxxabi.h>

#include <cstdlib>

#include "host/core/Assert.h"
#include "host/core/Host.h"

namespace host {

Component* ComponentRegistry::ComponentType::Create(Node& node) const {
    // The batch holds Awake back until the component carries its name.
    Host::AwakeBatch batch(node.GetHost());
    // The stamp is a view of this entry's name, so the entry must outlive the component.
    Component* c = create(node);
    Stamp(*c, name);
    return c;
}

// Compares each field with the reserved keys and with the fields before it, so every pair is
// tested once and the message can name the offending field.
void ComponentRegistry::CheckFieldNames(const std::string& owner,
                                        const std::vector<std::string_view>& fieldNames,
                                        std::initializer_list<std::string_view> reserved) {
    for (std::size_t i = 0; i < fieldNames.size(); ++i) {
        for (std::string_view key : reserved)
            ZORVAN_ASSERT(fieldNames[i] != key, owner + ": a field cannot be called '" + std::string(key) +
                                                    "' (data files use that key themselves)");
        for (std::size_t j = 0; j < i; ++j)
            ZORVAN_ASSERT(fieldNames[i] != fieldNames[j],
                          owner + ": field '" + std::string(fieldNames[i]) + "' is listed twice");
    }
}

const ComponentRegistry::ComponentType& ComponentRegistry::Add(
    ComponentType type, const std::vector<std::string_view>& fieldNames) {
    // Runs before the duplicate lookup, so a repeated registration is checked too.
    CheckFieldNames(type.name, fieldNames, {"type", "enabled"});
    if (auto it = byName_.find(type.name); it != byName_.end()) {
        ZORVAN_ASSERT(it->second->type == type.type,
                      "component type name '" + type.name + "' is registered twice, for " +
                          NameOf(it->second->type) + " and " + NameOf(type.type));
        return *it->second;  // the first registration stays
    }
    // The maps hold pointers to deque elements, which stay valid when more are appended; a vector
    // would move them as it grows. The argument is moved from here, so the code below reads only
    // the stored entry.
    components_.push_back(std::move(type));
    const ComponentType& added = components_.back();
    // One type may have several names: registered as "A" and then "B", it is found under both, but
    // a lookup by type gives "A".
    byName_.emplace(added.name, &added);
    byType_.emplace(added.type, &added);  // the first name of a type stays its name
    return added;
}

const ComponentRegistry::AssetType& ComponentRegistry::AddAsset(
    AssetType type, const std::vector<std::string_view>& fieldNames) {
    // Assets reserve only "type", so a record may have a field called "enabled".
    CheckFieldNames(type.name, fieldNames, {"type"});
    if (auto it = assetsByName_.find(type.name); it != assetsByName_.end()) {
        ZORVAN_ASSERT(it->second->type == type.type,
                      "asset type name '" + type.name + "' is registered twice");
        return *it->second;
    }
    assets_.push_back(std::move(type));
    const AssetType& added = assets_.back();
    assetsByName_.emplace(added.name, &added);
    assetsByType_.emplace(added.type, &added);
    return added;
}

// The map's transparent comparator accepts the view without building a string.
const ComponentRegistry::ComponentType* ComponentRegistry::Find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

// Matches the exact type only; a class derived from a registered one is not found through its
// base.
const ComponentRegistry::ComponentType* ComponentRegistry::Find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

const ComponentRegistry::AssetType* ComponentRegistry::FindAsset(std::string_view name) const {
    auto it = assetsByName_.find(name);
    return it == assetsByName_.end() ? nullptr : it->second;
}

const ComponentRegistry::AssetType* ComponentRegistry::FindAsset(std::type_index type) const {
    auto it = assetsByType_.find(type);
    return it == assetsByType_.end() ? nullptr : it->second;
}

// In the fallback host::RigidBody becomes RigidBody. A name containing '<' stays whole, because
// its last "::" may lie inside the template arguments.
std::string ComponentRegistry::NameOf(std::type_index type) const {
    if (const ComponentType* c = Find(type)) return c->name;
    if (const AssetType* a = FindAsset(type)) return a->name;
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    // The demangler allocates its result with malloc; freeing null after a failure does nothing.
    std::free(demangled);
    // Messages name types as authors know them: without namespaces.
    if (name.find('<') == std::string::npos)
        if (auto colon = name.rfind("::"); colon != std::string::npos) name = name.substr(colon + 2);
    return name;
}

}  // namespace host
