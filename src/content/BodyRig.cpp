#include "content/BodyRig.h"

#include "content/CarBody.h"
#include "host/core/Host.h"
#include "host/core/Log.h"
#include "host/core/Node.h"
#include "host/physics/MeshCollider.h"
#include "vehicle/BikeController.h"
#include "vehicle/Wheel.h"

namespace content {

void BodyRig::Awake() {
    host::Node& node = GetNode();
    const CarBody* body = node.GetComponent<CarBody>();
    host::Node* built = node.Find("BuiltBody");
    auto* vehicle = node.GetComponent<Zorvan::VehicleController>();
    if (!body || !body->Model() || !built || !vehicle) {
        GetLog().Error("[{0}] BodyRig needs a built CarBody and a vehicle on its node", node.Name());
        return;
    }
    const BodyModel& model = *body->Model();
    for (std::size_t i = 0; i < model.wheels.size() && i < vehicle->Wheels.size(); ++i)
        if (Zorvan::Wheel* wheel = vehicle->Wheels[i].Get())
            if (host::Node* view = built->Find("Wheel" + model.wheels[i].name)) {
                // The wheel poses a holder of its own; the built wheel inside keeps its turn (a
                // left wheel faces outwards) and takes the damage bend as an authored view's
                // children do.
                host::Node& holder = GetHost().CreateNode("View", &wheel->GetNode());
                holder.SetLayer(node.Layer());
                holder.SetPosition(view->Position());
                view->SetParent(&holder, true);
                wheel->WheelView = &holder;
            }

    auto* bike = dynamic_cast<Zorvan::BikeController*>(vehicle);
    if (!bike) return;
    // The built hull reaches down between the wheels and would scrape in a lean; the bike's own
    // narrower collider stands in for it.
    if (host::Node* hull = built->Find("Collider"))
        if (auto* collider = hull->GetComponent<host::MeshCollider>()) collider->SetEnabled(false);
    host::Node* fork = built->Find("Fork");
    host::Node* legs = fork ? fork->Find("ForkLegs") : nullptr;
    host::Node* arm = built->Find("SwingArm");
    if (!bike->Handlebar) bike->Handlebar = fork;
    if (!bike->FrontFork) bike->FrontFork = legs;
    if (!bike->RearFork) bike->RearFork = arm;
    // On a bike the fork and the swing arm carry the wheels' visuals; the wheels only spin them.
    const Zorvan::Wheel* front = bike->FrontWheel();
    const Zorvan::Wheel* rear = bike->RearWheel();
    if (legs && front && front->WheelView) front->WheelView->SetParent(legs, true);
    if (arm && rear && rear->WheelView) rear->WheelView->SetParent(arm, true);
}

}  // namespace content
