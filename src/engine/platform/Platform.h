#pragma once

#include "host/core/Event.h"

union SDL_Event;

namespace host {
class Host;
}

namespace engine {

class SdlInput;

// SDL's event and game-controller subsystems for one host, and the one place SDL events are read
// (PumpEvents). The window belongs to the renderer, which starts SDL's video subsystem itself
// (SDL_InitSubSystem / SDL_QuitSubSystem, never SDL_Quit) and follows window events through
// OnEvent.
class Platform {
public:
    struct Options {
        bool touch = false;  // desktop: the mouse acts as finger 0 and the game runs its touch layout
    };

    // Installs, into the host: a host::Input (unless one is there), this platform and an SdlInput.
    // The platform stays installed even when SDL cannot start (the game then runs without devices).
    static Platform& Install(host::Host& host, const Options& options);
    static Platform& Install(host::Host& host) { return Install(host, Options{}); }

    explicit Platform(host::Host& host);
    ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    // SDL's event queue is available.
    bool Ready() const { return events_; }
    // Game controllers (and hot-plugging) work.
    bool Gamepads() const { return gamepads_; }

    // Every event read, after the input saw it (window resizes, focus, drops).
    host::Event<const SDL_Event&> OnEvent;

private:
    host::Host& host_;
    bool events_ = false;
    bool gamepads_ = false;
};

// Reads every pending SDL event: input events reach the host's SdlInput, then every event goes to
// Platform::OnEvent; a quit request sets `quit`. Call once per frame before Host::Frame. Returns the
// number of events read (0 when the platform is not ready).
int PumpEvents(host::Host& host, bool& quit);

}  // namespace engine
