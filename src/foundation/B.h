#pragma once

#include "foundation/Settings.h"

namespace Zorvan {

// The settings asset of the running host, loaded by name on first use and kept. None when the
// resources hold no "Settings" asset (the resources log that); the parts are then none too.
class B {
public:
    static GameBalance::Settings* Settings();
    static GameBalance::GameSettings* GameSettings();
    static GameBalance::ResourcesSettings* ResourcesSettings();
};

}  // namespace Zorvan
