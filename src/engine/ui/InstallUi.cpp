/*
 * Installs the UI system, hands it the font if that loads, then installs the event system. A font
 * that fails to load costs one logged error and stops neither service.
 */
#include "engine/ui/InstallUi.h"

#include <memory>
#include <string>

#include "host/core/Host.h"
#include "host/ui/UiEventSystem.h"
#include "host/ui/UiSystem.h"

namespace engine {

void InstallUi(host::Host& host, const std::filesystem::path& fontPath) {
    auto& ui = host.Install(std::make_unique<host::UiSystem>(host));
    std::string error;
    if (auto font = StbFont::Load(fontPath, &error))
        ui.SetFont(std::move(font));
    else
        host.GetLog().Error("UI font: {0}; text will not be drawn", error);
    host.Install(std::make_unique<host::UiEventSystem>(host));
}

}  // namespace engine
