/*
 * Fills the menu's two sets of show cars and keeps the captions of the selected ones up to date.
 * Awake builds each roster car briefly to read its body parameters and caption, destroys it, and
 * makes two inactive slots that carry only the body. Update then uses the manager's selection
 * numbers to look up captions_, which holds one entry per roster car in roster order.
 */
#include "content/RosterDisplay.h"

#include <algorithm>
#include <cstdio>

#include "content/CarBody.h"
#include "host/core/Host.h"
#include "host/core/Log.h"
#include "host/physics/RigidBody.h"
#include "host/reflect/EnumInfo.h"
#include "host/reflect/Resources.h"
#include "vehicle/CarController.h"
#include "vehicle/Wheel.h"

namespace content {

namespace {

// "Vireo GT · Hatchback · 186 kW · FWD · 1230 kg", read from the car's template.
std::string Caption(const host::Node& car, const BodyParams* params) {
    // Peak power in watts, tried at the curve's keys only, not between them. Power is torque times
    // angular speed, and a key's time counts thousands of rpm: 300 Nm without turbo, value 1 at
    // time 6, gives 300 * 6000 * 2 * pi / 60 = 188496, printed as 188 kW.
    float power = 0;
    if (const auto* c = car.GetComponent<Zorvan::CarController>()) {
        const float turbo = c->Engine.EnableTurbo ? 1 + c->Engine.TurboAdditionalTorque : 1;
        for (const host::Keyframe& k : c->Engine.MotorTorqueFromRpmCurve.Keys())
            power = std::max(
                power, c->Engine.MaxMotorTorque * turbo * k.value * k.time * 1000 * 2 * 3.14159265f / 60);
    }
    bool front = false, rear = false;
    // A driven wheel ahead of the car's origin (z > 0) counts as front, any other as rear.
    for (const auto* wheel : car.GetComponentsInChildren<Zorvan::Wheel>(true))
        if (wheel->DriveWheel) (wheel->GetNode().LocalPosition().z > 0 ? front : rear) = true;
    const auto* rb = car.GetComponent<host::RigidBody>();
    char text[160];
    std::snprintf(text, sizeof text, "%s  -  %s  -  %.0f kW  -  %s  -  %.0f kg", car.Name().c_str(),
                  params ? std::string(host::EnumName(params->Style)).c_str() : "car", power / 1000,
                  front && rear ? "AWD" : (front ? "FWD" : "RWD"), rb ? rb->Mass : 0.0f);
    return text;
}

}  // namespace

void RosterDisplay::Awake() {
    host::Host& h = GetHost();
    const Roster* roster = RosterAsset.Get(h);
    auto* manager = GetNode().GetComponent<MenuMAnager>();
    if (!roster || !manager) {
        // Returning here leaves captions_ empty, which also keeps Update idle.
        h.GetLog().Error("[{0}] RosterDisplay needs the roster and a MenuMAnager on its node",
                         GetNode().Name());
        return;
    }
    manager->araba.clear();
    manager->aaraba.clear();
    captions_.clear();
    int n = 0;
    for (const auto& car : roster->Cars) {
        BodyParams params;
        bool bodied = false;
        {
            host::Host::AwakeBatch batch(h);  // destroyed before the batch closes: nothing wakes
            if (host::Node* made = host::detail::BuildInstance(h, car.Key(), nullptr, nullptr, nullptr)) {
                const auto* body = made->GetComponentInChildren<CarBody>(true);
                if (body) params = body->Params, bodied = true;
                captions_.push_back(Caption(*made, body ? &body->Params : nullptr));
                h.Destroy(*made);
            } else {
                // A car that can't be built still gets a caption and two slots, so numbering stays
                // in step with the roster.
                captions_.push_back(car.Key());
            }
        }
        ++n;
        for (int set = 0; set < 2; ++set) {
            const host::Ref<host::Node>& stand = set == 0 ? FirstStand : SecondStand;
            host::Node& slot = h.CreateNode((set == 0 ? "Show " : "Rival ") + std::to_string(n),
                                            stand ? stand.Get() : &GetNode());
            // Switched off before the body is added, so the body isn't built until the slot is
            // shown.
            slot.SetActive(false);
            if (bodied) slot.AddComponent<CarBody>()->Params = params;
            (set == 0 ? manager->araba : manager->aaraba).emplace_back(&slot);
        }
    }
}

void RosterDisplay::Update() {
    const auto* manager = GetNode().GetComponent<MenuMAnager>();
    if (!manager || captions_.empty()) return;
    // Selections count from 1: with 5 cars, 3 gives "3/5" and captions_[2]. A number outside 1 to
    // 5 gives an empty caption.
    auto caption = [&](int n) {
        const int count = static_cast<int>(captions_.size());
        return n >= 1 && n <= count
                   ? std::to_string(n) + "/" + std::to_string(count) + "   " + captions_[n - 1]
                   : "";
    };
    if (FirstCaption) FirstCaption->Text = caption(manager->arabaSayisi);
    if (SecondCaption) SecondCaption->Text = caption(manager->aarabaSayisi);
}

}  // namespace content
