/*
 * Simulates the wheels of each body as one group, and steps all groups of a world before its
 * physics step. For a group, Cast shoots the suspension rays, Prepare reads the body and wheels
 * into solver inputs, Load copies them into a solver lane, and Finish writes the results back;
 * this order is required, because each stage uses scratch left by the one before. The registry
 * creates and drops groups as wheels join and leave, batches independent groups of equal shape,
 * and runs groups that rest on other bodies one at a time.
 */
#include "host/wheels/WheelGroup.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "host/core/Node.h"
#include "host/physics/Collider.h"
#include "host/physics/RaycastHit.h"
#include "host/wheels/WheelCollider.h"

namespace host {

namespace {

// A wheel carrying 300 kg under 9.81 m/s² is capped at 3 * 300 * 9.81 = 8829 N of grip load.
constexpr float kLoadCap = 3;       // grip load limit, in sprung weights (landings)
constexpr float kHysteresis = 1;    // m/s under the threshold before the slow count returns
constexpr float kSleepDelay = 2;    // s of stillness before an idle body is put to sleep
constexpr float kStillSpin = 0.5f;  // rad/s
constexpr float kTwoPi = 2 * Mathf::PI;
constexpr float kUnset = std::numeric_limits<float>::quiet_NaN();  // equal to nothing: recompute

struct Mat3 {
    Vector3 r0, r1, r2;
};

// R·diag(d)·Rᵀ for the rotation q: a body's inverse inertia in world axes.
Mat3 RotatedDiagonal(const Quaternion& q, const Vector3& d) {
    // Entry (i, j) is the sum over the body's axes k of R[i][k] * d[k] * R[j][k]. The result is
    // symmetric, so its rows are also its columns. A zero in d removes any response about that
    // body axis.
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

}  // namespace

// Per wheel: what it keeps between steps, and what one step holds constant.
struct WheelGroup::Slot {
    WheelCollider* wheel = nullptr;
    // The commands as last seen by CommandsChanged; a difference from the wheel's present ones is
    // what wakes a sleeping body.
    float lastMotor = 0, lastBrake = 0, lastSteer = 0;
    float sprung = 0;              // kg
    Vector2 layout;                // x, z about the centre of mass in the body's axes
    float lastFx = 0, lastFy = 0;  // N, the last sub-step's tyre forces: the solver's first guess

    // This step.
    bool grounded = false;
    Vector3 top;  // the wheel centre at full compression
    float radius = 0, travel = 0;
    Vector3 point, n, f, s;
    Ref<Collider> collider;
    RigidBody* ground = nullptr;  // a body under the wheel
    // Torques already multiplied by the sub-step and divided by the wheel's inertia, so they are
    // changes of spin in rad/s. spinKeep is the share of spin that damping leaves after one
    // sub-step.
    float hMotorSpin = 0, hBrakeSpin = 0, spinKeep = 1;
    float x = 0;     // compression
    float spin = 0;  // rad/s
    float angle = 0;
    float fs = 0, sx = 0, sy = 0;
    Vector3 impulse;  // on the body through this contact, for the ground's reaction

    // What the wheel's settings give, worked out again only when they change.
    struct Derived {
        // The NaN keys compare unequal to every value, so the first Prepare fills each cached
        // result without a separate flag.
        float mass = kUnset, radius = kUnset, inertia = 0, invInertia = 0, invRadius = 0;
        float h = kUnset, damping = kUnset, spinKeep = 1;
        float steer = kUnset, cs = 1, sn = 0;
        // Only the first member of each curve becomes NaN, which is enough because LoadCurve tests
        // the members with ||.
        WheelFrictionCurve fwdFrom{kUnset}, sideFrom{kUnset};
        WheelSolver::Curve fwd, side;
    } derived;
};

namespace {

// A curve's divisions are redone only when its shape changes; the stiffness is read every step.
void LoadCurve(const WheelFrictionCurve& c, WheelFrictionCurve& from, WheelSolver::Curve& out) {
    if (c.ExtremumSlip != from.ExtremumSlip || c.ExtremumValue != from.ExtremumValue ||
        c.AsymptoteSlip != from.AsymptoteSlip || c.AsymptoteValue != from.AsymptoteValue) {
        out.Load(c);
        from = c;
    }
    // Outside the test above, so a change of stiffness alone takes effect without reloading the
    // shape.
    out.stiffness = std::max(c.Stiffness, 0.0f);
}

}  // namespace

WheelGroup::WheelGroup(RigidBody& body, PhysicsWorld& world) : body_(body), world_(&world) {}

// Wheels can outlive their group. Clearing their pointer keeps a later Leave from reaching a
// destroyed group.
WheelGroup::~WheelGroup() {
    for (Slot& w : wheels_)
        if (w.wheel) w.wheel->group_ = nullptr;
}

bool WheelGroup::Empty() const {
    return wheels_.empty();
}

// The present commands are stored as already seen, so joining is no command change in itself; the
// body is woken explicitly at the end instead. Spin and angle carry over, so a wheel that is
// disabled and enabled again keeps turning.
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
    const std::size_t n = wheels_.size();
    queries_.reserve(n);
    active_.reserve(n);
    airborne_.reserve(n);
    inputs_.reserve(n);
    wheel.group_ = this;
    // The sub-step settings belong to the whole group, so the last wheel to bring its own
    // overrides the earlier ones.
    if (wheel.hasSubsteps_) ConfigureSubsteps(wheel.speedThreshold_, wheel.stepsBelow_, wheel.stepsAbove_);
    layoutDirty_ = true;
    // A new wheel under a sleeping body has to be seen.
    if (RigidBody* b = body_.Get()) b->WakeUp();
}

// Erasing shifts the later slots, while queries_, active_ and airborne_ refer to slots by index.
// Wheels must therefore not leave between a group's Cast and its Finish.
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
    // At least one sub-step, because Prepare divides dt by the count.
    stepsBelow_ = std::max(stepsBelow, 1);
    stepsAbove_ = std::max(stepsAbove, 1);
}

// ---- Sprung masses ----

// The least-squares split m = M/n + b·u + c·w (u, w: positions about the wheels' centroid) that
// balances the body about its centre of mass. Collinear wheels balance along their line only (two
// wheels: the lever rule); coincident ones share equally.
void WheelGroup::SprungMasses(std::span<const Vector2> positions, float mass, std::span<float> out) {
    // Requiring the total to be M and the moments about the centre of mass to vanish gives two
    // equations, M·cx + b·suu + c·suw = 0 and M·cz + b·suw + c·sww = 0. The constant M/n already
    // meets the total, since u and w sum to zero.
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
    // Comparing det with the squared trace makes the collinearity test independent of the
    // vehicle's size. The equations are then solved by Cramer's rule.
    if (trace > 1e-12 && det > 1e-9 * trace * trace) {
        b = -static_cast<double>(mass) * (sww * cx - suw * cz) / det;
        c = -static_cast<double>(mass) * (suu * cz - suw * cx) / det;
    } else if (trace > 1e-12) {
        // For wheels on one line both columns of the moment matrix point along it; the one with
        // the larger diagonal is taken, as the other may be zero. Two wheels 1 m ahead and 1.5 m
        // behind under 1000 kg give k = 80 and shares of 600 and 400 kg.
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
        // A centre of mass outside the wheels can ask for a negative share. Wheels 1 m and 2 m
        // ahead of it under 1000 kg come out as 2000 and -1000 kg, and the second becomes 0.
        out[i] = static_cast<float>(std::max(m, 0.0));
    }
}

void WheelGroup::UpdateSprungMasses(float mass) {
    bool changed = layoutDirty_ || mass != layoutMass_ || layout_.size() != wheels_.size();
    if (!changed) {
        // Compared with the layout of the last split, not of the last step, so slow drift adds up
        // until it passes 0.1 mm and triggers a new split.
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
    // The comparison must come before the loop, which overwrites the values it compares against.
    const bool changed = CommandsWouldChange();
    for (Slot& w : wheels_) {
        const WheelCollider& c = *w.wheel;
        w.lastMotor = c.motorTorque_;
        w.lastBrake = c.brakeTorque_;
        w.lastSteer = c.steerAngle_;
    }
    return changed;
}

// Leaves the stored commands alone, so Cast can ask about a sleeping body and Prepare still finds
// the same change afterwards.
bool WheelGroup::CommandsWouldChange() const {
    bool changed = false;
    for (const Slot& w : wheels_) {
        const WheelCollider& c = *w.wheel;
        changed |=
            c.motorTorque_ != w.lastMotor || c.brakeTorque_ != w.lastBrake || c.steerAngle_ != w.lastSteer;
    }
    return changed;
}

// One sub-step of motor and wheel damping (implicit), then the brake, which never reverses the spin.
float WheelGroup::SpinAfterTorques(const Slot& w) {
    // Dividing by the damping term instead of subtracting keeps the spin's sign for any step
    // length. The brake then stops at zero: spin 2 with a brake change of 5 gives 0, not -3, and
    // spin -2 also gives 0.
    const float spin = (w.spin + w.hMotorSpin) * w.spinKeep;
    return spin > 0 ? std::max(spin - w.hBrakeSpin, 0.0f) : std::min(spin + w.hBrakeSpin, 0.0f);
}

// Runs one group alone in lane 0. The rays are cast again here, so the group works from what the
// groups before it have left behind.
void WheelGroup::Step(float dt, WheelSolver& solver) {
    if (Cast(dt) != Stage::Ready || !Prepare(dt)) return;
    solver.Begin(1, Grounded(), steps_);
    Load(solver, 0);
    solver.Run();
    Finish(&solver, 0);
}

// Done means there is nothing to simulate and the wheels are reset to hanging. Idle means the body
// sleeps with unchanged commands, and the wheels keep their last state. Only Ready leaves fresh
// rays in queries_ for Prepare and the Hits tests.
WheelGroup::Stage WheelGroup::Cast(float dt) {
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
        return Stage::Done;
    }
    if (link->IsSleeping() && !CommandsWouldChange()) return Stage::Idle;

    queries_.resize(wheels_.size());
    for (std::size_t i = 0; i < wheels_.size(); ++i) {
        Slot& w = wheels_[i];
        const WheelCollider& c = *w.wheel;
        const Node& node = c.GetNode();
        const Vector3 up = node.Rotation() * Vector3::Up();
        w.top = node.TransformPoint(c.Center);
        w.radius = std::max(c.Radius, 1e-3f);
        w.travel = std::max(c.SuspensionDistance, 0.0f);
        RaycastQuery& ray = queries_[i];
        // Starts one radius above the fully compressed centre and ends at the tyre's lowest point
        // at full droop, hence travel plus two radii. With radius 0.5 and travel 0.3 that is 1.3
        // m.
        ray.origin = w.top + up * w.radius;
        ray.direction = -up;
        ray.maxDistance = w.travel + 2 * w.radius;
    }
    // Wheels on one layer share one search of the world.
    for (std::size_t i = 0; i < wheels_.size();) {
        const int layer = wheels_[i].wheel->GetNode().Layer();
        std::size_t j = i + 1;
        // A batch is a contiguous span, so only neighbouring wheels are merged: layers 8, 8, 9, 8
        // make three searches.
        while (j < wheels_.size() && wheels_[j].wheel->GetNode().Layer() == layer)
            ++j;
        world_->RaycastBatch(std::span(queries_).subspan(i, j - i), world_->LayerCollisionMask(layer), body);
        i = j;
    }
    return Stage::Ready;
}

// Reads the rays of the last Cast, so the answer only has meaning while this group's stage is
// Ready.
bool WheelGroup::Hits(const RigidBody* body) const {
    for (const RaycastQuery& q : queries_)
        if (q.found && q.hit.rigidBody.Get() == body) return true;
    return false;
}

bool WheelGroup::HitsBodies() const {
    for (const RaycastQuery& q : queries_)
        if (q.found && q.hit.rigidBody.Get()) return true;
    return false;
}

// Needs a Cast that returned Ready just before, which also guarantees the body is there. Returns
// true only if there are inputs to solve; with no wheel on the ground it calls Finish itself, so
// the caller must not.
bool WheelGroup::Prepare(float dt) {
    RigidBody* body = body_.Get();
    PhysicsBody* link = body->Physics();
    const bool changed = CommandsChanged();
    gravityAdded_ = true;
    if (link->IsSleeping()) {
        if (!changed) return false;
        link->WakeUp();
        // Makes Finish write the solved velocity as it is, without taking this step's gravity off
        // again.
        gravityAdded_ = false;
        calm_ = 0;
    }

    // ---- The body, read once ----
    const Quaternion q = body->GetNode().Rotation();
    const Vector3 com = link->WorldCenterOfMass();
    const Vector3 v = link->Velocity();
    const float mass = std::max(body->Mass, 1e-6f);
    const Vector3 moments = link->InertiaTensor();
    // A zero moment would divide by zero; its inverse is set to 0, so that axis does not turn.
    const Vector3 invMoments{moments.x > 0 ? 1 / moments.x : 0, moments.y > 0 ? 1 / moments.y : 0,
                             moments.z > 0 ? 1 / moments.z : 0};
    const Mat3 invInertia = RotatedDiagonal(q, invMoments);
    using C = RigidBodyConstraints;
    const int frozen = body->Constraints;
    const float invMass = 1 / mass;
    gravity_ = body->UseGravity ? world_->Gravity() : Vector3{};
    const float g = gravity_.Magnitude();
    const Vector3 bodyRight = q * Vector3::Right(), bodyForward = q * Vector3::Forward();

    const float speed = v.Magnitude();
    // With a threshold of 5 m/s the group turns fast at 5 and slow again only below 4, so a speed
    // hovering near 5 doesn't flip the sub-step count every step.
    if (fast_ ? speed < speedThreshold_ - kHysteresis : speed >= speedThreshold_) fast_ = !fast_;
    dt_ = dt;
    steps_ = fast_ ? stepsAbove_ : stepsBelow_;
    h_ = dt / static_cast<float>(steps_);
    const float h = h_;

    // Must precede UpdateSprungMasses, and that must precede the loop below, which adds up the
    // sprung masses of the grounded wheels.
    for (Slot& w : wheels_)
        w.layout = {Dot(w.top - com, bodyRight), Dot(w.top - com, bodyForward)};
    UpdateSprungMasses(mass);

    // ---- What stays fixed over the step ----
    active_.clear();
    airborne_.clear();
    float groundedMass = 0;
    for (std::size_t i = 0; i < wheels_.size(); ++i) {
        Slot& w = wheels_[i];
        const WheelCollider& c = *w.wheel;
        w.grounded = queries_[i].found;
        w.spin = c.spin_;
        w.angle = c.spinAngle_;
        w.impulse = {};
        w.ground = nullptr;
        Slot::Derived& d = w.derived;
        if (c.Mass != d.mass || w.radius != d.radius) {
            d.mass = c.Mass;
            d.radius = w.radius;
            // Inertia of a solid disc, m·r²/2: 20 kg at 0.5 m gives 2.5 kg·m². The floor keeps the
            // inverse finite.
            d.inertia = std::max(0.5f * c.Mass * w.radius * w.radius, 1e-4f);
            d.invInertia = 1 / d.inertia;
            d.invRadius = 1 / w.radius;
            // spinKeep depends on the inertia too, so a new inertia has to force the next test to
            // recompute it.
            d.h = kUnset;
        }
        if (h != d.h || c.WheelDampingRate != d.damping) {
            d.h = h;
            d.damping = c.WheelDampingRate;
            // Implicit damping: a 0.005 s sub-step, rate 0.25 and inertia 2.5 keep 1 / 1.0005 of
            // the spin, about 0.9995. The result never leaves 0 to 1, however large the rate.
            d.spinKeep = 1 / (1 + h * std::max(c.WheelDampingRate, 0.0f) * d.invInertia);
        }
        const float invInertiaW = d.invInertia;
        w.spinKeep = d.spinKeep;
        w.hMotorSpin = h * c.motorTorque_ * invInertiaW;
        w.hBrakeSpin = h * c.brakeTorque_ * invInertiaW;
        if (w.grounded) {
            active_.push_back(static_cast<int>(i));
            // Summed for the share below: if 600 kg of a 1200 kg body rests on grounded wheels,
            // each counts for 1200 / 600 = 2 times its sprung mass.
            groundedMass += w.sprung;
        } else {
            airborne_.push_back(static_cast<int>(i));
            w.x = 0;
            // Old tyre forces would be a poor first guess at the next landing, so the solver
            // starts from zero then.
            w.lastFx = w.lastFy = 0;
            w.collider.Reset();
        }
    }
    if (active_.empty()) {
        // The wheels still need their spin and state updated, but the body is left to fall on its
        // own.
        Finish(nullptr, 0);
        return false;
    }

    bodyInput_.velocity = v;
    bodyInput_.angularVelocity = link->AngularVelocity();
    bodyInput_.gravity = gravity_;
    // A frozen axis gets a zero factor in place of the inverse mass, or of 1 for rotation.
    bodyInput_.linFactor = {frozen & C::FreezePositionX ? 0.0f : invMass,
                            frozen & C::FreezePositionY ? 0.0f : invMass,
                            frozen & C::FreezePositionZ ? 0.0f : invMass};
    bodyInput_.angFactor = {frozen & C::FreezeRotationX ? 0.0f : 1.0f,
                            frozen & C::FreezeRotationY ? 0.0f : 1.0f,
                            frozen & C::FreezeRotationZ ? 0.0f : 1.0f};
    bodyInput_.invInertia[0] = invInertia.r0;
    bodyInput_.invInertia[1] = invInertia.r1;
    bodyInput_.invInertia[2] = invInertia.r2;
    bodyInput_.h = h;
    // Stopping estimates use the body's whole mass shared among the wheels on the ground.
    bodyInput_.share = groundedMass > 0 ? mass / groundedMass : 1;

    inputs_.resize(active_.size());
    for (std::size_t k = 0; k < active_.size(); ++k) {
        Slot& w = wheels_[static_cast<std::size_t>(active_[k])];
        const WheelCollider& c = *w.wheel;
        const RaycastQuery& ray = queries_[static_cast<std::size_t>(active_[k])];
        const RaycastHit& hit = ray.hit;
        const Quaternion wq = c.GetNode().Rotation();
        const Vector3 up = -ray.direction;
        // Compression is the part of the ray the ground cut off. Of 1.3 m, a hit at 1.1 gives 0.2
        // m; a hit at 0.4 would give 0.9 and is held at the full travel of 0.3.
        w.x = std::clamp(ray.maxDistance - hit.distance, 0.0f, w.travel);
        w.point = hit.point;
        w.n = hit.normal;
        w.collider = hit.collider;
        Vector3 vg;
        // The ground body's velocity at the contact goes to the solver as vg, and the body is
        // remembered so Finish can push back on it.
        if (RigidBody* ground = hit.rigidBody.Get()) {
            w.ground = ground;
            vg = ground->GetPointVelocity(hit.point);
        }

        // The steered axle laid on the ground gives the tyre's axes.
        const float steer = c.steerAngle_ * Mathf::Deg2Rad;
        Slot::Derived& d = w.derived;
        if (steer != d.steer) {
            d.steer = steer;
            d.cs = std::cos(steer);
            d.sn = std::sin(steer);
        }
        const float cs = d.cs, sn = d.sn;
        // At zero steer this is the wheel's right axis; at 90 degrees it points backwards, so the
        // heading has turned right.
        const Vector3 axle = wq * Vector3{cs, 0, -sn};
        Vector3 side = axle - w.n * Dot(w.n, axle);
        const float sideLength = side.Magnitude();
        // When the axle is nearly parallel to the normal, its projection is too short to
        // normalize. The sideways axis then comes from the normal and the heading.
        side = sideLength > 1e-4f ? side / sideLength : Cross(w.n, wq * Vector3{sn, 0, cs}).Normalized();
        w.s = side;
        // Both inputs are perpendicular unit vectors, so the forward axis needs no normalizing.
        w.f = Cross(side, w.n);

        const JointSpring& spring = c.SuspensionSpring;
        WheelSolver::Wheel& in = inputs_[k];
        in.n = w.n;
        in.f = w.f;
        in.s = w.s;
        in.up = up;
        // Forces act at a body-fixed point: the base of the wheel at rest.
        const Vector3 app =
            w.top - up * (w.travel * (1 - spring.TargetPosition) + w.radius - c.ForceAppPointDistance);
        // The force point uses the rest position, not the present compression, so its lever arm
        // doesn't move with the spring. With travel 0.3, target 0.5, radius 0.5 and no offset it
        // lies 0.65 m under the top. rp follows the real contact.
        in.ra = app - com;
        in.rp = hit.point - com;
        in.vg = vg;
        in.travel = w.travel;
        in.targetX = spring.TargetPosition * w.travel;
        in.spring = spring.Spring;
        in.damper = spring.Damper;
        in.sprung = w.sprung;
        // Without gravity or sprung mass the product is zero, and a zero cap would take away all
        // grip; infinity lifts the limit instead.
        in.cap = w.sprung * g > 0 ? kLoadCap * w.sprung * g : std::numeric_limits<float>::infinity();
        in.radius = w.radius;
        in.invRadius = d.invRadius;
        in.inertia = d.inertia;
        in.invInertia = d.invInertia;
        in.brake = c.brakeTorque_;
        in.hMotor = h * c.motorTorque_;
        in.hMotorSpin = w.hMotorSpin;
        in.hold = h * c.brakeTorque_;
        in.hBrakeSpin = w.hBrakeSpin;
        in.spinKeep = w.spinKeep;
        // Has to run before the curves are copied into the input, or the solver would get last
        // step's stiffness.
        LoadCurve(c.ForwardFriction, d.fwdFrom, d.fwd);
        LoadCurve(c.SidewaysFriction, d.sideFrom, d.side);
        in.fwd = d.fwd;
        in.side = d.side;
        in.x = w.x;
        in.spin = w.spin;
        in.angle = w.angle;
        in.lastFx = w.lastFx;
        in.lastFy = w.lastFy;
    }
    return true;
}

// Wheel k of the lane is active_[k]; Finish reads the results back by the same index, so both
// lists must keep their order in between.
void WheelGroup::Load(WheelSolver& solver, int lane) const {
    solver.SetBody(lane, bodyInput_);
    for (std::size_t k = 0; k < inputs_.size(); ++k)
        solver.SetWheel(lane, static_cast<int>(k), inputs_[k]);
}

// The step's end: the wheels in the air spin from their torques alone; the results go to the
// wheels, the velocities to the body and the reactions to the bodies underneath. Without a solver,
// no wheel touched the ground.
void WheelGroup::Finish(const WheelSolver* solver, int lane) {
    for (int i : airborne_) {
        Slot& w = wheels_[static_cast<std::size_t>(i)];
        // Takes as many sub-steps as the grounded wheels, so damping and brake act on a wheel the
        // same way in the air.
        for (int step = 0; step < steps_; ++step) {
            w.spin = SpinAfterTorques(w);
            w.angle += w.spin * h_;
        }
    }
    Vector3 v, om;
    if (solver) {
        for (std::size_t k = 0; k < active_.size(); ++k) {
            Slot& w = wheels_[static_cast<std::size_t>(active_[k])];
            const WheelSolver::WheelResult r = solver->Result(lane, static_cast<int>(k));
            w.x = r.x;
            w.spin = r.spin;
            w.angle = r.angle;
            w.lastFx = r.lastFx;
            w.lastFy = r.lastFy;
            w.fs = r.force;
            w.sx = r.forwardSlip;
            w.sy = r.sidewaysSlip;
            w.impulse = r.impulse;
        }
        v = solver->Velocity(lane);
        om = solver->AngularVelocity(lane);
    }

    RigidBody* body = body_.Get();
    PhysicsBody* link = body->Physics();
    // Only the first half of the test; the loop below also asks that each wheel is nearly still
    // and has no motor torque. Brake torque doesn't keep a body awake.
    bool still = v.SqrMagnitude() < body->SleepLinearThreshold * body->SleepLinearThreshold &&
                 om.SqrMagnitude() < body->SleepAngularThreshold * body->SleepAngularThreshold;
    for (Slot& w : wheels_) {
        WheelCollider& c = *w.wheel;
        // Wraps into one turn, for negative angles too: 7 rad becomes about 0.717 and -1 becomes
        // about 5.283.
        float angle = w.angle - kTwoPi * std::floor(w.angle * (1 / kTwoPi));
        if (!(angle >= 0 && angle < kTwoPi)) angle = 0;  // rounding onto 2π, or not a number
        c.spin_ = w.spin;
        c.spinAngle_ = angle;
        c.rpm_ = w.spin * (60 / kTwoPi);
        c.grounded_ = w.grounded;
        c.compression_ = w.grounded ? w.x : 0;
        c.substeps_ = steps_;
        // In the air the old contact stays in hit_; grounded_ is what keeps GetGroundHit from
        // handing it out.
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
    // v and om were never filled in, so returning here keeps zero velocities from being written to
    // a falling body.
    if (!solver) {
        calm_ = 0;
        return;
    }
    // Bullet adds this step's gravity right after the callback; the solve already did.
    link->SetVelocity(gravityAdded_ ? v - gravity_ * dt_ : v);
    link->SetAngularVelocity(om);
    // Each wheel standing on another body returns the opposite of its own impulse at its own
    // contact point.
    for (int i : active_) {
        const Slot& w = wheels_[static_cast<std::size_t>(i)];
        if (w.ground) w.ground->AddForceAtPosition(-w.impulse, w.point, ForceMode::Impulse);
    }

    // Writing the velocities keeps Bullet from ever seeing the body idle: time it here.
    calm_ = still ? calm_ + dt_ : 0;
    // The stillness must be unbroken, as one moving step resets the clock. At 0.02 s per step that
    // is about 100 steps.
    if (calm_ >= kSleepDelay) {
        calm_ = 0;
        link->Sleep();
        // Prepare reads the spin back from the wheel, so clearing it here makes the wheels start
        // from rest when the body wakes.
        for (Slot& w : wheels_) {
            w.wheel->spin_ = 0;
            w.wheel->rpm_ = 0;
        }
    }
}

// ---- The registry ----

WheelGroups::WheelGroups() : solver_(std::make_unique<WheelSolver>()) {}

// Destroys the groups while the other members still exist; each one clears the pointers of its
// remaining wheels.
WheelGroups::~WheelGroups() {
    groups_.clear();
}

// There is one group per body and one pre-step callback per world; a second callback would step
// the world's wheels twice. Groups are held by unique_ptr, so a wheel's raw group_ pointer stays
// valid when the vector grows.
WheelGroup& WheelGroups::Join(WheelCollider& wheel, RigidBody& body, PhysicsWorld& world) {
    std::erase_if(groups_, [](const auto& g) { return g->Empty(); });
    for (auto& g : groups_)
        if (g->Body() == &body) {
            g->Add(wheel);
            return *g;
        }
    if (std::none_of(worlds_.begin(), worlds_.end(), [&](const WorldStep& w) { return w.world == &world; }))
        worlds_.push_back({&world, world.AddPreStep([this, &world](float dt) { Step(world, dt); })});
    groups_.push_back(std::make_unique<WheelGroup>(body, world));
    groups_.back()->Add(wheel);
    // Room for every group, so collecting them in Step doesn't allocate.
    ready_.reserve(groups_.size());
    return *groups_.back();
}

void WheelGroups::Leave(WheelCollider& wheel, WheelGroup& group) {
    group.Remove(wheel);
    if (!group.Empty()) return;
    // Read before the erase, which destroys the group that the reference names. The world's
    // callback entry goes with its last group.
    PhysicsWorld* world = group.World();
    std::erase_if(groups_, [&](const auto& g) { return g.get() == &group; });
    if (std::none_of(groups_.begin(), groups_.end(), [&](const auto& g) { return g->World() == world; }))
        std::erase_if(worlds_, [&](const WorldStep& w) { return w.world == world; });
}

// Three passes, each in the order the groups were made: the rays; the independent groups, prepared
// and solved in batches of equal shape (a batch's lanes never mix, so this is exactly what each
// would compute alone); then the groups that touch each other, one by one, each seeing the state
// the ones before it left.
void WheelGroups::Step(PhysicsWorld& world, float dt) {
    for (auto& g : groups_) {
        g->coupled_ = false;
        // The registry serves several worlds; marking the groups of the others Done keeps them out
        // of every later pass.
        g->stage_ = g->World() == &world ? g->Cast(dt) : WheelGroup::Stage::Done;
    }
    for (auto& g : groups_) {
        if (g->stage_ != WheelGroup::Stage::Ready || !g->HitsBodies()) continue;
        // Standing on any body is enough, since another group may push the same one. The body
        // underneath, if it has wheels of its own, is marked too, even when it is Idle, as the
        // reaction may disturb it.
        g->coupled_ = true;
        for (auto& other : groups_)
            if (other->stage_ != WheelGroup::Stage::Done && g->Hits(other->Body())) other->coupled_ = true;
    }

    ready_.clear();
    for (auto& g : groups_)
        if (g->stage_ == WheelGroup::Stage::Ready && !g->coupled_ && g->Prepare(dt))
            ready_.push_back(g.get());
    // Brings groups with equal sub-step and wheel counts next to each other, so the loop below
    // finds each batch as one run.
    std::sort(ready_.begin(), ready_.end(), [](const WheelGroup* a, const WheelGroup* b) {
        return a->Steps() != b->Steps() ? a->Steps() < b->Steps() : a->Grounded() < b->Grounded();
    });
    WheelSolver& solver = *solver_;
    for (std::size_t first = 0; first < ready_.size();) {
        const int steps = ready_[first]->Steps(), wheels = ready_[first]->Grounded();
        std::size_t end = first + 1;
        // A batch ends when the lanes are full or the shape changes. Shapes (2, 4), (2, 4), (4, 4)
        // give a batch of two and a batch of one.
        while (end < ready_.size() && end - first < WheelSolver::kLanes && ready_[end]->Steps() == steps &&
               ready_[end]->Grounded() == wheels)
            ++end;
        solver.Begin(static_cast<int>(end - first), wheels, steps);
        for (std::size_t i = first; i < end; ++i)
            ready_[i]->Load(solver, static_cast<int>(i - first));
        solver.Run();
        // The results live in the shared solver, so every lane must be read out before the next
        // Begin.
        for (std::size_t i = first; i < end; ++i)
            ready_[i]->Finish(&solver, static_cast<int>(i - first));
        first = end;
    }

    // Coupled groups come last and go through Step, since the passes above neither prepared nor
    // loaded them.
    for (auto& g : groups_)
        if (g->coupled_) g->Step(dt, solver);
}

}  // namespace host
