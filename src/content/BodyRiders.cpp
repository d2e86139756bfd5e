/*
 * Builds a BodyModel part by part from simple solids: each mesh is filled through kit calls,
 * closed with kit::Finish and then appended, and the index an append returns serves as the parent
 * of later parts. Both builders read model.params, which must already be resolved, because sizes
 * left at 0 would collapse the shapes. x points right, y up from the ground and z forward, and the
 * meshes made here hold their points in the model's coordinates unless they hang below the bike's
 * fork. BodyRig finds several of the bike's parts by name, so a renamed part is no longer handed
 * to the vehicle.
 */
#include <cmath>

#include "content/BodyPieces.h"
#include "content/MeshKit.h"

// The two bodies that are not cars: a motorbike with its rider, and a box trailer.
namespace content {

namespace {

using host::Quaternion;
using host::Vector3;
using Zorvan::CarLightType;

std::shared_ptr<host::Mesh> NewMesh(const char* name) {
    return std::make_shared<host::Mesh>(name);
}

}  // namespace

// The origin lies on the ground midway between the axles, and both axles are at height r. What
// steers is placed relative to the steering head, the rest relative to the origin.
void BuildMotorbike(BodyModel& model) {
    const BodyParams& p = model.params;
    const BodyMaterials mats = MakeBodyMaterials(p);
    const float r = p.WheelRadius, zf = p.Wheelbase / 2, zr = -p.Wheelbase / 2;
    // A bike 2.1 m long has scale 1, so the offsets multiplied by it are metres on a bike of that
    // length; at 1.68 m the scale is 0.8 and the head sits 0.512 m above the axles instead of
    // 0.64. Tube thicknesses and the rider's limbs are not scaled.
    const float scale = p.Length / 2.1f;
    const Vector3 head{0, r + 0.64f * scale, zf - 0.26f * scale};
    const Vector3 seatAt{0, r + 0.55f * scale, -0.3f * scale};

    auto frame = NewMesh("Frame");
    kit::AddTube(*frame, head, {0, r + 0.47f * scale, -0.25f * scale}, 0.03f);
    kit::AddTube(*frame, head, {0, r + 0.02f, 0.08f * scale}, 0.03f);
    kit::AddTube(*frame, {0, r + 0.47f * scale, -0.25f * scale}, {0, r + 0.5f * scale, zr + 0.12f}, 0.022f);
    kit::AddBox(*frame, {{0, r + 0.12f, 0.0f}, {}}, {0.3f, 0.32f * scale, 0.45f * scale});  // the engine
    kit::Finish(*frame);
    AddMeshPart(model, "Frame", -1, PartRole::Shell, frame, mats.trim);

    auto tank = NewMesh("Tank");
    kit::AddEllipsoid(*tank, {{0, r + 0.6f * scale, 0.18f * scale}, {}}, {0.17f, 0.12f, 0.3f * scale});
    kit::AddBox(*tank, {{0, r + 0.5f * scale, zr + 0.1f}, Quaternion::AngleAxis(-8, {1, 0, 0})},
                {0.2f, 0.06f, 0.35f});  // tail
    kit::Finish(*tank);
    AddMeshPart(model, "Tank", -1, PartRole::Shell, tank, mats.paint);
    auto seat = NewMesh("Seat");
    kit::AddBox(*seat, {seatAt, {}}, {0.28f, 0.08f, 0.5f * scale});
    kit::Finish(*seat);
    AddMeshPart(model, "Seat", -1, PartRole::Cabin, seat, mats.interior);
    auto exhaust = NewMesh("Exhaust");
    kit::AddTube(*exhaust, {0.15f, r - 0.02f, 0.05f}, {0.17f, r + 0.12f, zr + 0.05f}, 0.045f);
    kit::Finish(*exhaust);
    AddMeshPart(model, "Exhaust", -1, PartRole::Shell, exhaust, mats.chrome);

    // The fork and handlebar turn about the steering head.
    const int fork = AddMeshPart(model, "Fork", -1, PartRole::Group, nullptr, nullptr, head);
    // These points are relative to the fork, which stands at `head`. Subtracting `head` from the
    // front axle puts the lower ends at its height and z: at scale 1 that is 0.64 m below and 0.26
    // m ahead of the steering head. BodyRig searches for ForkLegs below Fork, so the parent
    // matters as much as the name.
    auto legs = NewMesh("ForkLegs");
    // Half the tyre's width plus 4 cm, so the legs pass on either side of the wheel however wide
    // it is.
    const float legX = p.WheelWidth / 2 + 0.04f;
    for (float x : {-legX, legX})
        kit::AddTube(*legs, {x, 0.06f, 0.0f}, {x, r - head.y, zf - head.z}, 0.025f);
    kit::Finish(*legs);
    AddMeshPart(model, "ForkLegs", fork, PartRole::Shell, legs, mats.chrome);
    auto bar = NewMesh("Handlebar");
    kit::AddTube(*bar, {-0.36f, 0, 0}, {0.36f, 0, 0}, 0.014f);
    for (float x : {-0.36f, 0.36f})
        kit::AddTube(*bar, {x * 0.8f, 0, 0}, {x, 0, 0}, 0.022f);
    kit::Finish(*bar);
    AddMeshPart(model, "Handlebar", fork, PartRole::SteeringWheel, bar, mats.trim, {0, 0.1f, -0.06f});
    AddLamp(model, fork, "Headlight", CarLightType::Main, p.HeadLamps, {0, -0.04f, 0.1f}, false);
    auto screen = NewMesh("Windscreen");
    kit::AddLens(*screen, {}, 0.17f, 0.12f, 3, 0.004f);
    kit::Finish(*screen);
    // The negative turn about x tips the top of the screen backwards, towards the rider.
    AddMeshPart(model, "Windscreen", fork, PartRole::Glass, screen, mats.glass, {0, 0.17f, 0.06f},
                Quaternion::AngleAxis(-35, {1, 0, 0}));
    AddLamp(model, fork, "IndicatorFL", CarLightType::TurnLeft, LampShape::Round, {-0.17f, -0.02f, 0.05f},
            false, 0.35f);
    AddLamp(model, fork, "IndicatorFR", CarLightType::TurnRight, LampShape::Round, {0.17f, -0.02f, 0.05f},
            false, 0.35f);

    // The two arms run back to the rear axle at (r, zr) and a cross tube joins their front ends.
    // It is a part of its own, not a piece of the frame, because BodyRig hands it to the bike as
    // the rear fork.
    auto arm = NewMesh("SwingArm");
    for (float x : {-0.1f, 0.1f})
        kit::AddTube(*arm, {x, r + 0.09f, -0.15f * scale}, {x, r, zr}, 0.025f);
    kit::AddTube(*arm, {-0.1f, r + 0.09f, -0.15f * scale}, {0.1f, r + 0.09f, -0.15f * scale}, 0.025f);
    kit::Finish(*arm);
    AddMeshPart(model, "SwingArm", -1, PartRole::Shell, arm, mats.trim);

    const float zTail = zr - 0.02f;
    const int lamps = AddPart(model, {.name = "Lamps"});
    AddLamp(model, lamps, "BrakeLight", CarLightType::Brake, p.TailLamps, {0, r + 0.56f * scale, zTail}, true,
            0.6f);
    AddLamp(model, lamps, "IndicatorRL", CarLightType::TurnLeft, LampShape::Round,
            {-0.14f, r + 0.53f * scale, zTail}, true, 0.35f);
    AddLamp(model, lamps, "IndicatorRR", CarLightType::TurnRight, LampShape::Round,
            {0.14f, r + 0.53f * scale, zTail}, true, 0.35f);

    // The rider, leaning to the bars.
    const int rider = AddPart(model, {.name = "Rider"});
    auto body = NewMesh("RiderBody");
    // The rider starts from the seat: the hip is 10 cm above the seat's centre and the other
    // joints follow from it, except the hands and the height of the feet.
    const Vector3 hip{0, seatAt.y + 0.1f, seatAt.z + 0.05f};
    const Vector3 shoulder{0, hip.y + 0.5f, hip.z + 0.22f};
    // From hip to shoulder the line rises 0.5 m and goes 0.22 m forward, a lean of about 24
    // degrees, so the 25 degree turn lays the torso along it.
    kit::AddEllipsoid(*body, {(hip + shoulder) * 0.5f, Quaternion::AngleAxis(25, {1, 0, 0})},
                      {0.19f, 0.3f, 0.13f});
    // The same offset from the head as the Handlebar part has from the fork, and 0.33 m is within
    // the grips, which run from 0.288 to 0.36 m. Move the bar and the hands must move too.
    const Vector3 hands{0.33f, head.y + 0.1f, head.z - 0.06f};
    for (float side : {-1.0f, 1.0f}) {
        const Vector3 s{side * 0.19f, shoulder.y - 0.04f, shoulder.z};
        const Vector3 elbow{side * 0.27f, (s.y + hands.y) / 2 - 0.05f, (s.z + hands.z) / 2};
        kit::AddTube(*body, s, elbow, 0.045f, 8);
        kit::AddTube(*body, elbow, {side * hands.x, hands.y, hands.z}, 0.04f, 8);
        const Vector3 h{side * 0.12f, hip.y, hip.z};
        const Vector3 knee{side * 0.2f, hip.y - 0.1f, hip.z + 0.42f};
        const Vector3 foot{side * 0.17f, r + 0.08f, hip.z + 0.2f};
        kit::AddTube(*body, h, knee, 0.07f, 8);
        kit::AddTube(*body, knee, foot, 0.055f, 8);
    }
    kit::Finish(*body);
    auto suit = std::make_shared<host::Material>(host::Color{0.16f, 0.18f, 0.26f, 1});
    suit->Name = "rider";
    suit->Smoothness = 0.35f;
    AddMeshPart(model, "Body", rider, PartRole::Cabin, body, suit);
    auto helmet = NewMesh("Helmet");
    kit::AddEllipsoid(*helmet, {shoulder + Vector3{0, 0.2f, 0.06f}, {}}, {0.14f, 0.15f, 0.16f});
    kit::Finish(*helmet);
    AddMeshPart(model, "Helmet", rider, PartRole::Cabin, helmet, mats.chrome);

    AddWheels(model, mats);
    auto collider = NewMesh("Collider");
    std::vector<std::vector<Vector3>> rings;
    // Rings from the front of the front tyre (f = 0) to the back of the rear tyre (f = 1). With a
    // wheelbase of 1.4 m and r = 0.3 m, z runs from 1.0 to -1.0.
    for (float f : {0.0f, 0.2f, 0.5f, 0.8f, 1.0f}) {
        const float z = zf + r - f * (2 * r + p.Wheelbase);
        // The hull reaches handlebar height ahead of the middle and drops to just above the seat
        // from the middle back. Every ring has its bottom 0.12 m above the ground.
        const float top = f < 0.5f ? head.y + 0.1f : seatAt.y + 0.05f;
        // Comparing floats for equality works here because f takes exactly the values listed in
        // the loop.
        const float half = (f == 0.0f || f == 1.0f) ? 0.05f : 0.2f;
        rings.push_back(kit::SuperRing(0, 0.5f * (0.12f + top), z, half, 0.5f * (top - 0.12f), 3, 10));
    }
    kit::AddClosedLoft(*collider, rings);
    kit::Finish(*collider);
    AddMeshPart(model, "Collider", -1, PartRole::Collider, collider, nullptr);
}

// The origin is on the ground below the middle of the box, whose ends are at half of Length either
// way; the drawbar and the coupling reach beyond it. model.wheels has to be filled beforehand, as
// the axle takes its place from the first wheel.
void BuildTrailer(BodyModel& model) {
    const BodyParams& p = model.params;
    const BodyMaterials mats = MakeBodyMaterials(p);
    const float zFront = p.Length / 2, zBack = -p.Length / 2;
    const float floorY = p.GroundClearance, topY = p.Height;
    const float half = p.Width / 2;
    const float cy = 0.5f * (floorY + topY), hy = 0.5f * (topY - floorY);

    auto box = NewMesh("Shell");
    std::vector<std::vector<Vector3>> rings;
    const int roll = 4;
    const float rr = 0.06f;
    // Each end is rounded over a quarter circle of radius rr. At the nose, a = 0 gives a ring at
    // zFront shrunk by 6 cm, 45 degrees one 1.8 cm back and shrunk by 1.8 cm, and 90 degrees the
    // full section 6 cm back. The tail counts kk down, so the rings run from front to back without
    // doubling over.
    for (int end = 0; end < 2; ++end)
        for (int k = 0; k <= roll; ++k) {
            const int kk = end ? roll - k : k;
            const float a = 0.5f * 3.14159265f * static_cast<float>(kk) / roll;
            const float pull = rr * (1 - std::sin(a));
            const float z = end ? zBack + rr * (1 - std::cos(a)) : zFront - rr * (1 - std::cos(a));
            rings.push_back(kit::SuperRing(0, cy, z, half - pull, hy - pull, p.Boxiness, 48));
        }
    kit::AddClosedLoft(*box, rings);
    kit::Finish(*box);
    AddMeshPart(model, "Shell", -1, PartRole::Shell, box, mats.paint);

    // The rear door, hinged on its right edge.
    auto door = NewMesh("DoorRear");
    // The door is 3 cm thick and centred 1.5 cm behind the box, so its inner face lies on the
    // box's flat end.
    kit::AddBox(*door, {{0, cy, zBack - 0.015f}, {}}, {2 * half * 0.86f, 2 * hy * 0.84f, 0.03f});
    kit::Finish(*door);
    BodyPart part;
    part.name = "DoorRear";
    part.role = PartRole::Panel;
    part.mesh = door;
    part.material = mats.paint;
    part.panel = PanelKind::Door;
    part.hinged = true;
    // Half the door's width is half * 0.86, so this is its right edge, at mid thickness. The
    // factor must match the one in the box above or the door swings about a point off its edge.
    part.hingePoint = {half * 0.86f, cy, zBack - 0.015f};
    part.hingeAxis = {0, 1, 0};
    AddPart(model, std::move(part));

    // Without wheels the axle goes to the middle of the box.
    const float axleZ = model.wheels.empty() ? 0 : model.wheels.front().centre.z;
    const float tube = 0.035f;
    auto axle = NewMesh("Axle");
    // Ends 1 cm short of the tyre's inner side: a track of 1.6 m and tyres 0.2 m wide give 0.69 m,
    // with the tyre starting at 0.7 m.
    const float axleEnd = p.Track / 2 - p.WheelWidth / 2 - 0.01f;
    kit::AddTube(*axle, {-axleEnd, p.WheelRadius, axleZ}, {axleEnd, p.WheelRadius, axleZ}, tube);
    // The height leaves room for full bump: with a radius of 0.3 m and 0.1 m of travel the tyre's
    // top reaches 0.7 m, and the guard's underside is at 0.735 m.
    for (float side : {-1.0f, 1.0f})  // mudguards over the wheels
        kit::AddBox(*axle, {{side * p.Track / 2, 2 * p.WheelRadius + p.SuspensionTravel + 0.05f, axleZ}, {}},
                    {p.WheelWidth + 0.06f, 0.03f, 2 * p.WheelRadius + 0.15f});
    kit::Finish(*axle);
    AddMeshPart(model, "Axle", -1, PartRole::Shell, axle, mats.trim);
    // The drawbar ends in the coupling; "Hitch" marks the point a towing car joins.
    const Vector3 hitch{0, 0.48f, zFront + p.FrontOverhang};
    auto drawbar = NewMesh("Drawbar");
    // Both bars start under the floor, 0.3 m behind the nose, and meet at the hitch in a V. On a
    // trailer FrontOverhang serves as the drawbar's reach ahead of the box.
    for (float side : {-1.0f, 1.0f})
        kit::AddTube(*drawbar, {side * half * 0.7f, floorY - 0.03f, zFront - 0.3f}, hitch, tube);
    kit::AddEllipsoid(*drawbar, {hitch + Vector3{0, 0.03f, 0.04f}, {}}, {0.05f, 0.05f, 0.08f});
    kit::Finish(*drawbar);
    AddMeshPart(model, "Drawbar", -1, PartRole::Shell, drawbar, mats.trim);
    // The offset repeats that of the coupling's ellipsoid, so the marker sits at its centre.
    AddMeshPart(model, "Hitch", -1, PartRole::Group, nullptr, nullptr, hitch + Vector3{0, 0.03f, 0.04f});

    const int lamps = AddPart(model, {.name = "Lamps"});
    // The door's outer face is at zBack - 0.03, so the lamps stand 5 mm behind it.
    const float y = floorY + 0.12f, z = zBack - 0.035f, x = half - 0.16f;
    AddLamp(model, lamps, "BrakeLightL", CarLightType::Brake, p.TailLamps, {-x, y, z}, true);
    AddLamp(model, lamps, "BrakeLightR", CarLightType::Brake, p.TailLamps, {x, y, z}, true);
    AddLamp(model, lamps, "IndicatorRL", CarLightType::TurnLeft, LampShape::Slim, {-x, y + 0.12f, z}, true,
            0.4f);
    AddLamp(model, lamps, "IndicatorRR", CarLightType::TurnRight, LampShape::Slim, {x, y + 0.12f, z}, true,
            0.4f);
    AddLamp(model, lamps, "ReverseLightL", CarLightType::Reverse, LampShape::Round, {-x + 0.28f, y, z}, true,
            0.5f);
    AddLamp(model, lamps, "ReverseLightR", CarLightType::Reverse, LampShape::Round, {x - 0.28f, y, z}, true,
            0.5f);

    AddWheels(model, mats);
    auto collider = NewMesh("Collider");
    // Two full sections without the rounding enclose the whole shell, with 16 points a ring
    // instead of 48. The door, drawbar and lamps stay outside this hull.
    std::vector<std::vector<Vector3>> coarse;
    for (float z2 : {zFront, zBack})
        coarse.push_back(kit::SuperRing(0, cy, z2, half, hy, p.Boxiness, 16));
    kit::AddClosedLoft(*collider, coarse);
    kit::Finish(*collider);
    AddMeshPart(model, "Collider", -1, PartRole::Collider, collider, nullptr);
}

}  // namespace content
