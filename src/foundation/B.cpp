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

GameBalance::Settings* B::Settings() {
    host::Host* h = host::Host::Current();
    if (!h) return nullptr;
    SettingsCache& cache = h->Statics<SettingsCache>();
    if (!cache.settings) cache.settings = host::Resources::Load<GameBalance::Settings>(*h, "Settings");
    return cache.settings.get();
}

GameBalance::GameSettings* B::GameSettings() {
    GameBalance::Settings* s = Settings();
    return s ? &s->GameSettings : nullptr;
}

GameBalance::ResourcesSettings* B::ResourcesSettings() {
    GameBalance::Settings* s = Settings();
    return s ? &s->ResourcesSettings : nullptr;
}

}  // namespace Zorvan
