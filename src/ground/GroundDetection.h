#pragma once

#include <cstdint>
#include <unordered_map>

#include "foundation/Singleton.h"
#include "ground/GroundConfig.h"
#include "ground/IGroundEntity.h"

namespace host {
class Node;
}

namespace Zorvan {

// The scene's surface service: the default surface where no entity answers, and which ground
// entity belongs to which node (looked up once per node, then cached).
class GroundDetection : public Singleton<GroundDetection> {
public:
    explicit GroundDetection(host::Node& node) : Singleton<GroundDetection>(node) {}

    Zorvan::GroundConfig DefaultGroundConfig;
    // Node instance id -> its entity, or none. Keyed by id so a destroyed node's entry never
    // aliases a new one.
    std::unordered_map<std::uint64_t, host::Ref<IGroundEntity>> GroundsDictionary;

    static constexpr auto Fields() {
        return std::tuple_cat(Singleton<GroundDetection>::Fields(),
                              host::FieldList(ZORVAN_FIELD(GroundDetection, DefaultGroundConfig)));
    }

    // The default surface of the scene's detector, creating the detector from the settings'
    // template when the scene has none. nullptr when there is no detector to be had.
    static const Zorvan::GroundConfig* GetDefaultGroundConfig();
    static const Zorvan::GroundConfig* GetDefaultGroundConfig(host::Host& host);
    // The ground entity on that node itself (not its parents or children), or none.
    static IGroundEntity* GetGroundEntity(const host::Node& node);
};

}  // namespace Zorvan
