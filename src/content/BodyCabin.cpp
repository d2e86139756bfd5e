/*
 * Furnishes the cabin of a car body with seats, a dashboard and a steering wheel, placed from the
 * loft layout so that they follow the screen, belt and roof lines. A meshless "Cabin" part goes in
 * first, since the others name it as parent by its index. Each mesh is filled with kit shapes,
 * closed with kit::Finish and then added to the model.
 */
#include <algorithm>
#include <cmath>

#include "content/BodyPieces.h"
#include "content/MeshKit.h"

namespace content {

void AddCabin(BodyModel& model, const LoftLayout& l, const BodyMaterials& mats) {
    const BodyParams& p = model.params;
    const int cabin = AddPart(model, {.name = "Cabin"});
    const float floorY = p.GroundClearance + 0.14f;
    const float seatX = l.halfWidth * 0.42f;
    const float zDash = l.Z(l.screenBase) - 0.38f;
    // Forward is +z, so min picks the place further back: the seat stays at least 0.75 behind the
    // dashboard however far forward the screen's top lies.
    const float zSeat = std::min(l.Z(l.screenTop) - 0.35f, zDash - 0.75f);
    const float seatH = std::clamp(l.beltY - floorY - 0.3f, 0.1f, 0.32f);

    auto seats = std::make_shared<host::Mesh>("Seats");
    auto seat = [&](float x, float z, float width) {
        kit::AddBox(*seats, {{x, floorY + seatH, z}, host::Quaternion::Identity()}, {width, 0.12f, 0.5f});
        const LoftSection over = SectionAt(l, l.zNose - (z - 0.3f));  // the roof above the seat's back
        // A roof at 1.4 over a cushion at 0.6 gives 1.4 - 0.2 - 0.6 = 0.6; under a very low roof
        // the 0.2 minimum wins over the headroom.
        const float backH = std::clamp(over.yb + over.h - 0.2f - (floorY + seatH), 0.2f, 0.6f);
        kit::Frame back{{x, floorY + seatH + 0.02f + backH / 2, z - 0.27f},
                        host::Quaternion::AngleAxis(-12, {1, 0, 0})};
        kit::AddBox(*seats, back, {width, backH, 0.1f});
    };
    seat(-seatX, zSeat, 0.5f);
    seat(seatX, zSeat, 0.5f);
    const float zRear = zSeat - 0.85f;
    if (l.doors == 4 && zRear > l.Z(l.roofEnd) + 0.15f) seat(0, zRear, 2 * seatX + 0.45f);
    kit::Finish(*seats);
    AddMeshPart(model, "Seats", cabin, PartRole::Cabin, seats, mats.interior);

    auto dash = std::make_shared<host::Mesh>("Dashboard");
    const float dashY = l.beltY - 0.1f;
    kit::AddBox(*dash, {{0, dashY, zDash}, host::Quaternion::Identity()},
                {2 * l.halfWidth * 0.8f, 0.2f, 0.4f});
    kit::Finish(*dash);
    AddMeshPart(model, "Dashboard", cabin, PartRole::Cabin, dash, mats.interior);

    // The steering wheel turns about its own z: the column's axis, down and forward.
    auto wheel = std::make_shared<host::Mesh>("SteeringWheel");
    const float radius = 0.18f;
    kit::AddTorus(*wheel, {}, radius, 0.016f);
    for (float angle : {90.0f, 210.0f, 330.0f}) {
        const float a = angle * 3.14159265f / 180;
        kit::AddTube(*wheel, {0, 0, 0}, {radius * std::cos(a), radius * std::sin(a), 0}, 0.012f, 6);
    }
    kit::AddTube(*wheel, {0, 0, -0.02f}, {0, 0, 0.03f}, 0.04f, 10);
    kit::Finish(*wheel);
    // FitCarToBody finds this part by its name under "Cabin" and reads its position to place the
    // driver's view.
    AddMeshPart(model, "SteeringWheel", cabin, PartRole::SteeringWheel, wheel, mats.trim,
                {-seatX, dashY + 0.12f, zDash - 0.32f}, host::Quaternion::AngleAxis(25, {1, 0, 0}));
}

}  // namespace content
