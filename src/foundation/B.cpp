/*
 * Hands out the settings asset from a cache kept in the host's statics, so each host has its own.
 * The bare overloads look up the current host and forward to the host overloads, and a missing
 * host or asset comes back as null at every level.
 */
#include "foundation/B.h"

#include <memory>

#include "host/core/Host.h"
#include "host/reflect/Resources.h"

namespace Zorvan {

namespace {
struct SettingsCache {
    std::shared_ptr<GameBalance::Settings> settings;
};
}  // namespace

GameBalance::Settings* B::Settings(host::Host& host) {
    SettingsCache& cache = host.Statics<SettingsCache>();
    // A failed load leaves the cache empty, so the next call tries again. Callers get a plain
    // pointer; the cache keeps the ownership.
    if (!cache.settings) cache.settings = host::Resources::Load<GameBalance::Settings>(host, "Settings");
    return cache.settings.get();
}

GameBalance::GameSettings* B::GameSettings(host::Host& host) {
    GameBalance::Settings* s = Settings(host);
    return s ? &s->GameSettings : nullptr;
}

GameBalance::ResourcesSettings* B::ResourcesSettings(host::Host& host) {
    GameBalance::Settings* s = Settings(host);
    return s ? &s->ResourcesSettings : nullptr;
}

GameBalance::Settings* B::Settings() {
    host::Host* h = host::Host::Current();
    return h ? Settings(*h) : nullptr;
}

GameBalance::GameSettings* B::GameSettings() {
    host::Host* h = host::Host::Current();
    return h ? GameSettings(*h) : nullptr;
}

GameBalance::ResourcesSettings* B::ResourcesSettings() {
    host::Host* h = host::Host::Current();
    return h ? ResourcesSettings(*h) : nullptr;
}

}  // namespace Zorvan
