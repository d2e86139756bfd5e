#pragma once

#include <cstdint>
#include <map>
#include <utility>

#include "host/input/KeyCode.h"

union SDL_Event;

namespace host {
class Host;
class Input;
}  // namespace host

namespace engine {

// Turns SDL events into the host's input state (host.Service<host::Input>()). The state is built
// from the events alone, never from SDL's own keyboard or mouse state, so events pushed by tests
// and tools act exactly like real ones. Positions become pixels from the bottom-left corner.
class SdlInput {
public:
    explicit SdlInput(host::Host& host);
    ~SdlInput();
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    void Handle(const SDL_Event& event);

    // The screen size used when an event's window is unknown (no video, pushed events): mouse y is
    // flipped against its height, finger positions are scaled to it.
    void SetScreenSize(int width, int height);

    // KeyCode::None for keys the game has no name for.
    static host::KeyCode KeyFromScancode(int scancode);

private:
    struct Screen {
        float width, height;  // pixels
        float scale;          // pixels per window point
    };
    Screen ScreenOf(std::uint32_t windowId) const;
    void Controller(const SDL_Event& event, host::Input& input);
    void Finger(const SDL_Event& event, host::Input& input);

    host::Host& host_;
    int width_ = 0;
    int height_ = 0;
    std::map<std::pair<std::int64_t, std::int64_t>, int> fingers_;  // (touch device, finger) -> finger id
    std::map<int, void*> controllers_;                              // instance id -> SDL_GameController
};

}  // namespace engine
