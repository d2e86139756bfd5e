#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "host/core/Host.h"
#include "host/core/Node.h"
#include "host/math/Quaternion.h"
#include "host/math/Vector3.h"
#include "host/reflect/AssetRef.h"

namespace host {

// What game logic sees of the asset store: data assets by key, templates, the scene list. The
// engine installs an implementation into the host (host.Service<Resources>()).
class Resources {
public:
    virtual ~Resources();
    Resources(const Resources&) = delete;
    Resources& operator=(const Resources&) = delete;

    // A data asset (or any asset kind a provider serves) by key, cached: every call with the same
    // key gets the same object. A missing asset gives nullptr and one error line (per key).
    template <class T>
    static std::shared_ptr<T> Load(Host& host, std::string_view key) {
        Resources* r = Of(host, key);
        return r ? std::static_pointer_cast<T>(r->LoadAsset(std::type_index(typeid(T)), key)) : nullptr;
    }
    std::shared_ptr<void> LoadAsset(std::type_index type, std::string_view key);

    // Serves keys of asset type T that are not data files (meshes, clips built by the engine). The
    // provider reports its own errors and returns nullptr for keys it does not know; `knows` tells,
    // without building anything, whether it serves a key (loading checks keys with it).
    using Provider = std::function<std::shared_ptr<void>(std::string_view key)>;
    using KnowsKey = std::function<bool(std::string_view key)>;
    template <class T>
    void SetProvider(std::function<std::shared_ptr<T>(std::string_view key)> provider, KnowsKey knows = {}) {
        providers_[std::type_index(typeid(T))] = [p = std::move(provider)](std::string_view key) {
            return std::shared_ptr<void>(p(key));
        };
        if (knows)
            knows_[std::type_index(typeid(T))] = std::move(knows);
        else
            knows_.erase(std::type_index(typeid(T)));
    }
    enum class Provided { NoProvider, Known, Unknown };
    // Whether a provider serves keys of `type` and knows `key` (NoProvider also when the provider
    // cannot tell).
    Provided ProvidedKey(std::type_index type, std::string_view key) const {
        auto it = knows_.find(type);
        if (it == knows_.end()) return Provided::NoProvider;
        return it->second(key) ? Provided::Known : Provided::Unknown;
    }
    // Forgets every cached asset (and every logged miss).
    void ClearCache() { cache_.clear(); }

    virtual bool HasTemplate(std::string_view key) const = 0;
    // Builds an instance of a template under `parent` (a root of the active scene when null),
    // inside an awake batch; position/rotation, when given, are the root's world pose. nullptr
    // (with the errors logged) when the template is missing or has errors.
    virtual Node* InstantiateTemplate(std::string_view key, Node* parent, const Vector3* position,
                                      const Quaternion* rotation) = 0;
    // The scenes in build order.
    virtual const std::vector<std::string>& SceneNames() const = 0;

protected:
    explicit Resources(Host& host) : host_(host) {}
    // Loads an asset no provider serves; logs its own errors and returns nullptr on failure.
    virtual std::shared_ptr<void> LoadData(std::type_index type, std::string_view key) = 0;

    Host& host_;

private:
    static Resources* Of(Host& host, std::string_view key);

    std::unordered_map<std::type_index, std::map<std::string, std::shared_ptr<void>, std::less<>>> cache_;
    std::unordered_map<std::type_index, Provider> providers_;
    std::unordered_map<std::type_index, KnowsKey> knows_;
};

// ---- Instancing ----

// Instances made while another instance wakes (an Awake that instantiates) nest; past this depth
// Instantiate refuses, with an error, instead of recursing until the stack runs out.
inline constexpr int MaxInstanceNesting = 32;

// A template instance by key (see Resources::InstantiateTemplate); nullptr when it fails.
Node* Instantiate(Host& host, std::string_view templateKey, Node* parent = nullptr);
Node* Instantiate(Host& host, std::string_view templateKey, const Vector3& position,
                  const Quaternion& rotation, Node* parent = nullptr);

namespace detail {
// Logs that a template's root lacks the wanted component and throws the instance away unawoken.
void RejectInstance(Host& host, Node& root, std::string_view key, std::type_index wanted);
// Builds under an awake batch the caller keeps open until the root's component has been checked.
Node* BuildInstance(Host& host, std::string_view key, Node* parent, const Vector3* position,
                    const Quaternion* rotation);

template <class T>
T* CheckedInstance(Host& host, std::string_view key, Node* parent, const Vector3* position,
                   const Quaternion* rotation) {
    Host::AwakeBatch batch(host);  // nothing wakes before the root has been checked
    Node* root = BuildInstance(host, key, parent, position, rotation);
    if (!root) return nullptr;
    if constexpr (std::is_same_v<T, Node>) {
        return root;
    } else {
        if (T* t = root->GetComponent<T>()) return t;
        RejectInstance(host, *root, key, std::type_index(typeid(T)));
        return nullptr;
    }
}
}  // namespace detail

// An instance of the template, returning its root's T (nullptr, logged, when the root has none:
// the instance is then thrown away before anything in it wakes).
template <class T>
T* Instantiate(Host& host, const TemplateRef<T>& ref, Node* parent = nullptr) {
    return detail::CheckedInstance<T>(host, ref.Key(), parent, nullptr, nullptr);
}
template <class T>
T* Instantiate(Host& host, const TemplateRef<T>& ref, const Vector3& position, const Quaternion& rotation,
               Node* parent = nullptr) {
    return detail::CheckedInstance<T>(host, ref.Key(), parent, &position, &rotation);
}

}  // namespace host
