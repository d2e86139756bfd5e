#pragma once

#include <memory>
#include <vector>

#include "host/math/Vector3.h"
#include "host/wheels/Simd.h"

namespace host {

struct WheelFrictionCurve;

// The sub-stepped solve of one physics step for the grounded wheels of up to eight bodies side by
// side, one body per lane (same wheel count and sub-step count in every lane). Each lane does,
// operation for operation, what the body solved alone does, so batching bodies changes no bit of
// any result; it only lets the bodies' long chains of dependent arithmetic overlap.
//
// Per sub-step: suspension, spin and grip bounds for every wheel from the same state; gravity;
// the tyres as bounded velocity constraints solved by sequential impulses on the row velocities
// (warm-started from the last sub-step); the friction ellipse; the wheels take the impulses.
class WheelSolver {
public:
    static constexpr int kLanes = ZORVAN_SIMD_WIDE ? 8 : 4;  // bodies in one batch, at most

    // A friction curve with its divisions done.
    struct Curve {
        float xe = 1, invXe = 1, ye = 0, xa = 1, invSpan = 0, ya = 0, peak = 0, stiffness = 0;
        void Load(const WheelFrictionCurve& c);
    };

    // One body for one step.
    struct Body {
        Vector3 velocity, angularVelocity;
        Vector3 gravity;        // as the body feels it (zero without gravity)
        Vector3 linFactor;      // 1/mass per axis, 0 on frozen axes
        Vector3 angFactor;      // 1 per axis, 0 on frozen axes
        Vector3 invInertia[3];  // world inverse inertia, by rows
        float h = 0;            // s per sub-step
        float share = 1;        // body mass / sprung mass of the grounded wheels
    };

    // One grounded wheel: fixed over the step, then the state it starts from.
    struct Wheel {
        Vector3 n, f, s, up;  // contact normal, heading and sideways on the ground; suspension axis
        Vector3 rp, ra;       // contact point and force application point, from the centre of mass
        Vector3 vg;           // ground velocity at the contact
        float travel = 0, targetX = 0, spring = 0, damper = 0, sprung = 0, cap = 0;
        float radius = 0, invRadius = 0, inertia = 0, invInertia = 0;
        float brake = 0, hMotor = 0, hMotorSpin = 0, hold = 0, hBrakeSpin = 0, spinKeep = 1;
        Curve fwd, side;
        float x = 0, spin = 0, angle = 0, lastFx = 0, lastFy = 0;
    };

    // A wheel after the step: its state, and its last sub-step's force and slips.
    struct WheelResult {
        float x = 0, spin = 0, angle = 0, lastFx = 0, lastFy = 0;
        float force = 0, forwardSlip = 0, sidewaysSlip = 0;
        Vector3 impulse;  // on the body through the contact over the whole step
    };

    WheelSolver();
    ~WheelSolver();
    WheelSolver(const WheelSolver&) = delete;
    WheelSolver& operator=(const WheelSolver&) = delete;

    // A batch of `bodies` bodies (1 to kLanes) with `wheels` grounded wheels each and `steps`
    // sub-steps.
    void Begin(int bodies, int wheels, int steps);
    void SetBody(int lane, const Body& body);
    void SetWheel(int lane, int wheel, const Wheel& w);
    void Run();

    Vector3 Velocity(int lane) const;
    Vector3 AngularVelocity(int lane) const;
    WheelResult Result(int lane, int wheel) const;

private:
    template <int W>
    class Kernel;  // W lanes

    std::unique_ptr<Kernel<4>> narrow_;
    std::unique_ptr<Kernel<8>> wide_;
    bool useWide_ = false;
};

}  // namespace host
