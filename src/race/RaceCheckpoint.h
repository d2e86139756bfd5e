#pragma once

#include <tuple>

#include "host/core/Component.h"
#include "host/reflect/Fields.h"

namespace Zorvan {

// A trigger volume across the track; a car driving through it reports to the race.
// Checkpoint 0 is the start and finish line; the others follow in driving order.
class RaceCheckpoint : public host::Component {
public:
    int Index = 0;

    static constexpr auto Fields() { return host::FieldList(ZORVAN_FIELD(RaceCheckpoint, Index).AtLeast(0)); }

    explicit RaceCheckpoint(host::Node& node) : host::Component(node) {}

    void OnTriggerEnter(host::Collider& other) override;
};

}  // namespace Zorvan
