/*
 * Registers the sound source and the listener as components, each under its class name.
 */
#include "host/RegisterAudioComponents.h"

#include "host/AudioListener.h"
#include "host/AudioSource.h"
#include "host/ComponentRegistry.h"

namespace host {

void RegisterAudioComponents(ComponentRegistry& registry) {
    registry.Register<AudioSource>("AudioSource");
    registry.Register<AudioListener>("AudioListener");
}

}  // namespace host
