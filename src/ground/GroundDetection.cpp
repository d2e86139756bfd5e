#include "ground/GroundDetection.h"

#include "foundation/B.h"
#include "foundation/ResourcesSettings.h"
#include "host/core/Host.h"
#include "host/reflect/Resources.h"

namespace Zorvan {

const Zorvan::GroundConfig* GroundDetection::GetDefaultGroundConfig() {
    if (!Instance()) {
        host::Host* h = host::Host::Current();
        GameBalance::ResourcesSettings* settings = B::ResourcesSettings();
        if (!h || !settings || settings->DefaultGroundDetection.Empty()) {
            if (h)
                h->GetLog().ErrorOnce("no-ground-detection",
                                      "No DefaultGroundDetection template in ResourcesSettings");
            return nullptr;
        }
        if (!host::Instantiate(*h, settings->DefaultGroundDetection))
            return nullptr;  // the resources said why
        h->GetLog().Info("GroundDetection has been created");
    }
    GroundDetection* detector = Instance();
    return detector ? &detector->DefaultGroundConfig : nullptr;
}

IGroundEntity* GroundDetection::GetGroundEntity(const host::Node& node) {
    GroundDetection* detector = Instance();
    if (!detector) {
        if (host::Host* h = host::Host::Current()) h->GetLog().Error("Scene without GroundDetection");
        return nullptr;
    }
    auto [it, fresh] = detector->GroundsDictionary.try_emplace(node.InstanceId());
    if (fresh) it->second = node.GetComponent<IGroundEntity>();
    return it->second.Get();
}

}  // namespace Zorvan
