#include "app/TimeOfDay.h"

#include <cmath>

#include "host/core/Event.h"
#include "host/core/Host.h"
#include "host/core/Node.h"
#include "host/math/Quaternion.h"
#include "host/math/Vector3.h"
#include "host/render/Light.h"
#include "host/render/RenderSettings.h"

namespace app {

namespace {

// Dims a scene once, when its environment first shows up; after a scene load it is dimmed anew.
struct Dusk {
    host::Ref<host::RenderSettings> dimmed;
    int wait = 0;
    host::Subscription frame;

    void Apply(host::Host& host) {
        if (dimmed || --wait > 0) return;
        wait = 30;  // a scene without an environment is looked at again twice a second
        const auto settings = host.FindComponents<host::RenderSettings>();
        if (settings.empty()) return;
        host::RenderSettings& env = *settings.front();
        env.SkyColor = {0.06f, 0.08f, 0.18f, 1};
        env.HorizonColor = {0.55f, 0.32f, 0.24f, 1};
        env.GroundColor = {0.05f, 0.05f, 0.06f, 1};
        env.AmbientSkyColor = {0.10f, 0.12f, 0.20f, 1};
        env.AmbientGroundColor = {0.05f, 0.04f, 0.04f, 1};
        env.AmbientIntensity = 0.6f;
        env.FogColor = {0.16f, 0.13f, 0.15f, 1};
        for (host::Light* light : host.FindComponents<host::Light>())
            if (light->Type == host::LightType::Directional) {
                // The sun keeps its bearing and sinks to 4 degrees above the horizon.
                host::Vector3 f = light->GetNode().Forward();
                f.y = 0;
                if (f.SqrMagnitude() < 1e-6f) f = {0, 0, 1};
                f = f.Normalized();
                const float down = std::sin(4 * 3.14159265f / 180);
                light->GetNode().SetForward(host::Vector3{f.x, -down, f.z}.Normalized());
                light->Color = {1.0f, 0.55f, 0.35f, 1};
                light->Intensity *= 0.15f;
            }
        dimmed = &env;
    }
};

}  // namespace

bool ParseTimeOfDay(const std::string& text, TimeOfDay& out) {
    if (text == "day")
        out = TimeOfDay::Day;
    else if (text == "dusk")
        out = TimeOfDay::Dusk;
    else
        return false;
    return true;
}

void InstallTimeOfDay(host::Host& host, TimeOfDay time) {
    if (time == TimeOfDay::Day) return;
    auto& dusk = host.Statics<Dusk>();
    dusk.frame = host.BeforeFrame.Subscribe([&host, &dusk](float) { dusk.Apply(host); });
}

}  // namespace app
