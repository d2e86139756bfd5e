#pragma once

#include <deque>
#include <initializer_list>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "host/core/Component.h"
#include "host/core/Node.h"
#include "host/reflect/Reflect.h"
#include "host/reflect/StateHash.h"

namespace host {

// Maps type names used in data files to component and data-asset types. One per host
// (host.Statics<ComponentRegistry>()); each folder fills it with its RegisterXxxComponents.
class ComponentRegistry {
public:
    struct ComponentType {
        std::string name;
        std::type_index type;
        // Adds a T to the node (stamped with this name); it wakes like any new component.
        Component* Create(Node& node) const;
        // Drives the visitor over the component's authored fields.
        void Visit(FieldVisitor& visitor, Component& component) const { visit(visitor, component); }
        // Copies the authored fields of `from` (a T) into `to` (a T).
        void CopyFields(Component& to, const Component& from) const { copy(to, from); }
        // Hashes run-time state through T::HashState(StateHasher&) const, when T declares one.
        void HashState(StateHasher& hasher, const Component& component) const {
            if (hashState) hashState(hasher, component);
        }
        // True when the component is a T (or derived from it).
        bool Matches(const Component& component) const { return matches(component); }

        Component* (*create)(Node&);
        void (*visit)(FieldVisitor&, Component&);
        void (*copy)(Component&, const Component&);
        void (*hashState)(StateHasher&, const Component&);
        bool (*matches)(const Component&);
    };

    struct AssetType {
        std::string name;
        std::type_index type;
        std::shared_ptr<void> Create() const { return create(); }
        void Visit(FieldVisitor& visitor, void* asset) const { visit(visitor, asset); }

        std::shared_ptr<void> (*create)();
        void (*visit)(FieldVisitor&, void*);
    };

    ComponentRegistry() = default;
    ComponentRegistry(const ComponentRegistry&) = delete;
    ComponentRegistry& operator=(const ComponentRegistry&) = delete;

    // Registers a component type under its data name. Registering the same pair again is allowed;
    // a name taken by another type, or a field called "type" or "enabled", throws std::logic_error.
    template <class T>
    const ComponentType& Register(std::string_view name);
    // Registers a data-asset record (a default-constructible type with Fields(), none called "type").
    template <class T>
    const AssetType& RegisterAsset(std::string_view name);

    const ComponentType* Find(std::string_view name) const;
    const ComponentType* Find(std::type_index type) const;
    const ComponentType* FindFor(const Component& component) const {
        return Find(std::type_index(typeid(component)));
    }
    const AssetType* FindAsset(std::string_view name) const;
    const AssetType* FindAsset(std::type_index type) const;
    // The registered name of a component or asset type, else its readable C++ name.
    std::string NameOf(std::type_index type) const;

    // In registration order.
    const std::deque<ComponentType>& Components() const { return components_; }
    const std::deque<AssetType>& Assets() const { return assets_; }

private:
    const ComponentType& Add(ComponentType type, const std::vector<std::string_view>& fieldNames);
    const AssetType& AddAsset(AssetType type, const std::vector<std::string_view>& fieldNames);
    static void CheckFieldNames(const std::string& owner, const std::vector<std::string_view>& fieldNames,
                                std::initializer_list<std::string_view> reserved);
    static void Stamp(Component& component, std::string_view name) { component.typeName_ = name; }

    template <class T>
    static std::vector<std::string_view> FieldNames();

    std::deque<ComponentType> components_;  // a deque: Component::TypeName views these names
    std::deque<AssetType> assets_;
    std::map<std::string, const ComponentType*, std::less<>> byName_;
    std::unordered_map<std::type_index, const ComponentType*> byType_;
    std::map<std::string, const AssetType*, std::less<>> assetsByName_;
    std::unordered_map<std::type_index, const AssetType*> assetsByType_;
};

template <class T>
std::vector<std::string_view> ComponentRegistry::FieldNames() {
    std::vector<std::string_view> names;
    std::apply([&](const auto&... field) { (names.push_back(field.name), ...); }, T::Fields());
    return names;
}

template <class T>
const ComponentRegistry::ComponentType& ComponentRegistry::Register(std::string_view name) {
    static_assert(std::is_base_of_v<Component, T>,
                  "Register takes component types; RegisterAsset takes records");
    static_assert(std::is_constructible_v<T, Node&>,
                  "a registered component is constructible from its node alone");
    ComponentType type{
        std::string(name),
        std::type_index(typeid(T)),
        [](Node& node) -> Component* { return node.AddComponent<T>(); },
        [](FieldVisitor& v, Component& c) { VisitFields(v, static_cast<T&>(c)); },
        [](Component& to, const Component& from) {
            auto& t = static_cast<T&>(to);
            const auto& f = static_cast<const T&>(from);
            std::apply([&](const auto&... field) { ((t.*(field.member) = f.*(field.member)), ...); },
                       T::Fields());
        },
        nullptr,
        [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; },
    };
    if constexpr (requires(const T& t, StateHasher& h) { t.HashState(h); })
        type.hashState = [](StateHasher& h, const Component& c) { static_cast<const T&>(c).HashState(h); };
    return Add(std::move(type), FieldNames<T>());
}

template <class T>
const ComponentRegistry::AssetType& ComponentRegistry::RegisterAsset(std::string_view name) {
    static_assert(!std::is_base_of_v<Component, T>, "components are registered with Register");
    static_assert(detail::HasFields<T> && std::is_default_constructible_v<T>,
                  "a data asset is a default-constructible record with Fields()");
    return AddAsset({
                        std::string(name),
                        std::type_index(typeid(T)),
                        []() -> std::shared_ptr<void> { return std::make_shared<T>(); },
                        [](FieldVisitor& v, void* asset) { VisitFields(v, *static_cast<T*>(asset)); },
                    },
                    FieldNames<T>());
}

}  // namespace host
