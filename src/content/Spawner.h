#pragma once

#include "host/core/Component.h"
#include "host/reflect/AssetRef.h"
#include "host/reflect/Fields.h"

namespace content {

// Places template instances around itself at a fixed interval and lets each live for a while:
// exercises templates, routines, random numbers and timed destruction in one place. Spawners
// inside spawned instances spawn too, but only MaxSpawnDepth generations deep, and at most
// MaxLiveSpawns spawned instances live at once in a host: a template whose spawner spawns itself
// stops there, with one error, instead of filling the memory.
class Spawner : public host::Component {
public:
    using host::Component::Component;

    host::TemplateRef<host::Node> Template;
    float Interval = 0.5f;  // s between spawns
    float Lifetime = 3;     // s each instance lives
    float Radius = 4;       // m around the spawner
    int MaxCount = 0;       // spawns in all; 0 for no limit

    static constexpr auto Fields() {
        return std::tuple_cat(
            Component::Fields(),
            host::FieldList(ZORVAN_FIELD(Spawner, Template), ZORVAN_FIELD(Spawner, Interval),
                            ZORVAN_FIELD(Spawner, Lifetime), ZORVAN_FIELD(Spawner, Radius),
                            ZORVAN_FIELD(Spawner, MaxCount)));
    }

    static constexpr int MaxSpawnDepth = 4;
    static constexpr std::size_t MaxLiveSpawns = 4096;

    int Spawned() const { return spawned_; }
    // 0 for a spawner placed in a scene, 1 for one inside an instance it spawned, ...
    int Depth() const { return depth_; }

    void Start() override;

private:
    host::Routine Run();
    bool MaySpawn();
    int spawned_ = 0;
    int depth_ = 0;
};

}  // namespace content
