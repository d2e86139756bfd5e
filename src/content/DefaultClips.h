#pragma once

#include <memory>
#include <span>
#include <string_view>

#include "host/audio/AudioClip.h"

namespace host {
class Host;
}

namespace content {

// The sounds of the default content, synthesized when first asked for and served by key as
// "clip:<name>" ("clip:engine_low", "clip:skid_gravel").
struct DefaultClip {
    std::string_view name;
    float seconds;
    bool loop;  // made to loop seamlessly
};

inline constexpr std::string_view ClipKeyPrefix = "clip:";

// Every default clip, in a fixed order.
std::span<const DefaultClip> DefaultClips();
// Synthesizes the named clip (mono, 44.1 kHz, keyed "clip:<name>"); nullptr for unknown names.
// The same name always gives the same samples.
std::shared_ptr<host::AudioClip> MakeDefaultClip(std::string_view name);
// Serves the default clips through the host's resources, which must be installed already; false
// (logged) without them. Unknown clip keys are logged once and load as none.
bool InstallDefaultClips(host::Host& host);

}  // namespace content
