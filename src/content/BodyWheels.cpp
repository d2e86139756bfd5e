/*
 * Builds the tyre, rim and brake disc meshes of a wheel and hangs them under one node per wheel
 * spot of the body model. Round parts are profiles of (x, radius) points turned about the X axis,
 * with boxes added for spokes and calliper. The rim's face lies towards +X, so wheels on the left
 * are turned half round about Y. One set of meshes is built per model and shared by its wheels.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "content/BodyPieces.h"
#include "content/MeshKit.h"

namespace content {

namespace {
constexpr float Pi = 3.14159265358979f;
}

WheelMeshes BuildWheelMeshes(float r, float w, int spokes) {
    WheelMeshes out;
    const float hw = w / 2;
    const float rimR = r * 0.66f;
    // Tyre: inner bead, sidewall, rounded shoulder, tread with two grooves, and back down.
    std::vector<host::Vector2> profile;
    // Traces a quarter circle of radius 0.03 from the tread's edge (k = 0: x = hw - 0.03, radius
    // r) to the sidewall (k = 4: x = hw, radius r - 0.03).
    auto shoulder = [&](float sign) {
        for (int k = 0; k <= 4; ++k) {
            const float a = 0.5f * Pi * static_cast<float>(k) / 4;
            profile.push_back({sign * (hw - 0.03f * (1 - std::sin(a))), r - 0.03f * (1 - std::cos(a))});
        }
    };
    profile.push_back({-hw + 0.01f, rimR});
    profile.push_back({-hw, rimR + 0.25f * (r - rimR)});
    profile.push_back({-hw - 0.008f, rimR + 0.6f * (r - rimR)});
    shoulder(-1);
    // The profile runs from -X to +X, but shoulder() goes from tread to sidewall, so its five
    // points are reversed on this side.
    std::reverse(profile.end() - 5, profile.end());
    for (float f : {-0.3f, -0.22f, -0.2f, 0.2f, 0.22f, 0.3f})
        profile.push_back({f * w, r});
    shoulder(1);
    profile.push_back({hw + 0.008f, rimR + 0.6f * (r - rimR)});
    profile.push_back({hw, rimR + 0.25f * (r - rimR)});
    profile.push_back({hw - 0.01f, rimR});
    out.tyre = std::make_shared<host::Mesh>("Tyre");
    // Indices into profile: three bead and sidewall points plus five shoulder points come first,
    // so the six tread points are 8 to 13. Adding points above means changing these too.
    const int treadFirst = 8, treadLast = 13;
    kit::AddLathe(*out.tyre, {}, profile, 48, [&](int segment, int point, float radius) {
        // Odd segments sit 0.008 lower, shoulder tops included, which makes blocks. They return
        // here, so the grooves at points 9 and 12 cut only even segments. The segment count must
        // stay even for the pattern to alternate where the ring closes.
        if (point >= treadFirst - 1 && point <= treadLast + 1 && segment % 2 == 1) return radius - 0.008f;
        if (point == treadFirst + 1 || point == treadLast - 1) return radius - 0.01f;  // grooves
        return radius;
    });
    kit::Finish(*out.tyre);

    // Rim: barrel inside the tyre, a dished face, spokes from hub to lip, the hub.
    out.rim = std::make_shared<host::Mesh>("Rim");
    const std::vector<host::Vector2> barrel = {{-hw + 0.02f, rimR - 0.02f}, {-hw + 0.02f, rimR + 0.005f},
                                               {hw - 0.03f, rimR + 0.005f}, {hw - 0.015f, rimR + 0.015f},
                                               {hw - 0.005f, rimR},         {hw - 0.02f, rimR - 0.03f}};
    kit::AddLathe(*out.rim, {}, barrel, 40);
    const float faceX = hw - 0.04f;
    const float hubR = rimR * 0.22f;
    for (int k = 0; k < spokes; ++k) {
        const float a = 2 * Pi * static_cast<float>(k) / static_cast<float>(spokes);
        const host::Vector3 dir{0, std::cos(a), std::sin(a)};
        kit::Frame f;
        // Midway between hubR and rimR - 0.03, to match the box's length below.
        f.origin = host::Vector3{faceX, 0, 0} + dir * (0.5f * (hubR + rimR - 0.03f));
        f.rotation = host::Quaternion::FromToRotation({0, 1, 0}, dir);
        // Spokes narrow as their number grows: 5 give a width of 0.065, 10 give 0.0425.
        kit::AddBox(*out.rim, f,
                    {0.025f, rimR - 0.03f - hubR, 0.045f * 5 / static_cast<float>(spokes) + 0.02f});
    }
    kit::AddLathe(*out.rim, {},
                  {{faceX - 0.03f, 0.001f},
                   {faceX - 0.03f, hubR},
                   {faceX + 0.015f, hubR},
                   {faceX + 0.02f, hubR * 0.4f},
                   {faceX + 0.02f, 0.001f}},
                  16);
    kit::Finish(*out.rim);

    // Brake disc behind the spokes.
    out.disc = std::make_shared<host::Mesh>("Disc");
    const float discR = rimR * 0.8f;
    kit::AddLathe(*out.disc, {}, {{-0.015f, hubR}, {-0.015f, discR}, {0.015f, discR}, {0.015f, hubR}}, 32);
    kit::AddBox(*out.disc, {{0, discR * 0.7f, -discR * 0.45f}, host::Quaternion::Identity()},
                {0.06f, 0.08f, 0.12f});  // the calliper
    kit::Finish(*out.disc);
    return out;
}

void AddWheels(BodyModel& model, const BodyMaterials& mats) {
    const BodyParams& p = model.params;
    const WheelMeshes meshes = BuildWheelMeshes(p.WheelRadius, p.WheelWidth, p.Spokes);
    for (const WheelSpot& spot : model.wheels) {
        const host::Quaternion turn =
            spot.left ? host::Quaternion::AngleAxis(180, {0, 1, 0}) : host::Quaternion::Identity();
        // This node has no mesh; its index is the parent of the three parts below.
        const int node =
            AddMeshPart(model, "Wheel" + spot.name, -1, PartRole::Wheel, nullptr, nullptr, spot.centre, turn);
        AddMeshPart(model, "Tyre", node, PartRole::Wheel, meshes.tyre, mats.tyre);
        AddMeshPart(model, "Rim", node, PartRole::Wheel, meshes.rim, mats.rim);
        AddMeshPart(model, "Disc", node, PartRole::Wheel, meshes.disc, mats.disc);
    }
}

}  // namespace content
