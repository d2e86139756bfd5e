/*
 * Holds the typed template references for the player objects and the fallback ground detector.
 * GameController picks between the two player templates by testing for a touch platform.
 */
#pragma once

#include <tuple>

#include "host/reflect/AssetRef.h"
#include "host/reflect/Fields.h"

namespace Zorvan {
// Forward declarations are enough for the references below, so including this header does not
// bring in either class's own header.
class PlayerController;
class GroundDetection;
}  // namespace Zorvan

namespace Zorvan::GameBalance {

// Templates the game instantiates itself.
struct ResourcesSettings {
    host::TemplateRef<Zorvan::PlayerController> PlayerControllerTemplate;            // keyboard/gamepad
    host::TemplateRef<Zorvan::PlayerController> PlayerControllerTemplate_ForMobile;  // touch platforms
    host::TemplateRef<Zorvan::GroundDetection> DefaultGroundDetection;  // for scenes without a detector

    static constexpr auto Fields() {
        return host::FieldList(ZORVAN_FIELD(ResourcesSettings, PlayerControllerTemplate),
                               ZORVAN_FIELD(ResourcesSettings, PlayerControllerTemplate_ForMobile),
                               ZORVAN_FIELD(ResourcesSettings, DefaultGroundDetection));
    }
};

}  // namespace Zorvan::GameBalance
