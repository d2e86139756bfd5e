#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "app/Game.h"

namespace app {

struct CrashOptions {
    std::string car;
    float speed = 50;           // km/h
    float angle = 0;            // deg: 0 nose first, 90 right side first, 180 tail first
    std::string into = "wall";  // wall, car or pole
    std::filesystem::path out;  // a picture of the car after the crash; empty: none
    float seconds = 3;          // s after the car is let go
    std::string body;           // a built body of this style in place of the template's look
};

// What a crash did to the car.
struct CrashReport {
    struct Part {
        std::string name;  // the part's path below the car
        float before = 0, after = 0;
    };
    std::vector<Part> parts;  // every damageable part, in hierarchy order
    std::vector<std::string> loosened, detached, brokenGlass;
    float maxDisplacement = 0;  // m, the largest vertex move of any deformable mesh
    std::string maxDisplacementMesh;
    float engineHealth = 1;    // 0..1
    float impactSpeed = 0;     // km/h at the first contact
    std::vector<float> verts;  // every deformable vertex after the crash, for comparing runs
};

// Drives the car into the obstacle headless; false (with the reason printed) when the car or the
// scene cannot be set up, or the picture cannot be written.
bool RunCrash(const GameOptions& game, const CrashOptions& options, CrashReport& report);
// The crash command: the report as text on standard output; 0, or 2 on bad input.
int Crash(const GameOptions& game, const CrashOptions& options);

}  // namespace app
