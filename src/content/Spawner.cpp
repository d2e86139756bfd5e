/*
 * Places copies of a template around a node at a set interval. Start launches the Run routine,
 * which waits, picks a random spot, asks MaySpawn, instantiates and schedules the copy's removal
 * after Lifetime. Two limits hold it: a generation depth carried by each spawner and a list of
 * live copies shared across the host.
 */
#include "content/Spawner.h"

#include <string>
#include <vector>

#include "host/core/Host.h"
#include "host/math/Mathf.h"
#include "host/reflect/Resources.h"

namespace content {

namespace {

// Every spawned instance still alive in the host, for the host-wide limit.
struct LiveSpawns {
    std::vector<host::Ref<host::Node>> nodes;
};

}  // namespace

void Spawner::Start() {
    if (Template.Empty()) {
        GetLog().Error("[{0}] Spawner without a template", GetNode().Name());
        SetEnabled(false);
        return;
    }
    StartRoutine(Run());
}

bool Spawner::MaySpawn() {
    host::Host& h = GetHost();
    if (depth_ >= MaxSpawnDepth) {
        h.GetLog().ErrorOnce("spawn-depth:" + std::string(Template.Key()),
                             "[{0}] Spawner: '{1}' is spawned {2} generations deep (its instances spawn "
                             "spawners); spawning stops here",
                             GetNode().Name(), Template.Key(), MaxSpawnDepth);
        return false;
    }
    std::vector<host::Ref<host::Node>>& live = h.Statics<LiveSpawns>().nodes;
    // Dead entries are swept out just when the list looks full, so it may hold stale references
    // until then.
    if (live.size() >= MaxLiveSpawns)
        std::erase_if(live, [](const host::Ref<host::Node>& n) { return !n.Get() || n->IsPendingDestroy(); });
    if (live.size() >= MaxLiveSpawns) {
        h.GetLog().ErrorOnce("spawn-count",
                             "[{0}] Spawner: {1} spawned instances are alive, the most a scene may "
                             "hold; spawning stops here",
                             GetNode().Name(), MaxLiveSpawns);
        return false;
    }
    return true;
}

host::Routine Spawner::Run() {
    host::Host& h = GetHost();
    while (MaxCount <= 0 || spawned_ < MaxCount) {
        co_await host::WaitSeconds(Interval);
        const float angle = h.GetRandom().Range(0.0f, 360.0f) * host::Mathf::Deg2Rad;
        // The distance is drawn evenly over the radius, not over the area, so copies gather
        // towards the centre.
        const float distance = h.GetRandom().Range(0.0f, Radius);
        const host::Vector3 at =
            GetNode().Position() +
            host::Vector3{host::Mathf::Cos(angle), 0, host::Mathf::Sin(angle)} * distance;
        // A refusal ends the routine rather than skipping one turn.
        if (!MaySpawn()) co_return;
        host::Node* made = host::Instantiate(h, Template, at, GetNode().Rotation());
        if (!made) co_return;  // the template is broken; the resources said why
        ++spawned_;
        h.Statics<LiveSpawns>().nodes.emplace_back(made);
        // Passes the generation on to spawners inside the copy; without it a template that
        // contains its own spawner would never reach MaxSpawnDepth.
        for (Spawner* inner : made->GetComponentsInChildren<Spawner>(true))
            inner->depth_ = depth_ + 1;
        h.Destroy(*made, Lifetime);
    }
}

}  // namespace content
