#pragma once

#include <tuple>

#include "foundation/GameSettings.h"
#include "foundation/ResourcesSettings.h"
#include "host/reflect/Fields.h"

namespace Zorvan::GameBalance {

// The one settings asset the game loads (by the name "Settings"). Its two parts are nested
// records, so the whole of it is authored in one file.
struct Settings {
    GameBalance::GameSettings GameSettings;
    GameBalance::ResourcesSettings ResourcesSettings;

    static constexpr auto Fields() {
        return host::FieldList(ZORVAN_FIELD(Settings, GameSettings),
                               ZORVAN_FIELD(Settings, ResourcesSettings));
    }
};

}  // namespace Zorvan::GameBalance
