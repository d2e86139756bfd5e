/*
 * Starts SDL's event and controller subsystems for a host and drains the event queue. Install puts
 * the input state, the platform and the SDL translator into the host; PumpEvents then feeds each
 * polled event to the translator first and to OnEvent listeners second.
 */
#include "engine/platform/Platform.h"

#include <SDL.h>

#include <memory>
#include <string_view>

#include "engine/platform/SdlInput.h"
#include "host/core/Host.h"
#include "host/input/Input.h"

namespace engine {

Platform::Platform(host::Host& host) : host_(host) {
    // We emulate touch from the mouse ourselves (--touch); SDL's copy would double it.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    events_ = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
    if (!events_) {
        host_.GetLog().Error("SDL events are unavailable: {0}", SDL_GetError());
        return;
    }
    // Reached only with events running; a failure here costs the gamepads but leaves the platform
    // ready.
    gamepads_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!gamepads_) host_.GetLog().Warning("Gamepads are unavailable: {0}", SDL_GetError());
}

// SDL counts subsystem starts, so only those that succeeded here are given back.
Platform::~Platform() {
    if (gamepads_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (events_) SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

Platform& Platform::Install(host::Host& host, const Options& options) {
    host::Input* input = host.Service<host::Input>();
    if (!input) input = &host.Install(std::make_unique<host::Input>(host));
    input->SetTouchEmulation(options.touch);
    const std::string_view os = SDL_GetPlatform();
    input->SetTouchPlatform(os == "Android" || os == "iOS");
    Platform& platform = host.Install(std::make_unique<Platform>(host));
    host.Install(std::make_unique<SdlInput>(host));  // after the platform: closes its pads first
    return platform;
}

int PumpEvents(host::Host& host, bool& quit) {
    Platform* platform = host.Service<Platform>();
    // Without a ready platform the queue is not touched and quit keeps its value.
    if (!platform || !platform->Ready()) return 0;
    SdlInput* input = host.Service<SdlInput>();
    int count = 0;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        ++count;
        // Polling goes on after a quit request, so the rest of the queue is still delivered.
        if (e.type == SDL_QUIT) quit = true;
        if (input) input->Handle(e);
        platform->OnEvent.SafeInvoke(e);
    }
    return count;
}

}  // namespace engine
