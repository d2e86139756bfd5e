/*
 * Registers the camera controller and the look-at component, each under a string equal to its
 * class name.
 */
#include "camera/RegisterCameraComponents.h"

#include "camera/CameraController.h"
#include "camera/LookAtTransform.h"
#include "host/reflect/ComponentRegistry.h"

namespace Zorvan {

void RegisterCameraComponents(host::ComponentRegistry& registry) {
    registry.Register<CameraController>("CameraController");
    registry.Register<LookAtTransform>("LookAtTransform");
}

}  // namespace Zorvan
