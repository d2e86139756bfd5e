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

// Engine layers are also made to order, "clip:engine/<cylinders>/<character>/<layer>"
// ("clip:engine/6/smooth/low"): character smooth, raspy, burbly, diesel or electric (for which
// the "cylinders" are the motor's whine order), layer low, medium or high.
// Every engine layer fires at EngineFiringHz played at pitch 1, so a car whose engine pitch runs
// from cylinders × MinRPM ÷ 120 ÷ EngineFiringHz to the same at MaxRPM sounds its true firing
// frequency (cylinders × rpm ÷ 120) at every engine speed.
inline constexpr double EngineFiringHz = 150;
inline constexpr int MinCylinders = 1;
inline constexpr int MaxCylinders = 16;

// Every default clip, in a fixed order.
std::span<const DefaultClip> DefaultClips();
// Synthesizes the named clip (mono, 44.1 kHz, keyed "clip:<name>"); nullptr for unknown names.
// The same name always gives the same samples.
std::shared_ptr<host::AudioClip> MakeDefaultClip(std::string_view name);
// Serves the default clips through the host's resources, which must be installed already; false
// (logged) without them. Unknown clip keys are logged once and load as none.
bool InstallDefaultClips(host::Host& host);

}  // namespace content
