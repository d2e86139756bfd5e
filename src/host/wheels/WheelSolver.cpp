// Eight-lane vectors pass between the kernel's helpers, which are all inlined into it: GCC's note
// that such calls would change the ABI without AVX concerns calls that never happen.
#if defined(__clang__)
#if __has_warning("-Wpsabi")
#pragma clang diagnostic ignored "-Wpsabi"
#endif
#elif defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

#include "host/wheels/WheelSolver.h"

#include <algorithm>
#include <cmath>

#include "host/math/Mathf.h"
#include "host/wheels/Simd.h"
#include "host/wheels/WheelCollider.h"

namespace host {

using simd::Abs;
using simd::Any;
using simd::Clamp;
using simd::Max;
using simd::Min;
using simd::Select;
using simd::Splat;
using simd::Sqrt;

namespace {

constexpr float kSlipFloor = 1;      // m/s: slips are measured against at least this speed
constexpr float kStickSpeed = 0.3f;  // m/s: slower slip grips up to the static peak
// m/s of rolling speed over which sticking fades out: at speed a small slip speed is a real slip
// angle that must give the curve's force, not a locked constraint.
constexpr float kStickFull = 1, kStickNone = 2;
constexpr int kIterations = 4;       // sequential-impulse passes per sub-step, at most
constexpr float kConverged = 1e-3f;  // m/s: a pass that moves no row by more than this ends the solve

// The vector types of W lanes (named through a typedef: as template arguments they would lose
// their alignment).
template <int W>
struct LaneTypes;
template <>
struct LaneTypes<4> {
    using F = simd::F4;
    using M = simd::M4;
};
#if ZORVAN_SIMD_WIDE
template <>
struct LaneTypes<8> {
    using F = simd::F8;
    using M = simd::M8;
};
#else
template <>
struct LaneTypes<8> : LaneTypes<4> {};  // never used: batches stop at four
#endif

// A vector per lane.
template <int W>
struct Vec {
    using F = typename LaneTypes<W>::F;
    F x, y, z;

    void Set(int lane, const Vector3& v) {
        x[lane] = v.x;
        y[lane] = v.y;
        z[lane] = v.z;
    }
    Vector3 Get(int lane) const { return {x[lane], y[lane], z[lane]}; }
};

template <int W>
ZORVAN_SIMD_INLINE Vec<W> operator+(const Vec<W>& a, const Vec<W>& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
template <int W, class F>
ZORVAN_SIMD_INLINE Vec<W> operator*(const Vec<W>& a, F s) {
    return {a.x * s, a.y * s, a.z * s};
}
// Vector3's Dot, Cross and Scale, lane by lane, in their order of operations.
template <int W>
ZORVAN_SIMD_INLINE typename LaneTypes<W>::F Dot(const Vec<W>& a, const Vec<W>& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
template <int W>
ZORVAN_SIMD_INLINE Vec<W> Cross(const Vec<W>& a, const Vec<W>& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
template <int W>
ZORVAN_SIMD_INLINE Vec<W> Scale(const Vec<W>& a, const Vec<W>& b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}

// atan within 1e-5 rad (Hastings' polynomial on [-1, 1], reflected beyond): the slip angle is
// taken several times per wheel and sub-step.
template <class F>
ZORVAN_SIMD_INLINE F Atan(F z) {
    const F a = Abs(z);
    const auto wide = a > 1;
    const F t = Any(wide) ? Select(wide, 1 / a, a) : a;  // slip angles past 45° are rare
    const F t2 = t * t;
    F r = t * (0.9998660f + t2 * (-0.3302995f + t2 * (0.1801410f + t2 * (-0.0851330f + t2 * 0.0208351f))));
    r = Select(wide, 0.5f * Mathf::PI - r, r);
    return Select(z < 0, -r, r);
}

template <int W>
struct Curves {
    using F = typename LaneTypes<W>::F;
    F xe, invXe, ye, xa, invSpan, ya, peak, stiffness;

    void Set(int lane, const WheelSolver::Curve& c) {
        xe[lane] = c.xe;
        invXe[lane] = c.invXe;
        ye[lane] = c.ye;
        xa[lane] = c.xa;
        invSpan[lane] = c.invSpan;
        ya[lane] = c.ya;
        peak[lane] = c.peak;
        stiffness[lane] = c.stiffness;
    }
    // WheelFrictionCurve::Evaluate for s >= 0.
    ZORVAN_SIMD_INLINE F operator()(F s) const {
        const F u = s * invXe;
        const F rise = ye * u * (2 - u);
        const F w = (s - xe) * invSpan;
        const F fall = ye + (ya - ye) * w * w * (3 - 2 * w);
        return Select(s < xe, rise, Select(s < xa, fall, ya));
    }
};

template <class F>
struct Grip {
    F x, y;  // N, force bounds along the wheel's heading and sideways
};

// Combined slip: each slip normalised by its extremum, the curves read at the combined magnitude
// and shared out by direction; slow slip (squared speed given) at a slow contact (squared ground
// speed given) sticks up to the static peak.
template <int W, class F>
ZORVAN_SIMD_INLINE Grip<F> GripBounds(const Curves<W>& fc, const Curves<W>& sc, F sx, F sy, F slipSpeed2,
                                      F groundSpeed2, F load) {
    const F kf = fc.stiffness * load, ks = sc.stiffness * load;
    const F ax = Abs(sx) * fc.invXe, ay = Abs(sy) * sc.invXe;
    const F sigma2 = ax * ax + ay * ay;
    const F sigma = Sqrt(sigma2), inv = 1 / sigma;
    const auto slipping = sigma2 > 1e-12f;
    const F zero = Splat<F>(0);
    Grip<F> g{Select(slipping, kf * Max(fc(sigma * fc.xe), zero) * (ax * inv), zero),
              Select(slipping, ks * Max(sc(sigma * sc.xe), zero) * (ay * inv), zero)};
    const auto slow = (slipSpeed2 < kStickSpeed * kStickSpeed) & (groundSpeed2 < kStickNone * kStickNone);
    if (!Any(slow)) return g;
    const F rolling =
        Clamp((kStickNone - Sqrt(groundSpeed2)) * (1 / (kStickNone - kStickFull)), zero, Splat<F>(1));
    const F stick = (1 - Sqrt(slipSpeed2) * (1 / kStickSpeed)) * rolling;
    g.x = Select(slow, Max(g.x, stick * kf * fc.peak), g.x);
    g.y = Select(slow, Max(g.y, stick * ks * sc.peak), g.y);
    return g;
}

// Projected Gauss-Seidel over the rows, every lane its own solve: each row's impulse moves toward
// zero row velocity within its bounds, and every row's velocity follows through the coupling. A
// lane stops once a pass changes no row velocity of it noticeably. Known row counts keep the row
// velocities in registers.
template <int N, bool Ordered, class F, class M>
ZORVAN_SIMD_INLINE void SolveRows(F* e, F* p, const F* lo, const F* hi, const F* invD, const F* self,
                                  const F* coupling, int n, M running) {
    const int count = N ? N : n;
    F local[N ? N : 1];
    F* const ev = N ? local : e;
#pragma GCC unroll 16
    for (int a = 0; a < N; ++a)
        local[a] = e[a];
    for (int it = 0; it < kIterations; ++it) {
        F worst = Splat<F>(0);
#pragma GCC unroll 16
        for (int a = 0; a < count; ++a) {
            const F target = p[a] - ev[a] * invD[a];
            // With lo <= hi, std::clamp is a min and a max.
            const F next = Ordered ? Max(Min(target, hi[a]), lo[a]) : Clamp(target, lo[a], hi[a]);
            const F dp = next - p[a];
            p[a] = Select(running, next, p[a]);
            ev[a] = ev[a] + self[a] * dp;
            const F* row = coupling + a * count;
#pragma GCC unroll 16
            for (int b = 0; b < count; ++b)
                ev[b] = ev[b] + row[b] * dp;
            worst = Max(worst, Abs(dp) / invD[a]);
        }
        running = running & ~(worst < kConverged);
        if (!Any(running)) break;
    }
}

template <bool Ordered, class F, class M>
ZORVAN_SIMD_INLINE void Solve(int rows, F* e, F* p, const F* lo, const F* hi, const F* invD, const F* self,
                              const F* coupling, M running) {
    switch (rows) {
        case 2:
            return SolveRows<2, Ordered>(e, p, lo, hi, invD, self, coupling, rows, running);
        case 4:
            return SolveRows<4, Ordered>(e, p, lo, hi, invD, self, coupling, rows, running);
        case 6:
            return SolveRows<6, Ordered>(e, p, lo, hi, invD, self, coupling, rows, running);
        case 8:
            return SolveRows<8, Ordered>(e, p, lo, hi, invD, self, coupling, rows, running);
        default:
            return SolveRows<0, Ordered>(e, p, lo, hi, invD, self, coupling, rows, running);
    }
}

}  // namespace

void WheelSolver::Curve::Load(const WheelFrictionCurve& c) {
    xe = std::max(c.ExtremumSlip, 1e-4f);
    invXe = 1 / xe;
    ye = c.ExtremumValue;
    xa = c.AsymptoteSlip;
    invSpan = xa > xe ? 1 / (xa - xe) : 0;
    ya = c.AsymptoteValue;
    peak = std::max(std::max(ye, ya), 0.0f);
    stiffness = std::max(c.Stiffness, 0.0f);
}

// The solver for W lanes.
template <int W>
class WheelSolver::Kernel {
public:
    using F = typename LaneTypes<W>::F;
    using M = typename LaneTypes<W>::M;
    using V = Vec<W>;

    void Begin(int wheels, int steps);
    void SetBody(int lane, const Body& b);
    void SetWheel(int lane, int wheel, const Wheel& w);
    void Run();
    Vector3 Velocity(int lane) const { return body_.v.Get(lane); }
    Vector3 AngularVelocity(int lane) const { return body_.om.Get(lane); }
    WheelResult Result(int lane, int wheel) const;

private:
    // The bodies, one per lane.
    struct BodyLanes {
        V v, om, gravity, linFactor, angFactor;
        V invInertia[3];
        F h, share;
    };

    // One wheel of every body.
    struct WheelLanes {
        // Constant over the step.
        V n, f, s, up;
        V rp, ra;
        V vg;
        V cpn, cpf, cps;  // contact arm × n, f, s
        V tu, tn;         // application arm × up, × n
        F vgn, vgf, vgs;  // ground velocity at the contact along n, f, s
        F upN, invNUp;    // max(n·up, 0), 1 / max(n·up, 0.1)
        F travel, targetX, spring, damper, preload, cap, sprung;
        F radius, invRadius, inertia, invInertia, rimMass;
        F brake, hMotor, hMotorSpin, hold, hBrakeSpin, spinKeep;
        Curves<W> fwd, side;

        // Through the sub-steps.
        F x, spin, angle, lastFx, lastFy;
        V impulse;

        // One sub-step's.
        M held;        // the brake holds the wheel still
        F spinStar;    // rad/s after motor, damping and brake, before the tyre
        F lo, hi, by;  // bounds of px, of |py|
        F fs, nf, sx, sy;
        F warmX, warmY;  // the first guesses, within this sub-step's bounds
    };

    // One tyre row (sideways or forward) of one wheel of every body, at the application point.
    struct RowLanes {
        V d, arm;               // direction, arm × direction
        V lin, ang;             // body velocity change per unit impulse
        F vg;                   // ground velocity along d
        F invDiag, invRolling;  // 1 / J·M⁻¹·Jᵀ, and with a rolling wheel's own inertia
        F warm;                 // this sub-step's first guess
    };

    // Lanes in a vector keep their alignment only inside a class.
    struct Box {
        F lane;
    };

    void Prepare();
    void Substep(bool braking);

    int wheelCount_ = 0;
    int steps_ = 0;
    M used_{};
    BodyLanes body_{};
    std::vector<WheelLanes> wheels_;
    std::vector<RowLanes> rows_;
    std::vector<Box> coupling_;  // row a's effect on row b's velocity, [a·rows + b]
    std::vector<Box> solve_;     // the rows' sub-step values
};

template <int W>
void WheelSolver::Kernel<W>::Begin(int wheels, int steps) {
    wheelCount_ = wheels;
    steps_ = steps;
    used_ = M{};
    body_ = BodyLanes{};
    wheels_.assign(static_cast<std::size_t>(wheels), WheelLanes{});
    rows_.assign(static_cast<std::size_t>(2 * wheels), RowLanes{});
    coupling_.assign(static_cast<std::size_t>(4 * wheels * wheels), Box{});
    solve_.assign(static_cast<std::size_t>(12 * wheels), Box{});
}

template <int W>
void WheelSolver::Kernel<W>::SetBody(int lane, const Body& b) {
    used_[lane] = -1;
    BodyLanes& l = body_;
    l.v.Set(lane, b.velocity);
    l.om.Set(lane, b.angularVelocity);
    l.gravity.Set(lane, b.gravity);
    l.linFactor.Set(lane, b.linFactor);
    l.angFactor.Set(lane, b.angFactor);
    for (int r = 0; r < 3; ++r)
        l.invInertia[r].Set(lane, b.invInertia[r]);
    l.h[lane] = b.h;
    l.share[lane] = b.share;
}

template <int W>
void WheelSolver::Kernel<W>::SetWheel(int lane, int wheel, const Wheel& w) {
    WheelLanes& l = wheels_[static_cast<std::size_t>(wheel)];
    l.n.Set(lane, w.n);
    l.f.Set(lane, w.f);
    l.s.Set(lane, w.s);
    l.up.Set(lane, w.up);
    l.rp.Set(lane, w.rp);
    l.ra.Set(lane, w.ra);
    l.vg.Set(lane, w.vg);
    l.travel[lane] = w.travel;
    l.targetX[lane] = w.targetX;
    l.spring[lane] = w.spring;
    l.damper[lane] = w.damper;
    l.sprung[lane] = w.sprung;
    l.cap[lane] = w.cap;
    l.radius[lane] = w.radius;
    l.invRadius[lane] = w.invRadius;
    l.inertia[lane] = w.inertia;
    l.invInertia[lane] = w.invInertia;
    l.brake[lane] = w.brake;
    l.hMotor[lane] = w.hMotor;
    l.hMotorSpin[lane] = w.hMotorSpin;
    l.hold[lane] = w.hold;
    l.hBrakeSpin[lane] = w.hBrakeSpin;
    l.spinKeep[lane] = w.spinKeep;
    l.fwd.Set(lane, w.fwd);
    l.side.Set(lane, w.side);
    l.x[lane] = w.x;
    l.spin[lane] = w.spin;
    l.angle[lane] = w.angle;
    l.lastFx[lane] = w.lastFx;
    l.lastFy[lane] = w.lastFy;
}

// What follows from the inputs and stays fixed over the step: the arms, the ground's speeds, the
// tyre rows and their coupling through each body, J·M⁻¹·Jᵀ, so the sub-steps work on row
// velocities alone.
template <int W>
ZORVAN_SIMD_KERNEL void WheelSolver::Kernel<W>::Prepare() {
    const BodyLanes& b = body_;
    auto inertiaTimes = [&](const V& a) {
        return V{Dot(b.invInertia[0], a), Dot(b.invInertia[1], a), Dot(b.invInertia[2], a)};
    };
    for (int k = 0; k < wheelCount_; ++k) {
        WheelLanes& w = wheels_[static_cast<std::size_t>(k)];
        w.cpn = Cross(w.rp, w.n);
        w.cpf = Cross(w.rp, w.f);
        w.cps = Cross(w.rp, w.s);
        w.tu = Cross(w.ra, w.up);
        w.tn = Cross(w.ra, w.n);
        w.vgn = Dot(w.vg, w.n);
        w.vgf = Dot(w.vg, w.f);
        w.vgs = Dot(w.vg, w.s);
        const F nu = Dot(w.n, w.up);
        w.upN = Max(nu, Splat<F>(0));
        w.invNUp = 1 / Max(nu, Splat<F>(0.1f));
        // The preload makes the target position the rest point under the sprung weight.
        w.preload = -w.sprung * Dot(b.gravity, w.up);
        w.rimMass = w.radius * w.radius * w.invInertia;
        for (int j = 0; j < 2; ++j) {
            RowLanes& r = rows_[static_cast<std::size_t>(2 * k + j)];
            r.d = j == 0 ? w.s : w.f;
            r.arm = Cross(w.ra, r.d);
            r.lin = Scale(b.linFactor, r.d);
            r.ang = Scale(b.angFactor, inertiaTimes(r.arm));
            r.vg = j == 0 ? w.vgs : w.vgf;
        }
    }
    // Entry (a, b): how much row b's velocity changes per unit impulse on row a.
    const int rows = 2 * wheelCount_;
    for (int a = 0; a < rows; ++a) {
        RowLanes& r = rows_[static_cast<std::size_t>(a)];
        for (int c = 0; c < rows; ++c) {
            const RowLanes& o = rows_[static_cast<std::size_t>(c)];
            coupling_[static_cast<std::size_t>(a * rows + c)].lane = Dot(o.d, r.lin) + Dot(o.arm, r.ang);
        }
        const F diag = Max(coupling_[static_cast<std::size_t>(a * rows + a)].lane, Splat<F>(1e-12f));
        r.invDiag = 1 / diag;
        r.invRolling = 1 / (diag + wheels_[static_cast<std::size_t>(a / 2)].rimMass);
    }
}

template <int W>
void WheelSolver::Kernel<W>::Run() {
    Prepare();
    bool braking = false;
    for (const WheelLanes& w : wheels_)
        braking = braking || Any(w.brake > 0);
    for (int step = 0; step < steps_; ++step)
        Substep(braking);
}

template <int W>
ZORVAN_SIMD_KERNEL void WheelSolver::Kernel<W>::Substep(bool braking) {
    BodyLanes& b = body_;
    const F h = b.h, share = b.share;
    const V v0 = b.v, om0 = b.om;

    // Phase 1: suspension, spin and grip bounds, every wheel from the same state.
    V lin{}, ang{};
    for (WheelLanes& w : wheels_) {
        const F vn = (Dot(v0, w.n) + Dot(om0, w.cpn)) - w.vgn;
        const F xdot = -vn * w.invNUp;
        w.x = Clamp(w.x + xdot * h, Splat<F>(0), w.travel);
        const F fs = Max(Splat<F>(0), w.preload + w.spring * (w.x - w.targetX) + w.damper * xdot);
        const F nf = Min(fs * w.upN, w.cap);
        const F vx = (Dot(v0, w.f) + Dot(om0, w.cpf)) - w.vgf;
        const F vy = (Dot(v0, w.s) + Dot(om0, w.cps)) - w.vgs;
        const F invFloor = 1 / Max(Abs(vx), Splat<F>(kSlipFloor));
        const F sy = Atan(vy * invFloor);

        // Rolling: the spin after this sub-step's motor, damping (implicit) and brake, which
        // never reverses it; the slip against it.
        const F turned = (w.spin + w.hMotorSpin) * w.spinKeep;
        const F spin = Select(turned > 0, Max(turned - w.hBrakeSpin, Splat<F>(0)),
                              Min(turned + w.hBrakeSpin, Splat<F>(0)));
        const F rim = spin * w.radius;
        const F slip = vx - rim;
        F sx = slip / Max(Max(Abs(vx), Abs(rim)), Splat<F>(kSlipFloor));
        const F ground2 = vx * vx + vy * vy;
        Grip grip = GripBounds(w.fwd, w.side, sx, sy, slip * slip + vy * vy, ground2, nf);
        F spinStar = spin, lo = -h * grip.x, hi = h * grip.x;
        w.held = M{};
        if (braking) {
            // Can the brake keep the wheel still against what the tyre needs to stop the body?
            const F sx0 = vx * invFloor;
            const Grip still = GripBounds(w.fwd, w.side, sx0, sy, ground2, ground2, nf);
            const F bound = h * still.x;
            const F estimate = Clamp(-vx * w.sprung * share, -bound, bound);
            const F base = w.inertia * w.spin + w.hMotor;
            w.held = (w.brake > 0) & (Abs(base - w.radius * estimate) <= w.hold);
            spinStar = Select(w.held, Splat<F>(0), spinStar);
            sx = Select(w.held, sx0, sx);
            grip.x = Select(w.held, still.x, grip.x);
            grip.y = Select(w.held, still.y, grip.y);
            lo = Select(w.held, Max(-bound, (base - w.hold) * w.invRadius), lo);
            hi = Select(w.held, Min(bound, (base + w.hold) * w.invRadius), hi);
        }
        w.spinStar = spinStar;
        w.lo = lo;
        w.hi = hi;
        w.by = h * grip.y;
        w.sx = sx;
        w.sy = sy;
        w.fs = fs;
        w.nf = nf;
        w.warmY = Clamp(w.lastFy * h, -w.by, w.by);
        w.warmX = Clamp(w.lastFx * h, lo, hi);

        const F pu = fs * h;
        // Bottomed out and still closing: the bump stop takes the closing speed away.
        const F pb = Select((w.x >= w.travel) & (xdot > 0), -vn * w.sprung * share, Splat<F>(0));
        const V push = w.up * pu + w.n * pb;
        lin = lin + push;
        ang = ang + (w.tu * pu + w.tn * pb);
        w.impulse = w.impulse + push;
    }
    // Gravity after the springs were measured, so the tyres below can cancel it exactly.
    V v = v0 + b.gravity * h;
    v = v + Scale(b.linFactor, lin);
    V om = om0 + Scale(b.angFactor,
                       V{Dot(b.invInertia[0], ang), Dot(b.invInertia[1], ang), Dot(b.invInertia[2], ang)});

    // Phase 2: the tyres as bounded velocity constraints, sequential impulses on the row
    // velocities, starting from the last sub-step's answer (already in v and om).
    const int rows = 2 * wheelCount_;
    F* const e = &solve_.data()->lane;  // row velocity (forward rows: less the rim speed)
    F* const p = e + rows;              // accumulated impulse
    F* const lo = p + rows;
    F* const hi = lo + rows;
    F* const invD = hi + rows;
    F* const self = invD + rows;  // the wheel's own share of a rolling forward row
    for (int k = 0; k < wheelCount_; ++k) {
        const WheelLanes& w = wheels_[static_cast<std::size_t>(k)];
        const int sa = 2 * k, fa = sa + 1;
        RowLanes& side = rows_[static_cast<std::size_t>(sa)];
        RowLanes& fwd = rows_[static_cast<std::size_t>(fa)];
        lo[sa] = -w.by;
        hi[sa] = w.by;
        self[sa] = Splat<F>(0);
        invD[sa] = side.invDiag;
        side.warm = p[sa] = w.warmY;
        lo[fa] = w.lo;
        hi[fa] = w.hi;
        self[fa] = Select(w.held, Splat<F>(0), w.rimMass);
        invD[fa] = Select(w.held, fwd.invDiag, fwd.invRolling);
        fwd.warm = p[fa] = w.warmX;
        v = v + (side.lin * p[sa] + fwd.lin * p[fa]);
        om = om + (side.ang * p[sa] + fwd.ang * p[fa]);
    }
    for (int k = 0; k < wheelCount_; ++k) {
        const WheelLanes& w = wheels_[static_cast<std::size_t>(k)];
        const int sa = 2 * k, fa = sa + 1;
        const RowLanes& side = rows_[static_cast<std::size_t>(sa)];
        const RowLanes& fwd = rows_[static_cast<std::size_t>(fa)];
        e[sa] = Dot(side.d, v) + Dot(side.arm, om) - side.vg;
        e[fa] = Dot(fwd.d, v) + Dot(fwd.arm, om) - fwd.vg +
                Select(w.held, Splat<F>(0), w.rimMass * p[fa] - w.spinStar * w.radius);
    }
    // Held wheels' bounds can cross by a rounding; every other row has lo = -hi <= hi.
    bool ordered = true;
    for (const WheelLanes& w : wheels_)
        ordered = ordered && !Any(w.held);
    if (ordered)
        Solve<true>(rows, e, p, lo, hi, invD, self, &coupling_.data()->lane, used_);
    else
        Solve<false>(rows, e, p, lo, hi, invD, self, &coupling_.data()->lane, used_);

    // Phase 3: the friction ellipse, then the body and the wheels take the impulses.
    for (int k = 0; k < wheelCount_; ++k) {
        WheelLanes& w = wheels_[static_cast<std::size_t>(k)];
        const RowLanes& side = rows_[static_cast<std::size_t>(2 * k)];
        const RowLanes& fwd = rows_[static_cast<std::size_t>(2 * k + 1)];
        F px = p[2 * k + 1], py = p[2 * k];
        const F pxMax = h * w.nf * w.fwd.stiffness * w.fwd.peak;
        const F pyMax = h * w.nf * w.side.stiffness * w.side.peak;
        const F qx = px / pxMax, qy = py / pyMax;
        const F ellipse = Select(pxMax > 0, qx * qx, Splat<F>(0)) + Select(pyMax > 0, qy * qy, Splat<F>(0));
        const M outside = ellipse > 1;
        if (Any(outside)) {
            const F scale = 1 / Sqrt(ellipse);
            px = Select(outside, px * scale, px);
            py = Select(outside, py * scale, py);
        }
        const F dx = px - fwd.warm, dy = py - side.warm;
        v = v + (fwd.lin * dx + side.lin * dy);
        om = om + (fwd.ang * dx + side.ang * dy);
        w.spin = Select(w.held, Splat<F>(0), w.spinStar - w.radius * px * w.invInertia);
        w.angle = w.angle + w.spin * h;
        w.lastFx = px / h;
        w.lastFy = py / h;
        w.impulse = w.impulse + (w.f * px + w.s * py);
    }
    b.v = v;
    b.om = om;
}

template <int W>
WheelSolver::WheelResult WheelSolver::Kernel<W>::Result(int lane, int wheel) const {
    const WheelLanes& w = wheels_[static_cast<std::size_t>(wheel)];
    WheelResult r;
    r.x = w.x[lane];
    r.spin = w.spin[lane];
    r.angle = w.angle[lane];
    r.lastFx = w.lastFx[lane];
    r.lastFy = w.lastFy[lane];
    r.force = w.fs[lane];
    r.forwardSlip = w.sx[lane];
    r.sidewaysSlip = w.sy[lane];
    r.impulse = w.impulse.Get(lane);
    return r;
}

// ---- The solver ----

WheelSolver::WheelSolver()
    : narrow_(std::make_unique<Kernel<4>>()),
      wide_(ZORVAN_SIMD_WIDE ? std::make_unique<Kernel<8>>() : nullptr) {}
WheelSolver::~WheelSolver() = default;

// Up to four bodies run on four lanes: one register of every target, the shortest latency.
void WheelSolver::Begin(int bodies, int wheels, int steps) {
    useWide_ = bodies > 4;
    if (useWide_)
        wide_->Begin(wheels, steps);
    else
        narrow_->Begin(wheels, steps);
}

void WheelSolver::SetBody(int lane, const Body& body) {
    if (useWide_)
        wide_->SetBody(lane, body);
    else
        narrow_->SetBody(lane, body);
}

void WheelSolver::SetWheel(int lane, int wheel, const Wheel& w) {
    if (useWide_)
        wide_->SetWheel(lane, wheel, w);
    else
        narrow_->SetWheel(lane, wheel, w);
}

void WheelSolver::Run() {
    if (useWide_)
        wide_->Run();
    else
        narrow_->Run();
}

Vector3 WheelSolver::Velocity(int lane) const {
    return useWide_ ? wide_->Velocity(lane) : narrow_->Velocity(lane);
}

Vector3 WheelSolver::AngularVelocity(int lane) const {
    return useWide_ ? wide_->AngularVelocity(lane) : narrow_->AngularVelocity(lane);
}

WheelSolver::WheelResult WheelSolver::Result(int lane, int wheel) const {
    return useWide_ ? wide_->Result(lane, wheel) : narrow_->Result(lane, wheel);
}

}  // namespace host
