/*
 * Writes a car's state as CSV text, one row per physics step. WriteHeader and FixedUpdate must
 * list the same columns in the same order: eighteen for the car, then three per wheel. The header
 * is not written by FixedUpdate, so the caller writes it first, with the car's wheel count. The
 * velocity kept from the previous row turns into the next row's acceleration.
 */
#include "app/TelemetryRecorder.h"

#include <fmt/format.h>

#include <string>

#include "engine/files/OutputFile.h"
#include "host/core/Time.h"
#include "host/math/Mathf.h"
#include "host/physics/RigidBody.h"
#include "host/wheels/WheelCollider.h"
#include "vehicle/CarController.h"
#include "vehicle/Wheel.h"

namespace app {

namespace {
constexpr float kG = 9.81f;
}  // namespace

void TelemetryRecorder::WriteHeader(engine::OutputFile& out, int wheels) {
    std::string line =
        "t,x,y,z,speed_kmh,rpm,gear,throttle,brake,steer,velocity_angle,grounded,abs,tcs,handbrake,lateral_g,"
        "longitudinal_g,yaw_rate";
    for (int i = 0; i < wheels; ++i)
        line += fmt::format(",w{0}_forward_slip,w{0}_sideways_slip,w{0}_grounded", i);
    out.Write(line + "\n");
}

void TelemetryRecorder::FixedUpdate() {
    const Zorvan::CarController* car = Car.Get();
    // A step without a car or output writes no row and leaves the stored velocity as it was.
    if (!car || !Out) return;
    const host::Node& node = car->GetNode();
    const host::Vector3 p = node.Position();
    const host::RigidBody* rb = car->RB.Get();
    const host::Vector3 velocity = rb ? rb->Velocity() : host::Vector3{};
    // The body's acceleration over the last step, in g along its own horizontal axes.
    const float dt = GetTime().FixedDeltaTime();
    // Gaining 0.1962 m/s in a 0.02 s step gives 0.1962 / (0.02 × 9.81) = 1 g. The first row has no
    // earlier velocity and reports zero.
    const host::Vector3 a =
        hasVelocity_ && dt > 0 ? (velocity - velocity_) * (1 / (dt * kG)) : host::Vector3{};
    velocity_ = velocity;
    hasVelocity_ = true;
    host::Vector3 ahead = node.Forward();
    ahead.y = 0;
    // A car pointing straight up or down has no horizontal heading to normalise, so the world's
    // forward stands in.
    ahead = ahead.Magnitude() > 1e-6f ? ahead * (1 / ahead.Magnitude()) : host::Vector3::Forward();
    // The heading turned a quarter about the vertical: (0, 0, 1) gives (1, 0, 0).
    const host::Vector3 right{ahead.z, 0, -ahead.x};
    const float yawRate = rb ? rb->AngularVelocity().y * host::Mathf::Rad2Deg : 0.0f;
    // %.9g keeps every float bit, so two runs agree exactly or differ visibly.
    std::string line = fmt::format(
        "{:.6f},{:.9g},{:.9g},{:.9g},{:.9g},{:.9g},{},{:.9g},{:.9g},{:.9g},{:.9g},{},{},{:.9g},{},{:.9g},{:."
        "9g},{:.9g}",
        GetTime().NowPrecise(), p.x, p.y, p.z, car->CurrentSpeed * 3.6f, car->EngineRPM, car->CurrentGear(),
        car->CurrentAcceleration, car->CurrentBrake, car->CurrentSteerAngle, car->VelocityAngle,
        car->VehicleIsGrounded ? 1 : 0, car->ABSIsActive ? 1 : 0, car->TCSMultiplayer,
        car->InHandBrake() ? 1 : 0, host::Dot(a, right), host::Dot(a, ahead), yawRate);
    for (const host::Ref<Zorvan::Wheel>& ref : car->Wheels) {
        const Zorvan::Wheel* wheel = ref.Get();
        // A missing wheel still fills its three cells, which keeps the row as wide as the header.
        const host::WheelHit hit = wheel ? wheel->GetHit() : host::WheelHit{};
        const bool grounded = wheel && wheel->IsGrounded();
        line += fmt::format(",{:.9g},{:.9g},{}", grounded ? hit.forwardSlip : 0.0f,
                            grounded ? hit.sidewaysSlip : 0.0f, grounded ? 1 : 0);
    }
    Out->Write(line + "\n");  // a failed write is kept by the output and reported at the end
}

}  // namespace app
