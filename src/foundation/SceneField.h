#pragma once

#include <string>
#include <tuple>

#include "host/reflect/Fields.h"

namespace Zorvan {

// A scene chosen by an author. SceneAsset is the authoring tools' reference to the scene file;
// the game loads scenes by SceneName.
struct SceneField {
    std::string SceneAsset;
    std::string SceneName;

    static constexpr auto Fields() {
        return host::FieldList(ZORVAN_FIELD(SceneField, SceneAsset), ZORVAN_FIELD(SceneField, SceneName));
    }

    operator const std::string&() const { return SceneName; }  // NOLINT: a scene is used by its name
};

}  // namespace Zorvan
