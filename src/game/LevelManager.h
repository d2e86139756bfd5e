/*
 * Loads a scene whose name is held in a reflected field, so each instance can lead elsewhere.
 */
#pragma once

#include <string>
#include <tuple>

#include "host/core/Component.h"
#include "host/core/Host.h"
#include "host/reflect/Fields.h"

// A button target that loads the scene named `gidilecekLevel`.
class LevelManager : public host::Component {
public:
    std::string gidilecekLevel;

    static constexpr auto Fields() {
        return std::tuple_cat(host::Component::Fields(),
                              host::FieldList(ZORVAN_FIELD(LevelManager, gidilecekLevel)));
    }

    explicit LevelManager(host::Node& node) : Component(node) {}

    // Reads the name at the call, so a changed field counts from the next call.
    void LevelGit() { GetHost().LoadScene(gidilecekLevel); }
};
