#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "host/core/Host.h"

namespace engine {

class Renderer;

struct ScreenshotOptions {
    int frames = 1;  // frames run (and drawn) before the picture is taken
    int width = 1280;
    int height = 720;
    std::filesystem::path out;       // the PNG to write
    float frameTime = 1.0f / 60.0f;  // s of game time per frame
    bool openGlEs = false;           // draw through an OpenGL ES 3.0 context (as phones do)
    // Called once the renderer exists, before the first frame (the app connects its UI overlay).
    std::function<void(Renderer&)> onRenderer;
    // Asked before the picture is written: false (the run met errors it has reported) writes
    // nothing and exits 2.
    std::function<bool()> mayWrite;
};

// `zorvan screenshot`: runs the host's loaded scene for `frames` frames with the OpenGL renderer
// offscreen and writes the last frame to a PNG (whole or not at all). Exit status: 0 written; 1 no
// OpenGL; 2 bad options, a refused write or a file that cannot be written. One line on stderr for each
// failure, one on stdout on success.
int Screenshot(host::Host& host, const ScreenshotOptions& options);

// "1280x720" -> 1280, 720. False (outputs untouched) for anything else or sizes outside 1..16384.
bool ParseSize(std::string_view text, int& width, int& height);

struct PlayOptions {
    int width = 1280;
    int height = 720;
    std::string title = "Zorvan";
    // Asked once per frame; true ends the loop (the window's close button always does).
    std::function<bool()> quitRequested;
    // Called once the renderer exists, before the first frame.
    std::function<void(Renderer&)> onRenderer;
    // Asked before the picture is written: false (the run met errors it has reported) writes
    // nothing and exits 2.
    std::function<bool()> mayWrite;
};

// `zorvan play`: runs the host's loaded scene in a window at real time until the window closes,
// capped at host::Application::TargetFrameRate() when one is set. Exit status 0; 2 with the line
// "zorvan play: no display (set DISPLAY or use 'zorvan run')" when there is no display; 1 when
// no OpenGL window can be opened.
int Play(host::Host& host, const PlayOptions& options);

}  // namespace engine
