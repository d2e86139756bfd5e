/*
 * Enters the content components in the registry it is given, each under a string equal to its
 * class name. It keeps no state of its own and hands nothing back, so the registry holds the whole
 * result.
 */
#include "content/RegisterContentComponents.h"

#include "content/Bobber.h"
#include "content/BodyAnchor.h"
#include "content/BodyDamage.h"
#include "content/BodyLamp.h"
#include "content/BodyPanel.h"
#include "content/BodyRig.h"
#include "content/CarBody.h"
#include "content/DriftArena.h"
#include "content/RosterDisplay.h"
#include "content/RosterSlots.h"
#include "content/ScenePiece.h"
#include "content/Spawner.h"
#include "content/Spinner.h"
#include "content/TownGrid.h"
#include "content/TrackBuilder.h"
#include "host/reflect/ComponentRegistry.h"

namespace content {

// A new component needs both its header above and a line here, because Register is a template
// instantiated with the class itself. The names are plain strings: renaming a class does not
// change its key.
void RegisterContentComponents(host::ComponentRegistry& registry) {
    registry.Register<Spinner>("Spinner");
    registry.Register<Bobber>("Bobber");
    registry.Register<Spawner>("Spawner");
    registry.Register<RosterSlots>("RosterSlots");
    registry.Register<RosterDisplay>("RosterDisplay");
    registry.Register<TrackBuilder>("TrackBuilder");
    registry.Register<CarBody>("CarBody");
    registry.Register<BodyAnchor>("BodyAnchor");
    registry.Register<BodyPanel>("BodyPanel");
    registry.Register<BodyLamp>("BodyLamp");
    registry.Register<BodyRig>("BodyRig");
    registry.Register<BodyDamage>("BodyDamage");
    registry.Register<DriftArena>("DriftArena");
    registry.Register<TownGrid>("TownGrid");
    registry.Register<ScenePiece>("ScenePiece");
}

}  // namespace content
