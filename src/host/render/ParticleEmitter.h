#pragma once

#include <cstdint>
#include <tuple>
#include <vector>

#include "host/core/Component.h"
#include "host/core/Event.h"
#include "host/math/Color.h"
#include "host/math/Curve.h"
#include "host/math/Random.h"
#include "host/math/Vector3.h"
#include "host/reflect/EnumInfo.h"
#include "host/reflect/Fields.h"
#include "host/render/Gradient.h"

namespace host {

enum class EmitterShape {
    Cone,    // along the node's forward axis, within ShapeAngle of it, from a disc of ShapeRadius
    Sphere,  // every direction, from inside a ball of ShapeRadius
};
ZORVAN_ENUM(EmitterShape, Cone, Sphere)

enum class SimulationSpace {
    World,  // particles stay where they were born when the node moves
    Local,  // particles move with the node
};
ZORVAN_ENUM(SimulationSpace, World, Local)

// One live particle. Position and velocity are in the emitter's simulation space.
struct Particle {
    Vector3 position;
    Vector3 velocity;     // m/s
    float startSize = 0;  // m, diameter
    float size = 0;
    float lifetime = 0;  // s
    float age = 0;       // s
    Color startColor;
    Color color;
};

// One particle with explicit values (sparks at a contact point, a puff from an exhaust).
struct EmitParams {
    Vector3 position;  // in the simulation space (world space for World emitters)
    Vector3 velocity;  // m/s
    float startSize = 0.1f;
    float startLifetime = 1;
    Color startColor{1, 1, 1, 1};
};

// A CPU particle system. Play() releases the authored burst of BurstCount particles (and goes on
// at RateOverTime while playing); Emit() adds particles by hand. Child emitters below the node play,
// stop and clear with their parent. The simulation runs after each frame's updates with game
// time (Host::LateFrame), with or without a renderer; the renderer draws particles as soft
// camera-facing discs.
class ParticleEmitter final : public Component {
public:
    int MaxParticles = 1000;
    bool PlayOnAwake = false;
    bool Looping = false;
    float Duration = 1;       // s of emission per Play when not looping
    float RateOverTime = 0;   // particles/s while playing
    int BurstCount = 10;      // particles released by Play
    float StartSpeedMin = 1;  // m/s
    float StartSpeedMax = 3;
    float StartSizeMin = 0.1f;  // m
    float StartSizeMax = 0.2f;
    float StartLifetimeMin = 0.5f;  // s
    float StartLifetimeMax = 1;
    host::Color StartColor{1, 1, 1, 1};
    EmitterShape Shape = EmitterShape::Cone;
    float ShapeAngle = 25;      // deg, cone half angle
    float ShapeRadius = 0.1f;   // m
    float GravityModifier = 0;  // share of gravity (9.81 m/s^2 down)
    float Drag = 0;             // 1/s, velocity lost per second
    SimulationSpace Space = SimulationSpace::World;
    Curve SizeOverLifetime;      // factor over age 0..1; empty: 1
    Gradient ColorOverLifetime;  // multiplies the start colour over age 0..1; empty: white
    bool Additive = false;       // adds light instead of covering what is behind

    static constexpr auto Fields() {
        return std::tuple_cat(
            Component::Fields(),
            FieldList(
                ZORVAN_FIELD(ParticleEmitter, MaxParticles), ZORVAN_FIELD(ParticleEmitter, PlayOnAwake),
                ZORVAN_FIELD(ParticleEmitter, Looping), ZORVAN_FIELD(ParticleEmitter, Duration),
                ZORVAN_FIELD(ParticleEmitter, RateOverTime), ZORVAN_FIELD(ParticleEmitter, BurstCount),
                ZORVAN_FIELD(ParticleEmitter, StartSpeedMin), ZORVAN_FIELD(ParticleEmitter, StartSpeedMax),
                ZORVAN_FIELD(ParticleEmitter, StartSizeMin), ZORVAN_FIELD(ParticleEmitter, StartSizeMax),
                ZORVAN_FIELD(ParticleEmitter, StartLifetimeMin),
                ZORVAN_FIELD(ParticleEmitter, StartLifetimeMax), ZORVAN_FIELD(ParticleEmitter, StartColor),
                ZORVAN_FIELD(ParticleEmitter, Shape), ZORVAN_FIELD(ParticleEmitter, ShapeAngle),
                ZORVAN_FIELD(ParticleEmitter, ShapeRadius), ZORVAN_FIELD(ParticleEmitter, GravityModifier),
                ZORVAN_FIELD(ParticleEmitter, Drag), ZORVAN_FIELD(ParticleEmitter, Space),
                ZORVAN_FIELD(ParticleEmitter, SizeOverLifetime),
                ZORVAN_FIELD(ParticleEmitter, ColorOverLifetime), ZORVAN_FIELD(ParticleEmitter, Additive)));
    }

    static constexpr float Gravity = 9.81f;  // m/s^2

    explicit ParticleEmitter(Node& node);
    ~ParticleEmitter() override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // Starts emitting: the burst now, then RateOverTime for Duration (or until stopped when looping).
    void Play(bool withChildren = true);
    // Stops emitting; live particles fade out unless `clear`.
    void Stop(bool withChildren = true, bool clear = false);
    void Clear(bool withChildren = true);
    bool IsPlaying() const { return playing_; }
    // Has live particles or will still emit some (in this emitter or, withChildren, below it).
    bool IsAlive(bool withChildren = true) const;

    // `count` particles from the authored shape and ranges.
    void Emit(int count);
    void Emit(const EmitParams& params);

    int ParticleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& Particles() const { return particles_; }
    // World position of a particle (Local emitters carry theirs with the node).
    Vector3 WorldPosition(const Particle& p) const;

    // One step of dt seconds: ages, moves and removes particles, then emits what is due.
    void Simulate(float dt);

private:
    std::vector<ParticleEmitter*> Family(bool withChildren) const;
    void Spawn(const Vector3& position, const Vector3& velocity, float size, float lifetime,
               const host::Color& color);

    std::vector<Particle> particles_;
    Random random_;
    Subscription lateFrame_;
    bool playing_ = false;
    float playTime_ = 0;
    float emitDebt_ = 0;
    bool registered_ = false;
};

}  // namespace host
