#include "content/Spawner.h"

#include "host/core/Host.h"
#include "host/math/Mathf.h"
#include "host/reflect/Resources.h"

namespace content {

void Spawner::Start() {
    if (Template.Empty()) {
        GetLog().Error("[{0}] Spawner without a template", GetNode().Name());
        SetEnabled(false);
        return;
    }
    StartRoutine(Run());
}

host::Routine Spawner::Run() {
    host::Host& h = GetHost();
    while (MaxCount <= 0 || spawned_ < MaxCount) {
        co_await host::WaitSeconds(Interval);
        const float angle = h.GetRandom().Range(0.0f, 360.0f) * host::Mathf::Deg2Rad;
        const float distance = h.GetRandom().Range(0.0f, Radius);
        const host::Vector3 at =
            GetNode().Position() +
            host::Vector3{host::Mathf::Cos(angle), 0, host::Mathf::Sin(angle)} * distance;
        host::Node* made = host::Instantiate(h, Template, at, GetNode().Rotation());
        if (!made) co_return;  // the template is broken; the resources said why
        ++spawned_;
        h.Destroy(*made, Lifetime);
    }
}

}  // namespace content
