#pragma once

#include <array>
#include <vector>

#include "content/BodyParams.h"
#include "host/math/Vector3.h"

namespace content {

// The car body as a loft: cross-sections along s (metres back from the nose). Each section is a
// lower body (a superellipse from the sill line to the shoulder) with a greenhouse on top (a
// narrower superellipse quadrant from the belt to the roof, of height 0 where there is no cabin).
// Half a ring runs from the bottom centre (k = 0) to the roof centre (k = HalfRing), in bands
// whose ends are the cut lines of the panels, so every cut is a line of the grid.
struct LoftBands {
    static constexpr int Floor = 4;       // bottom centre to the sill
    static constexpr int Sill = 10;       // sill to the bumpers' top
    static constexpr int Shoulder = 24;   // bumpers' top to the shoulder (the belt, under glass)
    static constexpr int Trim = 26;       // belt trim under the side glass
    static constexpr int SideGlass = 35;  // side glass up to the roof's edge
    static constexpr int HalfRing = 44;   // roof edge to the roof's centre
    static constexpr int Ring = 2 * HalfRing;
};

struct LoftSection {
    float a = 1;       // half-width of the lower body
    float y0 = 0;      // bottom line
    float yb = 1;      // shoulder line (top of the lower body)
    float h = 0;       // greenhouse height above the shoulder
    float ag = 0.8f;   // greenhouse half-width at its base
    float n = 3;       // exponent of the lower body
    float ng = 3;      // exponent of the greenhouse
    float tumble = 0;  // inward lean of the greenhouse at the roof (share of ag)
    float pull = 0;    // rounding of the nose and tail: the section drawn in by this much
    // The lower body tucks in over the tyres: below tuckTop its half-width shrinks smoothly to
    // tuckShare of itself at the bottom line, so the tyres show under it from behind.
    float tuckTop = 0;
    float tuckShare = 1;
};

// Where the body's features stand, from resolved parameters.
struct LoftLayout {
    BodyParams p;
    float length = 0, halfWidth = 0, zNose = 0;
    float roofY = 0, beltY = 0, deckY = 0, noseY = 0, tailY = 0;
    // Stations along s.
    float bumperFront = 0, screenBase = 0, screenTop = 0, roofEnd = 0, rearBase = 0, bumperRear = 0;
    float doorFront = 0, pillarB = 0, doorRear = 0, quarterEnd = 0;
    float rollFront = 0, rollRear = 0;
    float pillarWidth = 0.07f;
    bool tailgate = false;  // the boot lid carries the rear window (hatchbacks, estates, SUVs, vans)
    bool pickupBed = false;
    int doors = 4;
    // Wheels and their arches.
    std::array<float, 2> axleZ{};  // front, rear
    float wheelRadius = 0, archRadius = 0;
    std::array<float, 2> archInner{};  // |x| from which the arch is cut, front and rear
    float halfTrack = 0, wheelWidth = 0;

    float Z(float s) const { return zNose - s; }
};

LoftLayout MakeLoftLayout(const BodyParams& resolved);
LoftSection SectionAt(const LoftLayout& layout, float s);
// The share of its half-width a section's lower body keeps at height y (1 above the tuck).
float TuckAt(const LoftSection& section, float y);
// The point of ring index k (0 .. HalfRing) on the right side of a section, before rounding and
// arches; mirror x for the left side.
void HalfRingPoint(const LoftSection& section, int k, float& x, float& y);
// The stations of the fine loft: every cut, the rounded ends, and fill at most `spacing` apart.
std::vector<float> LoftStations(const LoftLayout& layout, float spacing);
// A section's point with the ends drawn in (x and y) and the wheel arches cut.
host::Vector3 LoftPoint(const LoftLayout& layout, const LoftSection& section, float s, int k, bool left);
// True when the point lies in a wheel arch (it was lifted to the arch line).
bool LiftToArch(const LoftLayout& layout, host::Vector3& p);

}  // namespace content
