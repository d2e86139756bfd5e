/*
 * Reports listeners to the audio system as they are enabled and disabled, and leaves the choice of
 * the active one to it.
 */
#include "host/AudioListener.h"

#include "host/AudioSystem.h"
#include "host/Host.h"

namespace host {

AudioListener* AudioListener::Active(Host& host) {
    // A host without an audio system gives nullptr.
    const AudioSystem* system = host.Service<AudioSystem>();
    return system ? system->ActiveListener() : nullptr;
}

void AudioListener::OnEnable() {
    AudioSystem::Of(GetHost()).ListenerEnabled(*this);
}

void AudioListener::OnDisable() {
    AudioSystem::Of(GetHost()).ListenerDisabled(*this);
}

}  // namespace host
