/*
 * Adds a car's lamps and grille. AddCarLamps works out the places from the loft sections at nose
 * and tail and from the half width and half height of the chosen lamp shape; AddLamp then builds
 * the mesh, the off and lit materials and the part. Each place is found for one side and mirrored
 * by the sign of x. The min and max limits matter on low or narrow bodies, where the preferred
 * place would not fit.
 */
#include <algorithm>
#include <cmath>

#include "content/BodyPieces.h"
#include "content/MeshKit.h"

namespace content {

namespace {

using Zorvan::CarLightType;

// The colour of the lens itself, and the emission it gives off when on, which goes above 1.
struct LampLook {
    host::Color lens, lit;
};

LampLook LookOf(CarLightType type) {
    switch (type) {
        case CarLightType::Brake:
            return {{0.5f, 0.03f, 0.03f, 1}, {2.0f, 0.1f, 0.05f, 1}};
        case CarLightType::Reverse:
            return {{0.82f, 0.82f, 0.85f, 1}, {1.6f, 1.6f, 1.6f, 1}};
        case CarLightType::TurnLeft:
        case CarLightType::TurnRight:
            return {{0.85f, 0.42f, 0.05f, 1}, {2.0f, 1.0f, 0.1f, 1}};
        default:
            return {{0.92f, 0.92f, 0.88f, 1}, {1.8f, 1.75f, 1.5f, 1}};
    }
}

void SizeOf(LampShape shape, float& hw, float& hh, float& n) {
    switch (shape) {
        case LampShape::Round:
            hw = 0.085f, hh = 0.085f, n = 2;
            break;
        case LampShape::Slim:
            hw = 0.2f, hh = 0.045f, n = 4;
            break;
        default:
            hw = 0.14f, hh = 0.07f, n = 5;
            break;  // Rectangle
    }
}

}  // namespace

void AddLamp(BodyModel& model, int parent, std::string name, CarLightType type, LampShape shape,
             const host::Vector3& position, bool facingBack, float scale) {
    float hw = 0, hh = 0, n = 2;
    SizeOf(shape, hw, hh, n);
    auto mesh = std::make_shared<host::Mesh>(name);
    kit::AddLens(*mesh, {}, hw * scale, hh * scale, n, 0.03f);
    kit::Finish(*mesh);
    const LampLook look = LookOf(type);
    auto material = std::make_shared<host::Material>(look.lens);
    material->Name = name;
    material->Smoothness = 0.9f;
    material->EmissionColor = {0, 0, 0, 1};
    BodyPart part;
    // The name is moved only now, as the mesh and the material above needed it too.
    part.name = std::move(name);
    part.parent = parent;
    part.role = PartRole::Lamp;
    part.position = position;
    // The lens is built facing forward, so a rear lamp is turned half round about the vertical.
    part.rotation = facingBack ? host::Quaternion::AngleAxis(180, {0, 1, 0}) : host::Quaternion::Identity();
    part.mesh = mesh;
    part.material = material;
    part.light = type;
    part.litColor = look.lit;
    // Copied while the emission is still black and lit afterwards, so the two materials differ in
    // emission alone.
    part.litMaterial = std::make_shared<host::Material>(*material);
    part.litMaterial->EmissionColor = look.lit;
    AddPart(model, std::move(part));
}

void AddCarLamps(BodyModel& model, const LoftLayout& l, std::shared_ptr<host::Material> grille) {
    const BodyParams& p = model.params;
    const LoftSection nose = SectionAt(l, 0), tail = SectionAt(l, l.length);
    const int lamps = AddPart(model, {.name = "Lamps"});
    // Front: headlights high on the nose face, indicators outboard below them.
    {
        float hw = 0, hh = 0, n = 0;
        SizeOf(p.HeadLamps, hw, hh, n);
        const float bottom = nose.y0 + 0.55f * (nose.yb - nose.y0);
        // Halfway up from bottom, but with at least 0.06 left above the lamp. With y0 = 0.2 and yb
        // = 0.8, bottom is 0.53 and the middle 0.665; a round lamp (hh 0.085) is held down to
        // 0.655.
        const float y = std::min(bottom + 0.5f * (nose.yb - bottom), nose.yb - hh - 0.06f);
        const float faceHalf = (nose.a - l.rollFront) * TuckAt(nose, y - hh);
        // On a narrow nose the second limit wins and keeps each lamp's inner edge 0.1 from the
        // centre line, so the two can't overlap.
        const float x = std::max(faceHalf - hw - 0.06f, hw + 0.1f);
        const float z = l.zNose + 0.005f;
        AddLamp(model, lamps, "HeadlightL", CarLightType::Main, p.HeadLamps, {-x, y, z}, false);
        AddLamp(model, lamps, "HeadlightR", CarLightType::Main, p.HeadLamps, {x, y, z}, false);
        const float xi = std::min(faceHalf - 0.06f, x + hw * 0.4f);
        const float yi = y - hh - 0.07f;
        AddLamp(model, lamps, "IndicatorFL", CarLightType::TurnLeft, LampShape::Slim, {-xi, yi, z}, false,
                0.35f);
        AddLamp(model, lamps, "IndicatorFR", CarLightType::TurnRight, LampShape::Slim, {xi, yi, z}, false,
                0.35f);
        // Fills the gap between the headlamps, less 0.05 on either side, with a minimum full width
        // of 0.24.
        const float grilleHalf = std::max(0.12f, x - hw - 0.05f);
        auto mesh = std::make_shared<host::Mesh>("Grille");
        kit::AddLens(*mesh, {}, grilleHalf, std::max(0.035f, 0.8f * hh), 6, 0.02f);
        kit::Finish(*mesh);
        AddMeshPart(model, "Grille", -1, PartRole::Shell, mesh, std::move(grille),
                    {0, y - 0.01f, z - 0.003f});
    }
    // Rear: brake lights at the corners, indicators above them, reversing lights inboard.
    {
        float hw = 0, hh = 0, n = 0;
        SizeOf(p.TailLamps, hw, hh, n);
        const float top = l.pickupBed ? tail.yb : tail.yb + tail.h;
        const float bump = tail.y0 + 0.55f * (tail.yb - tail.y0);
        // The second limit leaves room for the indicator: with hh = 0.07, y is at most top - 0.24,
        // which puts the indicator's centre (y + 0.12) at top - 0.12 or lower.
        const float y = std::min(bump + hh + 0.06f, top - 2 * hh - 0.1f);
        // Inboard of where the lower body tucks in under the lamp, clear of the sight lines to the tyres.
        const float faceHalf = (tail.a - l.rollRear) * TuckAt(tail, y - hh);
        const float x = std::max(faceHalf - hw - 0.05f, hw + 0.12f);
        const float z = -(l.length - l.zNose) - 0.005f;
        AddLamp(model, lamps, "BrakeLightL", CarLightType::Brake, p.TailLamps, {-x, y, z}, true);
        AddLamp(model, lamps, "BrakeLightR", CarLightType::Brake, p.TailLamps, {x, y, z}, true);
        const float yi = y + hh + 0.05f;
        AddLamp(model, lamps, "IndicatorRL", CarLightType::TurnLeft, LampShape::Slim, {-x, yi, z}, true,
                0.4f);
        AddLamp(model, lamps, "IndicatorRR", CarLightType::TurnRight, LampShape::Slim, {x, yi, z}, true,
                0.4f);
        // A half-size round lamp reaches 0.0425 to each side, so at the 0.12 minimum the pair
        // still clears the centre line.
        const float xr = std::max(x - hw - 0.09f, 0.12f);
        AddLamp(model, lamps, "ReverseLightL", CarLightType::Reverse, LampShape::Round, {-xr, y, z}, true,
                0.5f);
        AddLamp(model, lamps, "ReverseLightR", CarLightType::Reverse, LampShape::Round, {xr, y, z}, true,
                0.5f);
    }
}

}  // namespace content
