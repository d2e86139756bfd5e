#pragma once

#include <tuple>
#include <vector>

#include "host/core/Component.h"
#include "host/core/Node.h"
#include "host/core/Ref.h"
#include "host/reflect/Fields.h"

// A driving scene's bootstrap: when the scene is built it shows the two selected roster cars
// (slot N of `araba` and `aaraba` is the set's car N) before anything starts, so the game
// controller collects them.
class ManagerGameSC : public host::Component {
public:
    std::vector<host::Ref<host::Node>> araba;
    std::vector<host::Ref<host::Node>> aaraba;

    static constexpr auto Fields() {
        return std::tuple_cat(
            host::Component::Fields(),
            host::FieldList(ZORVAN_FIELD(ManagerGameSC, araba), ZORVAN_FIELD(ManagerGameSC, aaraba)));
    }

    explicit ManagerGameSC(host::Node& node) : Component(node) {}

    void Awake() override;
};
