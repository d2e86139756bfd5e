/*
 * Registers the canvas, the layout, image, text and button types, and Animator as components, each
 * under a string that repeats its class name and has to be edited along with it.
 */
#include "host/RegisterUiComponents.h"

#include "host/Animator.h"
#include "host/Canvas.h"
#include "host/ComponentRegistry.h"
#include "host/UiButton.h"
#include "host/UiImage.h"
#include "host/UiRect.h"
#include "host/UiSafeArea.h"
#include "host/UiText.h"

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
