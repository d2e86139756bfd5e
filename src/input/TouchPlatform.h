#pragma once

#include "host/Host.h"
#include "host/Input.h"

namespace Zorvan {

// Whether the game runs with touches as its pointers (a phone, or a desktop emulating a finger).
// Without an input service there are no touches either.
inline bool IsTouchPlatform(const host::Host& host) {
    const host::Input* input = host.Service<host::Input>();
    return input && input->TouchSupported();
}

}  // namespace Zorvan
