#pragma once

#include <memory>
#include <string>

namespace host {
class Host;
}

namespace app {

enum class TimeOfDay { Day, Dusk };

// "day" or "dusk"; false for anything else.
bool ParseTimeOfDay(const std::string& text, TimeOfDay& out);

// At dusk every scene that is loaded gets a low orange sun, a dark sky and dim ambient light, so
// headlights show on the road. Day leaves the scenes as authored.
void InstallTimeOfDay(host::Host& host, TimeOfDay time);

}  // namespace app
