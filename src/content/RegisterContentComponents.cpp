#include "content/RegisterContentComponents.h"

#include "content/Bobber.h"
#include "content/BodyDamage.h"
#include "content/BodyLamp.h"
#include "content/BodyPanel.h"
#include "content/CarBody.h"
#include "content/ScenePiece.h"
#include "content/Spawner.h"
#include "content/Spinner.h"
#include "host/reflect/ComponentRegistry.h"

namespace content {

void RegisterContentComponents(host::ComponentRegistry& registry) {
    registry.Register<Spinner>("Spinner");
    registry.Register<Bobber>("Bobber");
    registry.Register<Spawner>("Spawner");
    registry.Register<CarBody>("CarBody");
    registry.Register<BodyPanel>("BodyPanel");
    registry.Register<BodyLamp>("BodyLamp");
    registry.Register<BodyDamage>("BodyDamage");
    registry.Register<ScenePiece>("ScenePiece");
}

}  // namespace content
