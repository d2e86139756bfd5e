/*
 * Ties each audio component class to a name string in the registry, one Register call per class.
 */
#include "host/audio/RegisterAudioComponents.h"

#include "host/audio/AudioListener.h"
#include "host/audio/AudioSource.h"
#include "host/reflect/ComponentRegistry.h"

namespace host {

void RegisterAudioComponents(ComponentRegistry& registry) {
    registry.Register<AudioSource>("AudioSource");
    registry.Register<AudioListener>("AudioListener");
}

}  // namespace host
