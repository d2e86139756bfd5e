#pragma once

#include "host/reflect/AssetRef.h"
#include "host/reflect/Reflect.h"

namespace content {

// Places template instances around itself at a fixed interval and lets each live for a while:
// exercises templates, routines, random numbers and timed destruction in one place.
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

    int Spawned() const { return spawned_; }

    void Start() override;

private:
    host::Routine Run();
    int spawned_ = 0;
};

}  // namespace content
