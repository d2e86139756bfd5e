/*
 * Puts a car's nodes where its built body needs them: anchored nodes first, then wheels, headlamp
 * beams, and the steering wheel with the driver's view. Nodes are matched by name among direct
 * children, and those not found are skipped or, for a few, created. The fit can run again on the
 * same car or on a copy: anchors remember how far they have moved, wheels already moved are
 * dressed where they are, and references already set are kept.
 */
#include "content/BodyFit.h"

#include <algorithm>
#include <limits>
#include <string>

#include "content/BodyAnchor.h"
#include "content/BodyBuilder.h"
#include "content/BodyRig.h"
#include "feedback/LightObject.h"
#include "host/core/Host.h"
#include "host/core/Node.h"
#include "host/render/Light.h"
#include "host/wheels/WheelCollider.h"
#include "vehicle/CarController.h"
#include "vehicle/Wheel.h"

namespace content {

namespace {

host::Node* Child(host::Node& parent, std::string_view name) {
    for (std::size_t i = 0; i < parent.ChildCount(); ++i)
        if (parent.GetChild(i).Name() == name) return &parent.GetChild(i);
    return nullptr;
}

// The z of the body's nose and tail: the shell and its panels (bumpers stand proud of the shell).
std::pair<float, float> NoseAndTail(const BodyModel& model) {
    // Starting from the opposite extremes leaves nose below tail when no part counts, which
    // MoveAnchors takes as nothing to fit to.
    float nose = std::numeric_limits<float>::lowest(), tail = std::numeric_limits<float>::max();
    for (const BodyPart& part : model.parts) {
        if ((part.role != PartRole::Shell && part.role != PartRole::Panel) || !part.mesh) continue;
        nose = std::max(nose, part.mesh->bounds.Max().z);
        tail = std::min(tail, part.mesh->bounds.Min().z);
    }
    return {nose, tail};
}

void MoveAnchors(const BodyModel& model, host::Node& car) {
    const std::vector<BodyAnchor*> anchors = car.GetComponentsInChildren<BodyAnchor>(true);
    if (anchors.empty()) return;
    const auto [nose, tail] = NoseAndTail(model);
    if (nose < tail) return;
    for (BodyAnchor* anchor : anchors) {
        // With the nose at 2.5 and At = 2.0, the first run shifts by 0.5 and records it in Moved;
        // the next gets 2.5 - 2.0 - 0.5 = 0 and leaves the node alone.
        const float shift = (anchor->To == BodyEnd::Nose ? nose : tail) - anchor->At - anchor->Moved;
        if (shift == 0) continue;
        host::Node& node = anchor->GetNode();
        node.SetPosition(node.Position() + car.TransformVector({0, 0, shift}));
        anchor->Moved += shift;
    }
}

}  // namespace

void FitCarToBody(host::Host& host, const BodyModel& model, host::Node& car) {
    host::Node* built = Child(car, "BuiltBody");
    // A vehicle with a BodyRig (a trailer, a motorbike) takes its parts from the body itself.
    if (!built || car.GetComponent<BodyRig>()) return;
    MoveAnchors(model, car);
    for (const WheelSpot& spot : model.wheels) {
        host::Node* node = Child(car, spot.name);
        auto* collider = node ? node->GetComponent<host::WheelCollider>() : nullptr;
        if (!collider) continue;
        // The wheel hangs below its collider node by the travel left at the target position: a
        // distance of 0.2 with a target of 0.5 gives 0.1, so the node goes 0.1 above the wheel's
        // centre.
        const float drop = collider->SuspensionDistance * (1 - collider->SuspensionSpring.TargetPosition);
        node->SetLocalPosition(spot.centre + host::Vector3{0, drop, 0});
        collider->Radius = spot.radius;
        auto* wheel = node->GetComponent<Zorvan::Wheel>();
        if (!wheel) continue;
        host::Node* view = wheel->WheelView.Get();
        if (!view) {
            view = &host.CreateNode("View", node);
            wheel->WheelView = view;
        }
        const std::string visual = "Wheel" + spot.name;
        if (host::Node* shown = Child(*built, visual)) {
            // This takes the wheel out of the body's group, so a later run no longer finds it
            // there and goes to the branch below.
            shown->SetParent(view, false);
            shown->SetLocalPosition({0, 0, 0});
        } else if (host::Node* copied = Child(*view, visual)) {
            DressBodyBranch(model, visual, *copied);  // a copy of a car brings its wheels along
        }
    }
    // Headlight beams the template places light up with the built headlamp on their side.
    for (auto* lamp : built->GetComponentsInChildren<Zorvan::LightObject>(true)) {
        if (lamp->CarLightType != Zorvan::CarLightType::Main || lamp->LightGO) continue;
        const bool left = car.InverseTransformPoint(lamp->GetNode().Position()).x < 0;
        host::Node* beam = Child(car, left ? "BeamLeft" : "BeamRight");
        if (auto* light = beam ? beam->GetComponent<host::Light>() : nullptr) lamp->LightGO = light;
    }
    auto* controller = car.GetComponent<Zorvan::CarController>();
    const BodyPart* steering = model.Find("SteeringWheel");
    host::Node* cabin = Child(*built, "Cabin");
    host::Node* wheelNode = cabin ? Child(*cabin, "SteeringWheel") : nullptr;
    if (!controller || !steering || !wheelNode) return;
    if (!controller->SteerWheel) controller->SteerWheel = wheelNode;
    if (!controller->FirstPersonCameraPos) {
        host::Node* seat = Child(car, "Seat");
        if (!seat) seat = &host.CreateNode("Seat", &car);
        // The view point is 0.16 above and 0.5 behind the steering wheel. The part's position can
        // serve as a place in the car because the Cabin group adds no offset.
        seat->SetLocalPosition(steering->position + host::Vector3{0, 0.16f, -0.5f});
        controller->FirstPersonCameraPos = seat;
    }
}

}  // namespace content
