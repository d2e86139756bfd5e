/*
 * Enabled settings sit in the host's registry list, and the front entry supplies the environment.
 */
#include "host/render/RenderSettings.h"

#include "host/core/Host.h"
#include "host/render/RenderRegistry.h"

namespace host {

RenderSettings::~RenderSettings() {
    if (registered_) GetHost().Statics<RenderRegistry>().settings.Remove(this);
}

void RenderSettings::OnEnable() {
    GetHost().Statics<RenderRegistry>().settings.Add(this);
    registered_ = true;
}

void RenderSettings::OnDisable() {
    GetHost().Statics<RenderRegistry>().settings.Remove(this);
    registered_ = false;
}

RenderSettings* RenderSettings::Active(Host& host) {
    const auto& items = host.Statics<RenderRegistry>().settings.Items();
    // Add appends, so settings that are disabled and enabled again go behind the others.
    return items.empty() ? nullptr : items.front();
}

RenderEnvironment RenderSettings::Current(Host& host) {
    // Copies just the RenderEnvironment part; Sun has to be read through Active.
    if (const RenderSettings* s = Active(host)) return static_cast<const RenderEnvironment&>(*s);
    return {};
}

}  // namespace host
