#include "host/WheelGroup.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "host/Collider.h"
#include "host/Node.h"
#include "host/PhysicsWorld.h"
#include "host/RaycastHit.h"
#include "host/WheelCollider.h"

namespace host {

namespace {

constexpr float kSlipFloor = 1;      // m/s: slips are measured against at least this speed
constexpr float kStickSpeed = 0.3f;  // m/s: slower slip grips up to the static peak
constexpr float kLoadCap = 3;        // grip load limit, in sprung weights (landings)
constexpr int kIterations = 4;       // sequential-impulse passes per sub-step
constexpr float kHysteresis = 1;     // m/s under the threshold before the slow count returns
constexpr float kSleepDelay = 2;     // s of stillness before an idle body is put to sleep
constexpr float kStillSpin = 0.5f;   // rad/s
constexpr float kTwoPi = 2 * Mathf::PI;

struct Mat3 {
    Vector3 r0, r1, r2;
    Vector3 operator*(const Vector3& v) const { return {Dot(r0, v), Dot(r1, v), Dot(r2, v)}; }
};

// R·diag(d)·Rᵀ for the rotation q: a body's inverse inertia in world axes.
Mat3 RotatedDiagonal(const Quaternion& q, const Vector3& d) {
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    const Vector3 c0{1 - 2 * (yy + zz), 2 * (xy + wz), 2 * (xz - wy)};  // columns of R
    const Vector3 c1{2 * (xy - wz), 1 - 2 * (xx + zz), 2 * (yz + wx)};
    const Vector3 c2{2 * (xz + wy), 2 * (yz - wx), 1 - 2 * (xx + yy)};
    auto entry = [&](int i, int j) {
        return c0[i] * d.x * c0[j] + c1[i] * d.y * c1[j] + c2[i] * d.z * c2[j];
    };
    return {{entry(0, 0), entry(0, 1), entry(0, 2)},
            {entry(1, 0), entry(1, 1), entry(1, 2)},
            {entry(2, 0), entry(2, 1), entry(2, 2)}};
}

float Peak(const WheelFrictionCurve& c) {
    return std::max(std::max(c.ExtremumValue, c.AsymptoteValue), 0.0f);
}

struct Grip {
    float x, y;  // N, force bounds along the wheel's heading and sideways
};

// Combined slip: each slip normalised by its extremum, the curves read at the combined magnitude
// and shared out by direction; slow slip sticks up to the static peak.
Grip GripBounds(const WheelFrictionCurve& fc, const WheelFrictionCurve& sc, float sx, float sy,
                float slipSpeed, float load) {
    const float kf = std::max(fc.Stiffness, 0.0f) * load;
    const float ks = std::max(sc.Stiffness, 0.0f) * load;
    const float xef = std::max(fc.ExtremumSlip, 1e-4f), xes = std::max(sc.ExtremumSlip, 1e-4f);
    const float ax = std::fabs(sx) / xef, ay = std::fabs(sy) / xes;
    const float sigma = std::sqrt(ax * ax + ay * ay);
    Grip g{0, 0};
    if (sigma > 1e-6f) {
        g.x = kf * std::max(fc.Evaluate(sigma * xef), 0.0f) * (ax / sigma);
        g.y = ks * std::max(sc.Evaluate(sigma * xes), 0.0f) * (ay / sigma);
    }
    const float stick = 1 - slipSpeed * (1 / kStickSpeed);
    if (stick > 0) {
        g.x = std::max(g.x, stick * kf * Peak(fc));
        g.y = std::max(g.y, stick * ks * Peak(sc));
    }
    return g;
}

std::uint32_t LayerMask(const PhysicsWorld& world, int layer) {
    std::uint32_t mask = 0;
    for (int b = 0; b < 32; ++b)
        if (world.GetLayerCollision(layer, b)) mask |= 1u << b;
    return mask;
}

}  // namespace

// Per wheel: what one physics step keeps constant, and the sub-step's working values.
struct WheelGroup::Slot {
    WheelCollider* wheel = nullptr;
    float lastMotor = 0, lastBrake = 0, lastSteer = 0;
    float sprung = 0;  // kg
    Vector2 layout;    // x, z about the centre of mass in the body's axes

    // Constant over the step.
    bool grounded = false;
    int layer = 0;
    Vector3 up;     // the wheel frame's up axis
    Vector3 point;  // contact
    Vector3 n, f, s;
    Ref<Collider> collider;
    RigidBody* ground = nullptr;      // a body under the wheel
    Vector3 cpn, cpf, cps;            // contact arm × n, f, s
    float vgn = 0, vgf = 0, vgs = 0;  // ground velocity at the contact along n, f, s
    Vector3 tu, tn;                   // application arm × up, × n
    Vector3 af, as;                   // application arm × f, × s
    Vector3 linF, angF, linS, angS;   // body velocity change per unit impulse along f, s
    float kf = 0, ks = 0;             // inverse effective masses along f, s
    float upN = 0, nUp = 0;           // max(n·up, 0), max(n·up, 0.1)
    float travel = 0, targetX = 0, spring = 0, damper = 0, preload = 0, cap = 0;
    float radius = 0, inertia = 0, invInertia = 0, damping = 0, rimMass = 0;
    Vector3 impulse;  // on the body through this contact, for the ground's reaction

    // The sub-step.
    float x = 0;                   // compression
    float spin = 0;                // rad/s at the start of the sub-step
    float spinStar = 0;            // rad/s being solved
    bool held = false;             // the brake holds the wheel still
    float px = 0, py = 0;          // accumulated tyre impulses
    float lastFx = 0, lastFy = 0;  // N, the last sub-step's tyre forces: the solver's first guess
    float lo = 0, hi = 0, by = 0;  // their bounds
    float fs = 0, nf = 0, sx = 0, sy = 0;
    float angle = 0;
};

WheelGroup::WheelGroup(RigidBody& body, PhysicsWorld& world) : body_(body), world_(&world) {
    preStep_ = world.AddPreStep([this](float dt) { Step(dt); });
}

WheelGroup::~WheelGroup() {
    for (Slot& w : wheels_)
        if (w.wheel) w.wheel->group_ = nullptr;
}

bool WheelGroup::Empty() const {
    return wheels_.empty();
}

void WheelGroup::Add(WheelCollider& wheel) {
    Slot slot;
    slot.wheel = &wheel;
    slot.lastMotor = wheel.motorTorque_;
    slot.lastBrake = wheel.brakeTorque_;
    slot.lastSteer = wheel.steerAngle_;
    slot.spin = wheel.spin_;
    slot.angle = wheel.spinAngle_;
    wheels_.push_back(slot);
    wheel.group_ = this;
    if (wheel.hasSubsteps_) ConfigureSubsteps(wheel.speedThreshold_, wheel.stepsBelow_, wheel.stepsAbove_);
    layoutDirty_ = true;
    // A new wheel under a sleeping body has to be seen.
    if (RigidBody* b = body_.Get()) b->WakeUp();
}

void WheelGroup::Remove(WheelCollider& wheel) {
    std::erase_if(wheels_, [&](const Slot& w) { return w.wheel == &wheel; });
    wheel.group_ = nullptr;
    wheel.grounded_ = false;
    wheel.compression_ = 0;
    wheel.substeps_ = 0;
    layoutDirty_ = true;
    if (RigidBody* b = body_.Get()) b->WakeUp();
}

void WheelGroup::ConfigureSubsteps(float speedThreshold, int stepsBelow, int stepsAbove) {
    speedThreshold_ = speedThreshold;
    stepsBelow_ = std::max(stepsBelow, 1);
    stepsAbove_ = std::max(stepsAbove, 1);
}

// ---- Sprung masses ----

// The least-squares split m = M/n + b·u + c·w (u, w: positions about the wheels' centroid) that
// balances the body about its centre of mass. Collinear wheels balance along their line only (two
// wheels: the lever rule); coincident ones share equally.
void WheelGroup::SprungMasses(std::span<const Vector2> positions, float mass, std::span<float> out) {
    const std::size_t n = std::min(positions.size(), out.size());
    if (n == 0) return;
    const double share = static_cast<double>(mass) / static_cast<double>(n);
    double cx = 0, cz = 0;
    for (std::size_t i = 0; i < n; ++i) {
        cx += positions[i].x;
        cz += positions[i].y;
    }
    cx /= static_cast<double>(n);
    cz /= static_cast<double>(n);
    double suu = 0, suw = 0, sww = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double u = positions[i].x - cx, w = positions[i].y - cz;
        suu += u * u;
        suw += u * w;
        sww += w * w;
    }
    const double trace = suu + sww;
    const double det = suu * sww - suw * suw;
    double b = 0, c = 0;
    if (trace > 1e-12 && det > 1e-9 * trace * trace) {
        b = -static_cast<double>(mass) * (sww * cx - suw * cz) / det;
        c = -static_cast<double>(mass) * (suu * cz - suw * cx) / det;
    } else if (trace > 1e-12) {
        double ex = suu >= sww ? suu : suw, ez = suu >= sww ? suw : sww;
        const double len = std::sqrt(ex * ex + ez * ez);
        ex /= len;
        ez /= len;
        const double k = -static_cast<double>(mass) * (ex * cx + ez * cz) / trace;
        b = k * ex;
        c = k * ez;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const double m = share + b * (positions[i].x - cx) + c * (positions[i].y - cz);
        out[i] = static_cast<float>(std::max(m, 0.0));
    }
}

void WheelGroup::UpdateSprungMasses(float mass) {
    bool changed = layoutDirty_ || mass != layoutMass_ || layout_.size() != wheels_.size();
    if (!changed) {
        for (std::size_t i = 0; i < wheels_.size() && !changed; ++i)
            changed = std::fabs(wheels_[i].layout.x - layout_[i].x) > 1e-4f ||
                      std::fabs(wheels_[i].layout.y - layout_[i].y) > 1e-4f;
    }
    if (!changed) return;
    layout_.resize(wheels_.size());
    masses_.resize(wheels_.size());
    for (std::size_t i = 0; i < wheels_.size(); ++i)
        layout_[i] = wheels_[i].layout;
    SprungMasses(layout_, mass, masses_);
    for (std::size_t i = 0; i < wheels_.size(); ++i) {
        wheels_[i].sprung = masses_[i];
        wheels_[i].wheel->sprungMass_ = masses_[i];
    }
    layoutMass_ = mass;
    layoutDirty_ = false;
}

// ---- The step ----

bool WheelGroup::CommandsChanged() {
    bool changed = false;
    for (Slot& w : wheels_) {
        const WheelCollider& c = *w.wheel;
        changed |=
            c.motorTorque_ != w.lastMotor || c.brakeTorque_ != w.lastBrake || c.steerAngle_ != w.lastSteer;
        w.lastMotor = c.motorTorque_;
        w.lastBrake = c.brakeTorque_;
        w.lastSteer = c.steerAngle_;
    }
    return changed;
}

// Motor, wheel damping and brake only (no ground), implicit in the damping.
void WheelGroup::SpinFree(Slot& w, float h) const {
    const WheelCollider& c = *w.wheel;
    float spin = (w.spin + h * c.motorTorque_ * w.invInertia) / (1 + h * w.damping * w.invInertia);
    const float stop = h * c.brakeTorque_ * w.invInertia;
    spin = spin > 0 ? std::max(spin - stop, 0.0f) : std::min(spin + stop, 0.0f);
    w.spin = spin;
}

void WheelGroup::Step(float dt) {
    RigidBody* body = body_.Get();
    if (wheels_.empty() || !body || !(dt > 0)) return;
    PhysicsBody* link = body->Physics();
    if (!link || body->IsKinematic) return;

    const bool changed = CommandsChanged();
    bool gravityAdded = true;  // the body was awake when this step's gravity was handed out
    if (link->IsSleeping()) {
        if (!changed) return;
        link->WakeUp();
        gravityAdded = false;
        calm_ = 0;
    }

    // ---- The body, read once ----
    const Quaternion q = body->GetNode().Rotation();
    const Vector3 com = link->WorldCenterOfMass();
    Vector3 v = link->Velocity();
    Vector3 om = link->AngularVelocity();
    const float mass = std::max(body->Mass, 1e-6f);
    const Vector3 moments = link->InertiaTensor();
    const Vector3 invMoments{moments.x > 0 ? 1 / moments.x : 0, moments.y > 0 ? 1 / moments.y : 0,
                             moments.z > 0 ? 1 / moments.z : 0};
    const Mat3 invInertia = RotatedDiagonal(q, invMoments);
    using C = RigidBodyConstraints;
    const int frozen = body->Constraints;
    const float invMass = 1 / mass;
    const Vector3 linFactor{frozen & C::FreezePositionX ? 0.0f : invMass,
                            frozen & C::FreezePositionY ? 0.0f : invMass,
                            frozen & C::FreezePositionZ ? 0.0f : invMass};
    const Vector3 angFactor{frozen & C::FreezeRotationX ? 0.0f : 1.0f,
                            frozen & C::FreezeRotationY ? 0.0f : 1.0f,
                            frozen & C::FreezeRotationZ ? 0.0f : 1.0f};
    const Vector3 gravity = body->UseGravity ? world_->Gravity() : Vector3{};
    const float g = gravity.Magnitude();
    const Vector3 bodyRight = q * Vector3::Right(), bodyForward = q * Vector3::Forward();

    const float speed = v.Magnitude();
    if (fast_ ? speed < speedThreshold_ - kHysteresis : speed >= speedThreshold_) fast_ = !fast_;
    const int steps = fast_ ? stepsAbove_ : stepsBelow_;
    const float h = dt / static_cast<float>(steps);

    // Velocity change of the body per unit impulse along d at arm r; returns 1 / effective mass.
    auto response = [&](const Vector3& r, const Vector3& d, Vector3& lin, Vector3& ang) {
        const Vector3 arm = Cross(r, d);
        lin = Scale(linFactor, d);
        ang = Scale(angFactor, invInertia * arm);
        return std::max(Dot(d, lin) + Dot(arm, ang), 1e-12f);
    };

    // ---- One ray per wheel; what stays fixed over the step ----
    int maskLayer = -1;
    std::uint32_t mask = 0;
    for (Slot& w : wheels_) {
        const WheelCollider& c = *w.wheel;
        const Node& node = c.GetNode();
        const Quaternion wq = node.Rotation();
        const Vector3 up = wq * Vector3::Up();
        const Vector3 top = node.TransformPoint(c.Center);  // the wheel centre at full compression
        const float radius = std::max(c.Radius, 1e-3f);
        const float travel = std::max(c.SuspensionDistance, 0.0f);
        w.layout = {Dot(top - com, bodyRight), Dot(top - com, bodyForward)};
        w.up = up;
        w.radius = radius;
        w.travel = travel;
        w.inertia = std::max(0.5f * c.Mass * radius * radius, 1e-4f);
        w.invInertia = 1 / w.inertia;
        w.damping = std::max(c.WheelDampingRate, 0.0f);
        w.rimMass = radius * radius * w.invInertia;
        w.spin = c.spin_;
        w.angle = c.spinAngle_;
        w.impulse = {};
        w.ground = nullptr;

        if (node.Layer() != maskLayer) {
            maskLayer = node.Layer();
            mask = LayerMask(*world_, maskLayer);
        }
        RaycastHit hit;
        const float length = travel + 2 * radius;
        w.grounded = world_->Raycast(top + up * radius, -up, length, static_cast<int>(mask), hit, body);
        if (!w.grounded) {
            w.x = 0;
            w.lastFx = w.lastFy = 0;
            w.collider.Reset();
            continue;
        }
        w.x = std::clamp(length - hit.distance, 0.0f, travel);
        w.point = hit.point;
        w.n = hit.normal;
        w.collider = hit.collider;
        Vector3 vg;
        if (RigidBody* ground = hit.rigidBody.Get()) {
            w.ground = ground;
            vg = ground->GetPointVelocity(hit.point);
        }

        // The steered axle laid on the ground gives the tyre's axes.
        const float steer = c.steerAngle_ * Mathf::Deg2Rad;
        const float cs = std::cos(steer), sn = std::sin(steer);
        const Vector3 axle = wq * Vector3{cs, 0, -sn};
        Vector3 side = axle - w.n * Dot(w.n, axle);
        const float sideLength = side.Magnitude();
        side = sideLength > 1e-4f ? side / sideLength : Cross(w.n, wq * Vector3{sn, 0, cs}).Normalized();
        w.s = side;
        w.f = Cross(side, w.n);

        const JointSpring& spring = c.SuspensionSpring;
        // Forces act at a body-fixed point: the base of the wheel at rest.
        const Vector3 app =
            top - up * (travel * (1 - spring.TargetPosition) + radius - c.ForceAppPointDistance);
        const Vector3 ra = app - com, rp = hit.point - com;
        w.cpn = Cross(rp, w.n);
        w.cpf = Cross(rp, w.f);
        w.cps = Cross(rp, w.s);
        w.vgn = Dot(vg, w.n);
        w.vgf = Dot(vg, w.f);
        w.vgs = Dot(vg, w.s);
        w.tu = Cross(ra, up);
        w.tn = Cross(ra, w.n);
        w.af = Cross(ra, w.f);
        w.as = Cross(ra, w.s);
        w.kf = response(ra, w.f, w.linF, w.angF);
        w.ks = response(ra, w.s, w.linS, w.angS);
        const float nu = Dot(w.n, up);
        w.upN = std::max(nu, 0.0f);
        w.nUp = std::max(nu, 0.1f);
        w.targetX = spring.TargetPosition * travel;
        w.spring = spring.Spring;
        w.damper = spring.Damper;
    }

    UpdateSprungMasses(mass);
    float groundedMass = 0;
    int grounded = 0;
    for (Slot& w : wheels_) {
        if (!w.grounded) continue;
        ++grounded;
        groundedMass += w.sprung;
        // The preload makes the target position the rest point under the sprung weight.
        w.preload = -w.sprung * Dot(gravity, w.up);
        w.cap = w.sprung * g > 0 ? kLoadCap * w.sprung * g : std::numeric_limits<float>::infinity();
    }
    // Stopping estimates use the body's whole mass shared among the wheels on the ground.
    const float share = groundedMass > 0 ? mass / groundedMass : 1;

    for (int step = 0; step < steps; ++step) {
        // Phase 1: suspension, spin and grip bounds, every wheel from the same state.
        Vector3 lin, ang;
        for (Slot& w : wheels_) {
            const WheelCollider& c = *w.wheel;
            if (!w.grounded) {
                SpinFree(w, h);
                w.angle += w.spin * h;
                continue;
            }
            const float vn = Dot(v, w.n) + Dot(om, w.cpn) - w.vgn;
            const float xdot = -vn / w.nUp;
            w.x = std::clamp(w.x + xdot * h, 0.0f, w.travel);
            const float fs = std::max(0.0f, w.preload + w.spring * (w.x - w.targetX) + w.damper * xdot);
            const float nf = std::min(fs * w.upN, w.cap);
            const float vx = Dot(v, w.f) + Dot(om, w.cpf) - w.vgf;
            const float vy = Dot(v, w.s) + Dot(om, w.cps) - w.vgs;
            const float motor = c.motorTorque_, brake = c.brakeTorque_;
            const float floorX = std::max(std::fabs(vx), kSlipFloor);
            const float sy = std::atan2(vy, floorX);
            Grip grip{0, 0};
            w.held = false;
            if (brake > 0) {
                // Can the brake keep the wheel still against what the tyre needs to stop the body?
                const float sx0 = vx / floorX;
                grip = GripBounds(c.ForwardFriction, c.SidewaysFriction, sx0, sy,
                                  std::sqrt(vx * vx + vy * vy), nf);
                const float bound = h * grip.x;
                const float estimate = std::clamp(-vx * w.sprung * share, -bound, bound);
                const float base = w.inertia * w.spin + h * motor;
                const float hold = h * brake;
                if (std::fabs(base - w.radius * estimate) <= hold) {
                    w.held = true;
                    w.spinStar = 0;
                    w.sx = sx0;
                    w.lo = std::max(-bound, (base - hold) / w.radius);
                    w.hi = std::min(bound, (base + hold) / w.radius);
                }
            }
            if (!w.held) {
                float spin = (w.spin + h * motor * w.invInertia) / (1 + h * w.damping * w.invInertia);
                const float stop = h * brake * w.invInertia;
                spin = spin > 0 ? std::max(spin - stop, 0.0f) : std::min(spin + stop, 0.0f);
                const float rim = spin * w.radius;
                const float slip = vx - rim;
                w.sx = slip / std::max(std::max(std::fabs(vx), std::fabs(rim)), kSlipFloor);
                grip = GripBounds(c.ForwardFriction, c.SidewaysFriction, w.sx, sy,
                                  std::sqrt(slip * slip + vy * vy), nf);
                w.spinStar = spin;
                w.lo = -h * grip.x;
                w.hi = h * grip.x;
            }
            w.by = h * grip.y;
            w.sy = sy;
            w.fs = fs;
            w.nf = nf;
            w.px = std::clamp(w.lastFx * h, w.lo, w.hi);
            w.py = std::clamp(w.lastFy * h, -w.by, w.by);
            const float pu = fs * h;
            // Bottomed out and still closing: the bump stop takes the closing speed away.
            const float pb = w.x >= w.travel && xdot > 0 ? -vn * w.sprung * share : 0.0f;
            lin += w.up * pu + w.n * pb;
            ang += w.tu * pu + w.tn * pb;
            w.impulse += w.up * pu + w.n * pb;
        }
        if (grounded == 0) continue;
        // Gravity after the springs were measured, so the tyres below can cancel it exactly.
        v += gravity * h;
        v += Scale(linFactor, lin);
        om += Scale(angFactor, invInertia * ang);

        // Phase 2: the tyres as bounded velocity constraints, sequential impulses, starting from
        // the last sub-step's answer (a standing car then needs no iterations to stay still).
        for (Slot& w : wheels_) {
            if (!w.grounded) continue;
            v += w.linF * w.px + w.linS * w.py;
            om += w.angF * w.px + w.angS * w.py;
            if (!w.held) w.spinStar -= w.radius * w.px * w.invInertia;
        }
        for (int it = 0; it < kIterations; ++it) {
            for (Slot& w : wheels_) {
                if (!w.grounded) continue;
                const float vs = Dot(v, w.s) + Dot(om, w.as) - w.vgs;
                float p = std::clamp(w.py - vs / w.ks, -w.by, w.by);
                float dp = p - w.py;
                w.py = p;
                v += w.linS * dp;
                om += w.angS * dp;

                const float vf = Dot(v, w.f) + Dot(om, w.af) - w.vgf;
                if (w.held)
                    p = std::clamp(w.px - vf / w.kf, w.lo, w.hi);
                else
                    p = std::clamp(w.px - (vf - w.spinStar * w.radius) / (w.kf + w.rimMass), w.lo, w.hi);
                dp = p - w.px;
                w.px = p;
                v += w.linF * dp;
                om += w.angF * dp;
                if (!w.held) w.spinStar -= w.radius * dp * w.invInertia;
            }
        }

        // Phase 3: the friction ellipse, then the wheel takes its new spin.
        for (Slot& w : wheels_) {
            if (!w.grounded) continue;
            const WheelCollider& c = *w.wheel;
            const float pxMax =
                h * w.nf * std::max(c.ForwardFriction.Stiffness, 0.0f) * Peak(c.ForwardFriction);
            const float pyMax =
                h * w.nf * std::max(c.SidewaysFriction.Stiffness, 0.0f) * Peak(c.SidewaysFriction);
            float e = 0;
            if (pxMax > 0) e += (w.px / pxMax) * (w.px / pxMax);
            if (pyMax > 0) e += (w.py / pyMax) * (w.py / pyMax);
            if (e > 1) {
                const float scale = 1 / std::sqrt(e) - 1;
                const float dpx = w.px * scale, dpy = w.py * scale;
                w.px += dpx;
                w.py += dpy;
                v += w.linF * dpx + w.linS * dpy;
                om += w.angF * dpx + w.angS * dpy;
                if (!w.held) w.spinStar -= w.radius * dpx * w.invInertia;
            }
            w.spin = w.held ? 0.0f : w.spinStar;
            w.angle += w.spin * h;
            w.lastFx = w.px / h;
            w.lastFy = w.py / h;
            w.impulse += w.f * w.px + w.s * w.py;
        }
    }

    // ---- Results ----
    bool still = v.SqrMagnitude() < body->SleepLinearThreshold * body->SleepLinearThreshold &&
                 om.SqrMagnitude() < body->SleepAngularThreshold * body->SleepAngularThreshold;
    for (Slot& w : wheels_) {
        WheelCollider& c = *w.wheel;
        float angle = std::fmod(w.angle, kTwoPi);
        if (angle < 0) angle += kTwoPi;
        c.spin_ = w.spin;
        c.spinAngle_ = angle;
        c.rpm_ = w.spin * (60 / kTwoPi);
        c.grounded_ = w.grounded;
        c.compression_ = w.grounded ? w.x : 0;
        c.substeps_ = steps;
        if (w.grounded) {
            WheelHit& hit = c.hit_;
            hit.point = w.point;
            hit.normal = w.n;
            hit.forwardDir = w.f;
            hit.sidewaysDir = w.s;
            hit.force = w.fs;
            hit.forwardSlip = w.sx;
            hit.sidewaysSlip = w.sy;
            hit.collider = w.collider;
        }
        still = still && c.motorTorque_ == 0 && std::fabs(w.spin) < kStillSpin;
    }
    if (grounded == 0) {
        calm_ = 0;
        return;
    }
    // Bullet adds this step's gravity right after the callback; the solve already did.
    link->SetVelocity(gravityAdded ? v - gravity * dt : v);
    link->SetAngularVelocity(om);
    for (Slot& w : wheels_)
        if (w.grounded && w.ground) w.ground->AddForceAtPosition(-w.impulse, w.point, ForceMode::Impulse);

    // Writing the velocities keeps Bullet from ever seeing the body idle: time it here.
    calm_ = still ? calm_ + dt : 0;
    if (calm_ >= kSleepDelay) {
        calm_ = 0;
        link->Sleep();
        for (Slot& w : wheels_) {
            w.wheel->spin_ = 0;
            w.wheel->rpm_ = 0;
        }
    }
}

// ---- The registry ----

WheelGroups::~WheelGroups() {
    groups_.clear();
}

WheelGroup& WheelGroups::Join(WheelCollider& wheel, RigidBody& body, PhysicsWorld& world) {
    std::erase_if(groups_, [](const auto& g) { return g->Empty(); });
    for (auto& g : groups_)
        if (g->Body() == &body) {
            g->Add(wheel);
            return *g;
        }
    groups_.push_back(std::make_unique<WheelGroup>(body, world));
    groups_.back()->Add(wheel);
    return *groups_.back();
}

void WheelGroups::Leave(WheelCollider& wheel, WheelGroup& group) {
    group.Remove(wheel);
    if (group.Empty()) std::erase_if(groups_, [&](const auto& g) { return g.get() == &group; });
}

}  // namespace host
