#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>

namespace host {

class Host;
class Node;

// The authored key of an asset ("Settings", "templates/sedan", "mesh:car/sedan_body") and what
// kind of asset it names. Resolved lazily through the host's resources and cached.
class AssetKey {
public:
    enum class Kind { Data, Template };

    const std::string& Key() const { return key_; }
    bool Empty() const { return key_.empty(); }
    Kind AssetKind() const { return kind_; }
    // The asset's type; typeid(void) for templates.
    std::type_index Type() const { return type_; }
    // Assigned in place: a source switching between two clips every few frames does not allocate.
    void SetKey(std::string_view key) {
        key_.assign(key);
        cache_.reset();
    }

    friend bool operator==(const AssetKey& a, const AssetKey& b) {
        return a.key_ == b.key_ && a.type_ == b.type_;
    }

protected:
    AssetKey(Kind kind, std::type_index type, std::string key)
        : key_(std::move(key)), type_(type), kind_(kind) {}
    std::shared_ptr<void> Resolve(Host& host) const;

private:
    std::string key_;
    std::type_index type_;
    Kind kind_;
    mutable std::shared_ptr<void> cache_;
};

// A data asset (a registered record such as a "Settings" asset) or an engine asset by key.
template <class T>
class AssetRef : public AssetKey {
public:
    AssetRef() : AssetKey(Kind::Data, typeid(T), {}) {}
    AssetRef(std::string key)
        : AssetKey(Kind::Data, typeid(T), std::move(key)) {}   // NOLINT: a key is the value
    AssetRef(const char* key) : AssetRef(std::string(key)) {}  // NOLINT

    // The asset, loaded on first use; nullptr when the key is empty or the asset is missing (which
    // the resources log once).
    T* Get(Host& host) const { return static_cast<T*>(Resolve(host).get()); }
    std::shared_ptr<T> Shared(Host& host) const { return std::static_pointer_cast<T>(Resolve(host)); }
};

// A template asset whose root carries a component T. T only needs to be complete where the
// template is instantiated (see Instantiate in Resources.h).
template <class T>
class TemplateRef : public AssetKey {
public:
    TemplateRef() : AssetKey(Kind::Template, typeid(void), {}) {}
    TemplateRef(std::string key) : AssetKey(Kind::Template, typeid(void), std::move(key)) {}  // NOLINT
    TemplateRef(const char* key) : TemplateRef(std::string(key)) {}                           // NOLINT
};

}  // namespace host
