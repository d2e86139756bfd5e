/*
 * Hands the host's registry the game's types, each paired with the string name it is registered
 * under. The names are separate literals that repeat the class names without a namespace, so
 * renaming a class leaves its registered name as it was until the string is edited too.
 */
#include "game/RegisterGameComponents.h"

#include "game/AdsInitializer.h"
#include "game/AdsPacer.h"
#include "game/FPSCounter.h"
#include "game/GameController.h"
#include "game/GameStatsSc.h"
#include "game/InterstitialAd.h"
#include "game/LevelManager.h"
#include "game/ManagerGameSC.h"
#include "game/Menu.h"
#include "game/MenuMAnager.h"
#include "game/MenuScreen.h"
#include "game/PauseMenu.h"
#include "game/PlayerController.h"
#include "game/QualitySwitch.h"
#include "game/Roster.h"
#include "game/SpeedSc.h"
#include "game/TargetFrameSwitch.h"
#include "host/reflect/ComponentRegistry.h"

namespace Zorvan {

void RegisterGameComponents(host::ComponentRegistry& registry) {
    registry.Register<GameController>("GameController");
    registry.Register<PlayerController>("PlayerController");
    // The leading :: takes the class from global scope, so a type of the same name inside Zorvan
    // could not be picked up by accident.
    registry.Register<::GameStatsSc>("GameStatsSc");
    registry.Register<::MenuMAnager>("MenuMAnager");
    registry.Register<::ManagerGameSC>("ManagerGameSC");
    registry.Register<::LevelManager>("LevelManager");
    registry.Register<::SpeedSc>("SpeedSc");
    // Roster is a plain struct with no node constructor, so it goes in as an asset and not as a
    // component.
    registry.RegisterAsset<::Roster>("Roster");
    registry.Register<::Menu>("Menu");
    registry.Register<::QualitySwitch>("QualitySwitch");
    registry.Register<::TargetFrameSwitch>("TargetFrameSwitch");
    registry.Register<::FPSCounter>("FPSCounter");
    registry.Register<::InterstitialAd>("InterstitialAd");
    registry.Register<::AdsInitializer>("AdsInitializer");
    registry.Register<::AdsPacer>("AdsPacer");
    registry.Register<::MenuScreen>("MenuScreen");
    registry.Register<::PauseMenu>("PauseMenu");
}

}  // namespace Zorvan
