#pragma once

#include <memory>
#include <string>
#include <vector>

#include "content/BodyPanel.h"
#include "content/BodyParams.h"
#include "feedback/CarLightType.h"
#include "host/math/Color.h"
#include "host/math/Quaternion.h"
#include "host/math/Vector3.h"
#include "host/mesh/Mesh.h"
#include "host/render/Material.h"

namespace content {

enum class PartRole { Group, Shell, Panel, Glass, Lamp, Wheel, Cabin, SteeringWheel, Collider };

// One node of a built body. Meshes are in the node's own frame; nodes other than lamps, wheels
// and the steering wheel sit at their parent's origin.
struct BodyPart {
    std::string name;
    int parent = -1;  // index of the parent part; -1: the body's root
    PartRole role = PartRole::Group;
    host::Vector3 position{0, 0, 0};
    host::Quaternion rotation = host::Quaternion::Identity();
    std::shared_ptr<host::Mesh> mesh{};  // none for a group
    std::shared_ptr<host::Material> material{};
    // Panels.
    PanelKind panel = PanelKind::Door;
    bool hinged = false;
    host::Vector3 hingePoint{0, 0, 0};
    host::Vector3 hingeAxis{0, 1, 0};
    // Lamps.
    Zorvan::CarLightType light = Zorvan::CarLightType::Main;
    host::Color litColor{1, 1, 1, 1};
    std::shared_ptr<host::Material> litMaterial{};  // the lens lit: the same with its glow
};

// Where a wheel stands and how far it may move: what the body leaves room for.
struct WheelSpot {
    std::string name;      // "FrontLeft", ...
    host::Vector3 centre;  // at rest on flat ground, body coordinates
    float radius = 0;
    float width = 0;
    float travel = 0;    // bump above rest
    float droop = 0;     // below rest
    float maxSteer = 0;  // deg either way
    bool left = false;
};

// A built body: the parts as a tree (parents before children), the coarse collider mesh and the
// wheels' places. Shared between every instance of the same parameters.
struct BodyModel {
    BodyParams params;  // resolved
    std::vector<BodyPart> parts;
    std::vector<WheelSpot> wheels;

    const BodyPart* Find(std::string_view name) const {
        for (const BodyPart& p : parts)
            if (p.name == name) return &p;
        return nullptr;
    }
};

}  // namespace content
