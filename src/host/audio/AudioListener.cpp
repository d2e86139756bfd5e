/*
 * Reports a listener's enabling and disabling to the host's audio system, which is then asked for
 * the active one.
 */
#include "host/audio/AudioListener.h"

#include "host/audio/AudioSystem.h"
#include "host/core/Host.h"

namespace host {

AudioListener* AudioListener::Active(Host& host) {
    const AudioSystem* system = host.Service<AudioSystem>();
    // A host without an audio system yields null.
    return system ? system->ActiveListener() : nullptr;
}

void AudioListener::OnEnable() {
    AudioSystem::Of(GetHost()).ListenerEnabled(*this);
}

void AudioListener::OnDisable() {
    AudioSystem::Of(GetHost()).ListenerDisabled(*this);
}

}  // namespace host
