/*
 * Answers surface queries through the detector that Instance finds for a host. The default-surface
 * path creates a missing detector from the settings' template, while the per-node path only logs
 * an error and returns nullptr. A caller that may run before any detector exists can therefore ask
 * for the default surface first.
 */
#include "ground/GroundDetection.h"

#include "foundation/B.h"
#include "foundation/ResourcesSettings.h"
#include "host/core/Host.h"
#include "host/reflect/Resources.h"

namespace Zorvan {

const Zorvan::GroundConfig* GroundDetection::GetDefaultGroundConfig() {
    host::Host* h = host::Host::Current();
    return h ? GetDefaultGroundConfig(*h) : nullptr;
}

const Zorvan::GroundConfig* GroundDetection::GetDefaultGroundConfig(host::Host& host) {
    if (!Instance(host)) {
        GameBalance::ResourcesSettings* settings = B::ResourcesSettings(host);
        if (!settings || settings->DefaultGroundDetection.Empty()) {
            host.GetLog().ErrorOnce("no-ground-detection",
                                    "No DefaultGroundDetection template in ResourcesSettings");
            return nullptr;
        }
        if (!host::Instantiate(host, settings->DefaultGroundDetection))
            return nullptr;  // the resources said why
        host.GetLog().Info("GroundDetection has been created");
    }
    // Asked again after the creation, so a template that left no instance behind still ends in
    // nullptr. The result points into the detector and must not be kept beyond its life.
    GroundDetection* detector = Instance(host);
    return detector ? &detector->DefaultGroundConfig : nullptr;
}

// The node's own host: a surface belongs to the scene it lies in.
IGroundEntity* GroundDetection::GetGroundEntity(const host::Node& node) {
    GroundDetection* detector = Instance(node.GetHost());
    if (!detector) {
        node.GetHost().GetLog().Error("Scene without GroundDetection");
        return nullptr;
    }
    // A miss is stored too, so a node without an entity is not searched again; an entity added to
    // it after the first query is not noticed by this lookup.
    auto [it, fresh] = detector->GroundsDictionary.try_emplace(node.InstanceId());
    if (fresh) it->second = node.GetComponent<IGroundEntity>();
    return it->second.Get();
}

}  // namespace Zorvan
