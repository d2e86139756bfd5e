/*
 * Enters the UI component types and the animator in a component registry, each under a string
 * equal to its class name, so the registry must outlive nothing here but the call itself.
 */
#include "host/ui/RegisterUiComponents.h"

#include "host/reflect/ComponentRegistry.h"
#include "host/ui/Animator.h"
#include "host/ui/Canvas.h"
#include "host/ui/UiButton.h"
#include "host/ui/UiImage.h"
#include "host/ui/UiRect.h"
#include "host/ui/UiSafeArea.h"
#include "host/ui/UiText.h"

namespace host {

void RegisterUiComponents(ComponentRegistry& registry) {
    registry.Register<Canvas>("Canvas");
    registry.Register<UiRect>("UiRect");
    registry.Register<UiSafeArea>("UiSafeArea");
    registry.Register<UiImage>("UiImage");
    registry.Register<UiText>("UiText");
    registry.Register<UiButton>("UiButton");
    registry.Register<Animator>("Animator");
}

}  // namespace host
