#pragma once

#include <filesystem>

#include "engine/ui/StbFont.h"

namespace host {
class Host;
}

namespace engine {

// Installs the UI services: host::UiSystem (layout and draw list, with the font when it can be
// read; otherwise text draws nothing and one error says why) and host::UiEventSystem. Install the
// input service first, so pointers are read the frame they change.
void InstallUi(host::Host& host, const std::filesystem::path& fontPath = StbFont::DefaultPath);

}  // namespace engine
