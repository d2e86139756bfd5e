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
constexpr int kIterations = 4;       // sequential-impulse passes per sub-step, at most
constexpr float kConverged = 1e-3f;  // m/s: a pass that moves no row by more than this ends the solve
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

// atan within 1e-5 rad (Hastings' polynomial on [-1, 1], reflected beyond): the slip angle is
// taken several times per wheel and sub-step.
float Atan(float z) {
    const float a = std::fabs(z);
    const bool wide = a > 1;
    const float t = wide ? 1 / a : a;
    const float t2 = t * t;
    float r =
        t * (0.9998660f + t2 * (-0.3302995f + t2 * (0.1801410f + t2 * (-0.0851330f + t2 * 0.0208351f))));
    if (wide) r = 0.5f * Mathf::PI - r;
    return z < 0 ? -r : r;
}

// A friction curve with its divisions done. Loaded once per physics step: nothing can change a
// wheel between its sub-steps, so this reads the game's per-step stiffness as fresh as it gets.
struct FrictionCurve {
    float xe = 1, invXe = 1, ye = 0, xa = 1, invSpan = 0, ya = 0, peak = 0, stiffness = 0;

    void Load(const WheelFrictionCurve& c) {
        xe = std::max(c.ExtremumSlip, 1e-4f);
        invXe = 1 / xe;
        ye = c.ExtremumValue;
        xa = c.AsymptoteSlip;
        invSpan = xa > xe ? 1 / (xa - xe) : 0;
        ya = c.AsymptoteValue;
        peak = std::max(std::max(ye, ya), 0.0f);
        stiffness = std::max(c.Stiffness, 0.0f);
    }
    // WheelFrictionCurve::Evaluate for s >= 0.
    float operator()(float s) const {
        if (s < xe) {
            const float u = s * invXe;
            return ye * u * (2 - u);
        }
        if (s < xa) {
            const float u = (s - xe) * invSpan;
            return ye + (ya - ye) * u * u * (3 - 2 * u);
        }
        return ya;
    }
};

struct Grip {
    float x, y;  // N, force bounds along the wheel's heading and sideways
};

// Combined slip: each slip normalised by its extremum, the curves read at the combined magnitude
// and shared out by direction; slow slip (squared speed given) sticks up to the static peak.
Grip GripBounds(const FrictionCurve& fc, const FrictionCurve& sc, float sx, float sy, float slipSpeed2,
                float load) {
    const float kf = fc.stiffness * load, ks = sc.stiffness * load;
    const float ax = std::fabs(sx) * fc.invXe, ay = std::fabs(sy) * sc.invXe;
    const float sigma2 = ax * ax + ay * ay;
    Grip g{0, 0};
    if (sigma2 > 1e-12f) {
        const float sigma = std::sqrt(sigma2), inv = 1 / sigma;
        g.x = kf * std::max(fc(sigma * fc.xe), 0.0f) * (ax * inv);
        g.y = ks * std::max(sc(sigma * sc.xe), 0.0f) * (ay * inv);
    }
    if (slipSpeed2 < kStickSpeed * kStickSpeed) {
        const float stick = 1 - std::sqrt(slipSpeed2) * (1 / kStickSpeed);
        g.x = std::max(g.x, stick * kf * fc.peak);
        g.y = std::max(g.y, stick * ks * sc.peak);
    }
    return g;
}

// Projected Gauss-Seidel over the rows: each row's impulse moves toward zero row velocity within
// its bounds, and every row's velocity follows through the coupling. Ends once a pass changes no
// row velocity noticeably.
void SolveRows(float* e, float* p, const float* lo, const float* hi, const float* invD, const float* self,
               const float* coupling, std::size_t n) {
    for (int it = 0; it < kIterations; ++it) {
        float worst = 0;
        for (std::size_t a = 0; a < n; ++a) {
            const float next = std::clamp(p[a] - e[a] * invD[a], lo[a], hi[a]);
            const float dp = next - p[a];
            p[a] = next;
            e[a] += self[a] * dp;
            const float* row = coupling + a * n;
            for (std::size_t b = 0; b < n; ++b)
                e[b] += row[b] * dp;
            worst = std::max(worst, std::fabs(dp) / invD[a]);
        }
        if (worst < kConverged) break;
    }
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
    Vector3 up;  // the wheel frame's up axis
    Vector3 point, n, f, s;
    Ref<Collider> collider;
    RigidBody* ground = nullptr;      // a body under the wheel
    Vector3 ra;                       // application point - centre of mass
    Vector3 cpn, cpf, cps;            // contact arm × n, f, s
    float vgn = 0, vgf = 0, vgs = 0;  // ground velocity at the contact along n, f, s
    Vector3 tu, tn;                   // application arm × up, × n
    float upN = 0, invNUp = 0;        // max(n·up, 0), 1 / max(n·up, 0.1)
    float travel = 0, targetX = 0, spring = 0, damper = 0, preload = 0, cap = 0;
    float radius = 0, invRadius = 0, inertia = 0, invInertia = 0, rimMass = 0;
    float brake = 0, hMotor = 0, hBrakeSpin = 0, hMotorSpin = 0, spinKeep = 1, hold = 0;
    FrictionCurve fwd, side;
    Vector3 impulse;  // on the body through this contact, for the ground's reaction

    // The sub-step.
    float x = 0;                   // compression
    float spin = 0;                // rad/s
    float spinStar = 0;            // rad/s after motor, damping and brake, before the tyre
    bool held = false;             // the brake holds the wheel still
    float px = 0, py = 0;          // tyre impulses along f, s
    float lastFx = 0, lastFy = 0;  // N, the last sub-step's tyre forces: the solver's first guess
    float lo = 0, hi = 0, by = 0;  // bounds of px, of |py|
    float fs = 0, nf = 0, sx = 0, sy = 0;
    float angle = 0;
};

// One tyre row (sideways or forward) of a grounded wheel, at the application point.
struct WheelGroup::Row {
    Vector3 d, arm;                     // direction, arm × direction
    Vector3 lin, ang;                   // body velocity change per unit impulse
    float vg = 0;                       // ground velocity along d
    float diag = 0;                     // J·M⁻¹·Jᵀ
    float invDiag = 0, invRolling = 0;  // 1 / diag, and with a rolling wheel's own inertia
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
    // The step's scratch never grows inside a step.
    active_.reserve(wheels_.size());
    rows_.reserve(2 * wheels_.size());
    delassus_.reserve(4 * wheels_.size() * wheels_.size());
    solver_.reserve(14 * wheels_.size());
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

// One sub-step of motor and wheel damping (implicit), then the brake, which never reverses the spin.
float WheelGroup::SpinAfterTorques(const Slot& w) {
    const float spin = (w.spin + w.hMotorSpin) * w.spinKeep;
    return spin > 0 ? std::max(spin - w.hBrakeSpin, 0.0f) : std::min(spin + w.hBrakeSpin, 0.0f);
}

void WheelGroup::Step(float dt) {
    RigidBody* body = body_.Get();
    PhysicsBody* link = body ? body->Physics() : nullptr;
    if (!link || body->IsKinematic || !(dt > 0)) {
        // Nothing to carry: the wheels hang free and hold their spin.
        for (Slot& w : wheels_) {
            w.wheel->grounded_ = false;
            w.wheel->compression_ = 0;
            w.wheel->substeps_ = 0;
            w.lastFx = w.lastFy = 0;
        }
        return;
    }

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

    // ---- One ray per wheel; what stays fixed over the step ----
    int maskLayer = -1;
    std::uint32_t mask = 0;
    active_.clear();
    for (std::size_t i = 0; i < wheels_.size(); ++i) {
        Slot& w = wheels_[i];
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
        w.invRadius = 1 / radius;
        w.travel = travel;
        w.inertia = std::max(0.5f * c.Mass * radius * radius, 1e-4f);
        w.invInertia = 1 / w.inertia;
        w.rimMass = radius * radius * w.invInertia;
        w.spinKeep = 1 / (1 + h * std::max(c.WheelDampingRate, 0.0f) * w.invInertia);
        w.brake = c.brakeTorque_;
        w.hMotor = h * c.motorTorque_;
        w.hMotorSpin = w.hMotor * w.invInertia;
        w.hold = h * c.brakeTorque_;
        w.hBrakeSpin = w.hold * w.invInertia;
        w.fwd.Load(c.ForwardFriction);
        w.side.Load(c.SidewaysFriction);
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
        active_.push_back(static_cast<int>(i));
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
        w.ra = app - com;
        const Vector3 rp = hit.point - com;
        w.cpn = Cross(rp, w.n);
        w.cpf = Cross(rp, w.f);
        w.cps = Cross(rp, w.s);
        w.vgn = Dot(vg, w.n);
        w.vgf = Dot(vg, w.f);
        w.vgs = Dot(vg, w.s);
        w.tu = Cross(w.ra, up);
        w.tn = Cross(w.ra, w.n);
        const float nu = Dot(w.n, up);
        w.upN = std::max(nu, 0.0f);
        w.invNUp = 1 / std::max(nu, 0.1f);
        w.targetX = spring.TargetPosition * travel;
        w.spring = spring.Spring;
        w.damper = spring.Damper;
    }

    UpdateSprungMasses(mass);
    float groundedMass = 0;
    for (int i : active_) {
        Slot& w = wheels_[static_cast<std::size_t>(i)];
        groundedMass += w.sprung;
        // The preload makes the target position the rest point under the sprung weight.
        w.preload = -w.sprung * Dot(gravity, w.up);
        w.cap = w.sprung * g > 0 ? kLoadCap * w.sprung * g : std::numeric_limits<float>::infinity();
    }
    // Stopping estimates use the body's whole mass shared among the wheels on the ground.
    const float share = groundedMass > 0 ? mass / groundedMass : 1;

    // The tyre rows (sideways, forward per grounded wheel) and their coupling through the body,
    // J·M⁻¹·Jᵀ: fixed over the step, so the sub-steps work on row velocities alone.
    const std::size_t rowCount = 2 * active_.size();
    rows_.resize(rowCount);
    delassus_.resize(rowCount * rowCount);
    solver_.resize(7 * rowCount);
    for (std::size_t k = 0; k < active_.size(); ++k) {
        const Slot& w = wheels_[static_cast<std::size_t>(active_[k])];
        for (std::size_t j = 0; j < 2; ++j) {
            Row& r = rows_[2 * k + j];
            r.d = j == 0 ? w.s : w.f;
            r.arm = Cross(w.ra, r.d);
            r.lin = Scale(linFactor, r.d);
            r.ang = Scale(angFactor, invInertia * r.arm);
            r.vg = j == 0 ? w.vgs : w.vgf;
        }
    }
    // Entry (a, b): how much row b's velocity changes per unit impulse on row a.
    for (std::size_t a = 0; a < rowCount; ++a) {
        for (std::size_t b = 0; b < rowCount; ++b)
            delassus_[a * rowCount + b] = Dot(rows_[b].d, rows_[a].lin) + Dot(rows_[b].arm, rows_[a].ang);
        Row& r = rows_[a];
        r.diag = std::max(delassus_[a * rowCount + a], 1e-12f);
        r.invDiag = 1 / r.diag;
        r.invRolling = 1 / (r.diag + wheels_[static_cast<std::size_t>(active_[a / 2])].rimMass);
    }

    for (int step = 0; step < steps; ++step) {
        // Phase 1: suspension, spin and grip bounds, every wheel from the same state.
        Vector3 lin, ang;
        for (Slot& w : wheels_) {
            if (!w.grounded) {
                w.spin = SpinAfterTorques(w);
                w.angle += w.spin * h;
                continue;
            }
            const float vn = Dot(v, w.n) + Dot(om, w.cpn) - w.vgn;
            const float xdot = -vn * w.invNUp;
            w.x = std::clamp(w.x + xdot * h, 0.0f, w.travel);
            const float fs = std::max(0.0f, w.preload + w.spring * (w.x - w.targetX) + w.damper * xdot);
            const float nf = std::min(fs * w.upN, w.cap);
            const float vx = Dot(v, w.f) + Dot(om, w.cpf) - w.vgf;
            const float vy = Dot(v, w.s) + Dot(om, w.cps) - w.vgs;
            const float invFloor = 1 / std::max(std::fabs(vx), kSlipFloor);
            const float sy = Atan(vy * invFloor);
            Grip grip{0, 0};
            w.held = false;
            if (w.brake > 0) {
                // Can the brake keep the wheel still against what the tyre needs to stop the body?
                const float sx0 = vx * invFloor;
                grip = GripBounds(w.fwd, w.side, sx0, sy, vx * vx + vy * vy, nf);
                const float bound = h * grip.x;
                const float estimate = std::clamp(-vx * w.sprung * share, -bound, bound);
                const float base = w.inertia * w.spin + w.hMotor;
                if (std::fabs(base - w.radius * estimate) <= w.hold) {
                    w.held = true;
                    w.spinStar = 0;
                    w.sx = sx0;
                    w.lo = std::max(-bound, (base - w.hold) * w.invRadius);
                    w.hi = std::min(bound, (base + w.hold) * w.invRadius);
                }
            }
            if (!w.held) {
                const float spin = SpinAfterTorques(w);
                const float rim = spin * w.radius;
                const float slip = vx - rim;
                w.sx = slip / std::max(std::max(std::fabs(vx), std::fabs(rim)), kSlipFloor);
                grip = GripBounds(w.fwd, w.side, w.sx, sy, slip * slip + vy * vy, nf);
                w.spinStar = spin;
                w.lo = -h * grip.x;
                w.hi = h * grip.x;
            }
            w.by = h * grip.y;
            w.sy = sy;
            w.fs = fs;
            w.nf = nf;
            const float pu = fs * h;
            // Bottomed out and still closing: the bump stop takes the closing speed away.
            const float pb = w.x >= w.travel && xdot > 0 ? -vn * w.sprung * share : 0.0f;
            lin += w.up * pu + w.n * pb;
            ang += w.tu * pu + w.tn * pb;
            w.impulse += w.up * pu + w.n * pb;
        }
        if (active_.empty()) continue;
        // Gravity after the springs were measured, so the tyres below can cancel it exactly.
        v += gravity * h;
        v += Scale(linFactor, lin);
        om += Scale(angFactor, invInertia * ang);

        // Phase 2: the tyres as bounded velocity constraints, sequential impulses on the row
        // velocities, starting from the last sub-step's answer.
        float* const e = solver_.data();  // row velocity (forward rows: less the rim speed)
        float* const p = e + rowCount;    // accumulated impulse
        float* const lo = p + rowCount;
        float* const hi = lo + rowCount;
        float* const invD = hi + rowCount;
        float* const self = invD + rowCount;  // the wheel's own share of a rolling forward row
        float* const warm = self + rowCount;  // the first guess, already in v and om
        for (std::size_t k = 0; k < active_.size(); ++k) {
            const Slot& w = wheels_[static_cast<std::size_t>(active_[k])];
            const std::size_t a = 2 * k, b = a + 1;
            lo[a] = -w.by;
            hi[a] = w.by;
            self[a] = 0;
            invD[a] = rows_[a].invDiag;
            warm[a] = p[a] = std::clamp(w.lastFy * h, lo[a], hi[a]);
            lo[b] = w.lo;
            hi[b] = w.hi;
            self[b] = w.held ? 0.0f : w.rimMass;
            invD[b] = w.held ? rows_[b].invDiag : rows_[b].invRolling;
            warm[b] = p[b] = std::clamp(w.lastFx * h, lo[b], hi[b]);
            v += rows_[a].lin * p[a] + rows_[b].lin * p[b];
            om += rows_[a].ang * p[a] + rows_[b].ang * p[b];
        }
        for (std::size_t k = 0; k < active_.size(); ++k) {
            const Slot& w = wheels_[static_cast<std::size_t>(active_[k])];
            const std::size_t a = 2 * k, b = a + 1;
            const Row& side = rows_[a];
            const Row& fwd = rows_[b];
            e[a] = Dot(side.d, v) + Dot(side.arm, om) - side.vg;
            e[b] = Dot(fwd.d, v) + Dot(fwd.arm, om) - fwd.vg +
                   (w.held ? 0.0f : w.rimMass * p[b] - w.spinStar * w.radius);
        }
        SolveRows(e, p, lo, hi, invD, self, delassus_.data(), rowCount);

        // Phase 3: the friction ellipse, then the body and the wheel take the impulses.
        for (std::size_t k = 0; k < active_.size(); ++k) {
            Slot& w = wheels_[static_cast<std::size_t>(active_[k])];
            const Row& side = rows_[2 * k];
            const Row& fwd = rows_[2 * k + 1];
            float py = p[2 * k], px = p[2 * k + 1];
            const float pxMax = h * w.nf * w.fwd.stiffness * w.fwd.peak;
            const float pyMax = h * w.nf * w.side.stiffness * w.side.peak;
            float ellipse = 0;
            if (pxMax > 0) ellipse += (px / pxMax) * (px / pxMax);
            if (pyMax > 0) ellipse += (py / pyMax) * (py / pyMax);
            if (ellipse > 1) {
                const float scale = 1 / std::sqrt(ellipse);
                px *= scale;
                py *= scale;
            }
            w.px = px;
            w.py = py;
            const float dx = px - warm[2 * k + 1], dy = py - warm[2 * k];
            v += fwd.lin * dx + side.lin * dy;
            om += fwd.ang * dx + side.ang * dy;
            w.spin = w.held ? 0.0f : w.spinStar - w.radius * px * w.invInertia;
            w.angle += w.spin * h;
            w.lastFx = px / h;
            w.lastFy = py / h;
            w.impulse += w.f * px + w.s * py;
        }
    }

    // ---- Results ----
    bool still = v.SqrMagnitude() < body->SleepLinearThreshold * body->SleepLinearThreshold &&
                 om.SqrMagnitude() < body->SleepAngularThreshold * body->SleepAngularThreshold;
    for (Slot& w : wheels_) {
        WheelCollider& c = *w.wheel;
        float angle = w.angle - kTwoPi * std::floor(w.angle * (1 / kTwoPi));
        if (!(angle >= 0 && angle < kTwoPi)) angle = 0;  // rounding onto 2π, or not a number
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
    if (active_.empty()) {
        calm_ = 0;
        return;
    }
    // Bullet adds this step's gravity right after the callback; the solve already did.
    link->SetVelocity(gravityAdded ? v - gravity * dt : v);
    link->SetAngularVelocity(om);
    for (int i : active_) {
        const Slot& w = wheels_[static_cast<std::size_t>(i)];
        if (w.ground) w.ground->AddForceAtPosition(-w.impulse, w.point, ForceMode::Impulse);
    }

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
