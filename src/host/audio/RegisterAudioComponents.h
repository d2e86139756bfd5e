#pragma once

namespace host {

class ComponentRegistry;

// AudioSource and AudioListener.
void RegisterAudioComponents(ComponentRegistry& registry);

}  // namespace host
