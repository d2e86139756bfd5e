/*
 * Steps a CPU particle system once per LateFrame event while the component is enabled. Play and
 * Simulate work out how many particles are due and pass that count to Emit, which rolls start
 * values from the authored shape and ranges; Spawn is the one place that appends to particles_.
 * Simulate ages and removes first, then moves, then emits, so a new particle keeps its birth state
 * until the next step. Play, Stop, Clear and IsAlive act on the list from Family, while Simulate
 * and Emit touch this emitter alone.
 */
#include "host/render/ParticleEmitter.h"

#include <algorithm>
#include <cmath>

#include "host/core/Host.h"
#include "host/core/Node.h"
#include "host/math/Mathf.h"
#include "host/render/QualitySettings.h"
#include "host/render/RenderRegistry.h"

namespace host {

ParticleEmitter::ParticleEmitter(Node& node) : Component(node) {}

// The registry holds raw pointers, so an emitter destroyed while still registered has to take
// itself out here.
ParticleEmitter::~ParticleEmitter() {
    if (registered_) GetHost().Statics<RenderRegistry>().emitters.Remove(this);
}

void ParticleEmitter::Awake() {
    // Its own sequence, so effects never shift the numbers game logic draws from the host.
    random_.Seed(InstanceId() ^ 0x5eed'9a27'1c3bull);
    // Comes after seeding because the burst draws from random_. Passing false leaves child
    // emitters to their own PlayOnAwake.
    if (PlayOnAwake) Play(false);
}

void ParticleEmitter::OnEnable() {
    GetHost().Statics<RenderRegistry>().emitters.Add(this);
    registered_ = true;
    // The callback captures this, so the subscription must end before the emitter does; OnDisable
    // resets it.
    lateFrame_ = GetHost().LateFrame.Subscribe([this] { Simulate(GetTime().DeltaTime()); });
}

void ParticleEmitter::OnDisable() {
    GetHost().Statics<RenderRegistry>().emitters.Remove(this);
    registered_ = false;
    lateFrame_.Reset();
}

std::vector<ParticleEmitter*> ParticleEmitter::Family(bool withChildren) const {
    // The cast lets the const IsAlive share this list with the methods that change the emitters.
    auto* self = const_cast<ParticleEmitter*>(this);
    if (!withChildren) return {self};
    // Emitters under inactive nodes do not run, so they are left alone (as is this one's subtree
    // when its own node is inactive, apart from itself).
    auto family = GetNode().GetComponentsInChildren<ParticleEmitter>(false);
    if (family.empty()) family.push_back(self);
    return family;
}

void ParticleEmitter::Play(bool withChildren) {
    const float budget = Mathf::Clamp01(GetHost().Statics<QualitySettings>().Current().ParticleBudget);
    for (ParticleEmitter* e : Family(withChildren)) {
        e->playing_ = true;
        // A replay restarts the Duration clock and drops the owed fraction, but live particles
        // stay and count towards MaxParticles.
        e->playTime_ = 0;
        e->emitDebt_ = 0;
        e->Emit(Mathf::RoundToInt(static_cast<float>(e->BurstCount) * budget));
    }
}

void ParticleEmitter::Stop(bool withChildren, bool clear) {
    for (ParticleEmitter* e : Family(withChildren)) {
        // Without clear, particles live out their time, since Simulate ages and moves them before
        // it looks at playing_.
        e->playing_ = false;
        if (clear) e->particles_.clear();
    }
}

void ParticleEmitter::Clear(bool withChildren) {
    for (ParticleEmitter* e : Family(withChildren))
        e->particles_.clear();
}

bool ParticleEmitter::IsAlive(bool withChildren) const {
    for (const ParticleEmitter* e : Family(withChildren))
        if (!e->particles_.empty() || e->playing_) return true;
    return false;
}

void ParticleEmitter::Emit(int count) {
    const Node& node = GetNode();
    const Quaternion rotation = node.Rotation();
    const Vector3 origin = node.Position();
    const float maxAngle = Mathf::Clamp(ShapeAngle, 0.0f, 180.0f) * Mathf::Deg2Rad;
    // Particles beyond MaxParticles are dropped, not queued for later; a count of zero or less
    // does nothing.
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < MaxParticles; ++i) {
        const float phi = random_.Range(0.0f, 2 * Mathf::PI);
        Vector3 dir, pos;
        if (Shape == EmitterShape::Cone) {
            // An even draw of the cosine spreads directions evenly over the cap, where an even
            // draw of the angle would crowd the axis. With ShapeAngle 90, a draw of 0.5 gives
            // cosine 0.5, which is 60 degrees off the axis.
            const float cosTheta = 1 - random_.Value() * (1 - std::cos(maxAngle));
            const float sinTheta = std::sqrt(Mathf::Max(0.0f, 1 - cosTheta * cosTheta));
            dir = {sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta};
            // The square root spreads points evenly over the disc: a draw of 0.25 lands at half
            // the radius, which encloses a quarter of the area.
            const float r = ShapeRadius * std::sqrt(random_.Value());
            pos = {r * std::cos(phi), r * std::sin(phi), 0};
        } else {
            const float z = random_.Range(-1.0f, 1.0f);
            const float s = std::sqrt(Mathf::Max(0.0f, 1 - z * z));
            dir = {s * std::cos(phi), s * std::sin(phi), z};
            // The cube root does the same for volume: a draw of 0.125 lands at half the radius.
            pos = dir * (ShapeRadius * std::cbrt(random_.Value()));
        }
        const float speed = random_.Range(StartSpeedMin, StartSpeedMax);
        const float size = random_.Range(StartSizeMin, StartSizeMax);
        const float life = random_.Range(StartLifetimeMin, StartLifetimeMax);
        // World particles take the node's pose once, at birth; Local ones stay in node space and
        // WorldPosition applies the pose on each call.
        if (Space == SimulationSpace::World)
            Spawn(origin + rotation * pos, rotation * dir * speed, size, life, StartColor);
        else
            Spawn(pos, dir * speed, size, life, StartColor);
    }
}

void ParticleEmitter::Emit(const EmitParams& params) {
    Spawn(params.position, params.velocity, params.startSize, params.startLifetime, params.startColor);
}

void ParticleEmitter::Spawn(const Vector3& position, const Vector3& velocity, float size, float lifetime,
                            const host::Color& color) {
    // Emit(EmitParams) relies on this cap check. The negated test also rejects a NaN lifetime, and
    // Simulate divides by lifetime.
    if (static_cast<int>(particles_.size()) >= MaxParticles || !(lifetime > 0)) return;
    Particle p;
    p.position = position;
    p.velocity = velocity;
    p.startSize = size;
    p.size = size * (SizeOverLifetime.Length() > 0 ? SizeOverLifetime.Evaluate(0) : 1.0f);
    p.lifetime = lifetime;
    p.startColor = color;
    p.color = ColorOverLifetime.Empty() ? color : color * ColorOverLifetime.Evaluate(0);
    particles_.push_back(p);
}

Vector3 ParticleEmitter::WorldPosition(const Particle& p) const {
    if (Space == SimulationSpace::World) return p.position;
    const Node& n = GetNode();
    return n.Position() + n.Rotation() * p.position;
}

void ParticleEmitter::Simulate(float dt) {
    if (!(dt > 0)) return;
    for (Particle& p : particles_)
        p.age += dt;
    // Removing expired particles before the curves are read keeps age / lifetime below 1.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

    Vector3 gravity{0, -Gravity * GravityModifier, 0};
    // Gravity points down in the world, so it is turned into node space to match Local velocities.
    if (Space == SimulationSpace::Local) gravity = Inverse(GetNode().Rotation()) * gravity;
    // With Drag 2 a 0.1 s step keeps 0.8 of the velocity; the floor at 0 makes a long step stop
    // the particle instead of reversing it.
    const float keep = Mathf::Max(0.0f, 1 - Drag * dt);
    const bool sizeCurve = SizeOverLifetime.Length() > 0;
    const bool colorRamp = !ColorOverLifetime.Empty();
    for (Particle& p : particles_) {
        p.velocity = (p.velocity + gravity * dt) * keep;
        p.position += p.velocity * dt;
        const float t = p.age / p.lifetime;
        p.size = sizeCurve ? p.startSize * SizeOverLifetime.Evaluate(t) : p.startSize;
        p.color = colorRamp ? p.startColor * ColorOverLifetime.Evaluate(t) : p.startColor;
    }

    if (!playing_) return;
    float emitTime = dt;
    playTime_ += dt;
    if (!Looping && playTime_ >= Duration) {
        // Only the part of the step before Duration emits: with Duration 1, going from 0.95 to
        // 1.05 leaves 0.05 s.
        emitTime = Mathf::Max(0.0f, dt - (playTime_ - Duration));
        playing_ = false;
    }
    if (RateOverTime > 0) {
        const float budget = Mathf::Clamp01(GetHost().Statics<QualitySettings>().Current().ParticleBudget);
        // The fraction carries over so low rates still emit: at 30 per second, full budget and
        // 0.02 s steps, the debt reads 0.6, then 1.2, which emits one and keeps 0.2.
        emitDebt_ += RateOverTime * budget * emitTime;
        const int n = static_cast<int>(std::floor(emitDebt_));
        emitDebt_ -= static_cast<float>(n);
        Emit(n);
    }
}

}  // namespace host
