/*
 * Finds and caches assets by type and key, and guards the making of template instances. Both an
 * AssetKey and Resources::Load end in LoadAsset, which asks the cache, then a provider, then
 * LoadData. Instantiate goes through CheckedInstance in the header, which opens an awake batch,
 * calls BuildInstance and, for a wanted component the root lacks, RejectInstance while that batch
 * is still open.
 */
#include "host/reflect/Resources.h"

#include "host/reflect/ComponentRegistry.h"

namespace host {

Resources::~Resources() = default;

Resources* Resources::Of(Host& host, std::string_view key) {
    Resources* r = host.Service<Resources>();
    // The id is the one AssetKey::Resolve passes, so ErrorOnce sees both places as the same error.
    if (!r)
        host.GetLog().ErrorOnce("no-resources", "No resource service is installed: cannot load '{0}'", key);
    return r;
}

// A provider for the type has the last word: when it returns nullptr, LoadData is not tried and
// the miss is stored.
std::shared_ptr<void> Resources::LoadAsset(std::type_index type, std::string_view key) {
    // The reference survives a loader that loads other types in turn, since unordered_map keeps
    // its elements in place when it rehashes.
    auto& byKey = cache_[type];
    if (auto it = byKey.find(key); it != byKey.end()) return it->second;  // a miss is cached too
    std::shared_ptr<void> asset;
    if (auto p = providers_.find(type); p != providers_.end())
        asset = p->second(key);
    else
        asset = LoadData(type, key);
    byKey.emplace(std::string(key), asset);
    return asset;
}

std::shared_ptr<void> AssetKey::Resolve(Host& host) const {
    // Kinds other than Data never load here and return whatever is held. A failed load leaves
    // cache_ null, so the next call asks again and is answered by the miss LoadAsset stored.
    if (cache_ || key_.empty() || kind_ != Kind::Data) return cache_;
    if (Resources* r = host.Service<Resources>())
        cache_ = r->LoadAsset(type_, key_);
    else
        host.GetLog().ErrorOnce("no-resources", "No resource service is installed: cannot load '{0}'", key_);
    return cache_;
}

Node* detail::BuildInstance(Host& host, std::string_view key, Node* parent, const Vector3* position,
                            const Quaternion* rotation) {
    Resources* r = host.Service<Resources>();
    if (!r) {
        host.GetLog().Error("No resource service is installed: cannot instantiate template '{0}'", key);
        return nullptr;
    }
    if (key.empty()) {
        host.GetLog().Error("Instantiate: the template reference is empty");
        return nullptr;
    }
    // Tested before anything is built, so a refusal leaves nothing to undo. A depth of 31 still
    // builds; 32 does not.
    if (host.WakeDepth() >= MaxInstanceNesting) {
        host.GetLog().Error(
            "Template '{0}': instances made while others wake are nested {1} deep; a template whose "
            "components place it again never ends, so this one is not made",
            key, MaxInstanceNesting);
        return nullptr;
    }
    return r->InstantiateTemplate(key, parent, position, rotation);
}

void detail::RejectInstance(Host& host, Node& root, std::string_view key, std::type_index wanted) {
    host.GetLog().Error("Template '{0}': its root {1} has no component {2}", key, root.Name(),
                        host.Statics<ComponentRegistry>().NameOf(wanted));
    host.Destroy(root);  // marked now, so nothing in it wakes when the batch closes
}

// With T = Node the root itself is the result, so no component is checked; the null pose pointers
// mean no world pose is given.
Node* Instantiate(Host& host, std::string_view templateKey, Node* parent) {
    return detail::CheckedInstance<Node>(host, templateKey, parent, nullptr, nullptr);
}

Node* Instantiate(Host& host, std::string_view templateKey, const Vector3& position,
                  const Quaternion& rotation, Node* parent) {
    return detail::CheckedInstance<Node>(host, templateKey, parent, &position, &rotation);
}

}  // namespace host
