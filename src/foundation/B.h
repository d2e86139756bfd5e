#pragma once

#include "foundation/Settings.h"

namespace host {
class Host;
}

namespace Zorvan {

// The settings asset of the running host, loaded by name on first use and kept. None when the
// resources hold no "Settings" asset (the resources log that); the parts are then none too.
// Components pass their own host; the bare forms read the current one.
class B {
public:
    static GameBalance::Settings* Settings();
    static GameBalance::GameSettings* GameSettings();
    static GameBalance::ResourcesSettings* ResourcesSettings();
    static GameBalance::Settings* Settings(host::Host& host);
    static GameBalance::GameSettings* GameSettings(host::Host& host);
    static GameBalance::ResourcesSettings* ResourcesSettings(host::Host& host);
};

}  // namespace Zorvan
