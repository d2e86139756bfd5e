/*
 * Reads the roster's car descriptions by building each template briefly and inspecting its
 * components, without letting it wake. Some columns are copied from components; peak power, the
 * driven axles and body problems are worked out here. The order of the roster asset is kept, and a
 * car whose template cannot be built is left out.
 */
#include "app/RosterData.h"

#include <algorithm>

#include "content/BodyBuilder.h"
#include "content/BodyModel.h"
#include "content/CarBody.h"
#include "game/Roster.h"
#include "host/physics/RigidBody.h"
#include "host/reflect/EnumInfo.h"
#include "host/reflect/Resources.h"
#include "vehicle/CarController.h"
#include "vehicle/Wheel.h"

namespace app {

std::vector<RosterEntry> ReadRoster(host::Host& host) {
    std::vector<RosterEntry> out;
    const auto roster = host::Resources::Load<Roster>(host, "roster");
    if (!roster) return out;
    for (const auto& car : roster->Cars) {
        RosterEntry e;
        e.key = car.Key();
        host::Host::AwakeBatch batch(host);  // destroyed before the batch closes: nothing wakes
        host::Node* root = host::detail::BuildInstance(host, car.Key(), nullptr, nullptr, nullptr);
        if (!root) continue;
        e.name = root->Name();
        const auto* body = root->GetComponentInChildren<content::CarBody>(true);
        e.style = body ? std::string(host::EnumName(body->Params.Style)) : "-";
        if (body) e.bodyProblems = content::BodyParamsProblems(content::ResolveBodyParams(body->Params));
        if (const auto* rb = root->GetComponent<host::RigidBody>()) e.mass = rb->Mass;
        if (const auto* c = root->GetComponent<Zorvan::CarController>()) {
            // Full boost as a factor: an additional torque of 0.4 multiplies the curve by 1.4.
            const float turbo = c->Engine.EnableTurbo ? 1 + c->Engine.TurboAdditionalTorque : 1;
            // Power is torque times angular speed, taken at the curve's keys, whose time is in
            // thousands of rpm and whose value scales MaxMotorTorque. With 300 Nm, no turbo and a
            // key of 1 at 5, that is 300 * 5000 * 2 * pi / 60 / 1000, about 157 kW.
            for (const host::Keyframe& k : c->Engine.MotorTorqueFromRpmCurve.Keys())
                e.power = std::max(e.power, c->Engine.MaxMotorTorque * turbo * k.value * k.time * 1000 * 2 *
                                                3.14159265f / 60 / 1000);
        }
        // A built body places the wheels when it wakes, at its own spots; until then they sit
        // where the template left them, perhaps at the origin.
        const auto model = body && e.bodyProblems.empty()
                               ? content::BuildBody(content::ResolveBodyParams(body->Params))
                               : nullptr;
        // Finds a wheel's place along the car by matching its node name to the built body's spots.
        // Without a model or a matching name it uses the template's position.
        const auto axleZ = [&](const host::Node& node) {
            if (model)
                for (const content::WheelSpot& spot : model->wheels)
                    if (spot.name == node.Name()) return spot.centre.z;
            return node.LocalPosition().z;
        };
        // A driven wheel ahead of the origin (z > 0) marks the front, any other the rear. Driven
        // wheels at z = 1.3 and -1.3 set both flags: "AWD".
        bool front = false, rear = false;
        for (const auto* wheel : root->GetComponentsInChildren<Zorvan::Wheel>(true))
            if (wheel->DriveWheel) (axleZ(wheel->GetNode()) > 0 ? front : rear) = true;
        e.drive = front && rear ? "AWD" : (front ? "FWD" : (rear ? "RWD" : "none"));
        // Must come before the batch closes at the end of this pass, or the car would wake.
        host.Destroy(*root);
        out.push_back(std::move(e));
    }
    return out;
}

}  // namespace app
