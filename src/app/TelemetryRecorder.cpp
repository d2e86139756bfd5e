#include "app/TelemetryRecorder.h"

#include <fmt/format.h>

#include <string>

#include "engine/files/OutputFile.h"
#include "host/core/Time.h"
#include "host/physics/RigidBody.h"
#include "host/wheels/WheelCollider.h"
#include "vehicle/CarController.h"
#include "vehicle/Wheel.h"

namespace app {

void TelemetryRecorder::WriteHeader(engine::OutputFile& out, int wheels) {
    std::string line =
        "t,x,y,z,speed_kmh,rpm,gear,throttle,brake,steer,velocity_angle,grounded,abs,tcs,handbrake";
    for (int i = 0; i < wheels; ++i)
        line += fmt::format(",w{0}_forward_slip,w{0}_sideways_slip,w{0}_grounded", i);
    out.Write(line + "\n");
}

void TelemetryRecorder::FixedUpdate() {
    const Zorvan::CarController* car = Car.Get();
    if (!car || !Out) return;
    const host::Vector3 p = car->GetNode().Position();
    // %.9g keeps every float bit, so two runs agree exactly or differ visibly.
    std::string line = fmt::format(
        "{:.6f},{:.9g},{:.9g},{:.9g},{:.9g},{:.9g},{},{:.9g},{:.9g},{:.9g},{:.9g},{},{},{:.9g},{}",
        GetTime().NowPrecise(), p.x, p.y, p.z, car->CurrentSpeed * 3.6f, car->EngineRPM, car->CurrentGear(),
        car->CurrentAcceleration, car->CurrentBrake, car->CurrentSteerAngle, car->VelocityAngle,
        car->VehicleIsGrounded ? 1 : 0, car->ABSIsActive ? 1 : 0, car->TCSMultiplayer,
        car->InHandBrake() ? 1 : 0);
    for (const host::Ref<Zorvan::Wheel>& ref : car->Wheels) {
        const Zorvan::Wheel* wheel = ref.Get();
        const host::WheelHit hit = wheel ? wheel->GetHit() : host::WheelHit{};
        const bool grounded = wheel && wheel->IsGrounded();
        line += fmt::format(",{:.9g},{:.9g},{}", grounded ? hit.forwardSlip : 0.0f,
                            grounded ? hit.sidewaysSlip : 0.0f, grounded ? 1 : 0);
    }
    Out->Write(line + "\n");  // a failed write is kept by the output and reported at the end
}

}  // namespace app
