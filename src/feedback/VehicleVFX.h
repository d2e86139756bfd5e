#pragma once

#include <deque>
#include <tuple>
#include <vector>

#include "feedback/CollissionParticles.h"
#include "host/core/Component.h"
#include "host/core/Event.h"
#include "host/core/Ref.h"
#include "host/core/Routine.h"
#include "host/math/Random.h"
#include "host/math/Vector3.h"
#include "host/reflect/Fields.h"
#include "host/render/ParticleEmitter.h"
#include "host/render/TrailRenderer.h"

namespace host {
class Node;
struct Collision;
}  // namespace host

namespace Zorvan {

class VehicleController;
class Wheel;

// A vehicle's wheel and body effects: what each wheel throws up from its ground, skid marks
// behind slipping wheels, and sparks or debris where the body hits something. Skid marks are
// trail renderers cloned from TrailRef and pooled: a finished mark stays on the ground for its
// fade time and then waits, hidden, to be laid again. None is ever destroyed, so their number is
// bounded by the most marks fading at once.
class VehicleVFX : public host::Component {
public:
    static constexpr float OffsetHitHeightForTrail = 0.05f;  // m above the bottom of the tyre

    float MinTimeBetweenCollisions = 0.1f;  // s of game time between two collision effects
    host::Ref<host::ParticleEmitter> DefaultCollisionParticles;
    std::vector<CollissionParticles> CollisionParticlesList;
    host::Ref<host::TrailRenderer> TrailRef;  // skid-mark template, hidden at start

    static constexpr auto Fields() {
        return std::tuple_cat(host::Component::Fields(),
                              host::FieldList(ZORVAN_FIELD(VehicleVFX, MinTimeBetweenCollisions).AtLeast(0),
                                              ZORVAN_FIELD(VehicleVFX, DefaultCollisionParticles),
                                              ZORVAN_FIELD(VehicleVFX, CollisionParticlesList),
                                              ZORVAN_FIELD(VehicleVFX, TrailRef)));
    }

    // ---- Run-time state ----
    host::Ref<VehicleController> Vehicle;
    host::Ref<host::Node> ParentForEffects;  // "Effects for {vehicle}" at the scene root
    float LastCollisionTime = 0;

    explicit VehicleVFX(host::Node& node) : host::Component(node) {}

    // The skid mark a wheel draws now; none while it does not slip.
    host::TrailRenderer* ActiveTrail(const Wheel& wheel) const;
    const std::deque<host::Ref<host::TrailRenderer>>& FreeTrails() const { return freeTrails_; }
    // Every mark made so far, laid, fading or pooled.
    int TrailCount() const { return trailCount_; }

    void UpdateTrail(Wheel& wheel, bool hasSlip);
    host::TrailRenderer* GetTrail(const host::Vector3& startPos);
    void SetTrailAsFree(host::TrailRenderer& trail);
    void ResetAllTrails();
    void PlayCollisionParticles(VehicleController& vehicle, const host::Collision& collision);
    void CollisionStay(VehicleController& vehicle, const host::Collision& collision);
    host::ParticleEmitter* GetParticlesForCollision(int layer, float collisionMagnitude) const;

    void Awake() override;
    void Update() override;

protected:
    // False once set-up has failed: the component stays disabled.
    bool SetUp();
    void UpdateWheels();

private:
    host::Routine Release(host::Ref<host::TrailRenderer> trail);
    void EmitWheelParticle(Wheel& wheel, float r);

    std::vector<host::Ref<host::TrailRenderer>> activeTrails_;  // one per wheel, as Vehicle->Wheels
    std::deque<host::Ref<host::TrailRenderer>> freeTrails_;
    int trailCount_ = 0;
    host::Random random_;  // its own, so effects never shift what game logic draws
    host::Subscription resetSubscription_;
    host::Subscription collisionSubscription_;
    host::Subscription staySubscription_;
};

}  // namespace Zorvan
