#pragma once

#include <memory>
#include <tuple>
#include <vector>

#include "feedback/ColissionEvent.h"
#include "host/audio/AudioClip.h"
#include "host/audio/AudioSource.h"
#include "host/core/Component.h"
#include "host/core/Event.h"
#include "host/core/Ref.h"
#include "host/math/Vector3.h"
#include "host/reflect/AssetRef.h"
#include "host/reflect/Fields.h"

namespace host {
struct Collision;
class StateHasher;
}  // namespace host

namespace Zorvan {

struct GroundConfig;
class VehicleController;

// One voice per ground surface the wheels have met. The surface's clips are taken when it is first
// met, so a surface whose owner is destroyed later is never read again.
struct WheelSoundData {
    const GroundConfig* Config = nullptr;  // identity only
    std::shared_ptr<host::AudioClip> IdleClip;
    std::shared_ptr<host::AudioClip> SlipClip;
    host::Ref<host::AudioSource> Source;
    float Slip = 0;       // the largest normalised slip among this frame's wheels on the surface
    int WheelsCount = 0;  // live wheels on the surface this frame
};

// One scrape voice per scrape clip used so far.
struct FrictionSoundData {
    std::shared_ptr<host::AudioClip> Clip;
    host::Ref<host::AudioSource> Source;
    float LastFrictionTime = 0;  // game time of the last rubbing contact with this clip
};

// The sounds of a vehicle's wheels and body: rolling or skidding per surface, scraping while the
// body rubs, suspension thumps and impacts. Sits anywhere below the vehicle.
class VehicleSFX : public host::Component {
public:
    float LowSuspensionForce = 0.2f;
    host::AssetRef<host::AudioClip> LowSuspensionClip;
    float MediumSuspensionForce = 0.4f;
    host::AssetRef<host::AudioClip> MediumSuspensionClip;
    float HighSuspensionForce = 0.6f;
    host::AssetRef<host::AudioClip> HighSuspensionClip;
    float MinTimeBetweenSuspensionSounds = 0.2f;         // s before the same thump plays again
    host::Ref<host::AudioSource> WheelsEffectSourceRef;  // template of the surface voices, kept silent
    float MinTimeBetweenCollisions = 0.1f;               // s of game time between impacts
    float DefaultMagnitudeDivider = 20;                  // m/s of impact for full volume
    host::AssetRef<host::AudioClip> DefaultCollisionClip;
    std::vector<ColissionEvent> CollisionEvents;
    host::Ref<host::AudioSource> FrictionEffectSourceRef;  // the first scrape voice
    float PlayFrictionTime = 0.5f;                         // s a scrape lasts after the last rubbing contact
    host::AssetRef<host::AudioClip> DefaultFrictionClip;
    std::vector<ColissionEvent> FrictionEvents;
    host::Ref<host::AudioSource> OtherEffectsSource;  // where one-shots are fired

    static constexpr auto Fields() {
        return std::tuple_cat(
            host::Component::Fields(),
            host::FieldList(
                ZORVAN_FIELD(VehicleSFX, LowSuspensionForce), ZORVAN_FIELD(VehicleSFX, LowSuspensionClip),
                ZORVAN_FIELD(VehicleSFX, MediumSuspensionForce),
                ZORVAN_FIELD(VehicleSFX, MediumSuspensionClip), ZORVAN_FIELD(VehicleSFX, HighSuspensionForce),
                ZORVAN_FIELD(VehicleSFX, HighSuspensionClip),
                ZORVAN_FIELD(VehicleSFX, MinTimeBetweenSuspensionSounds).AtLeast(0),
                ZORVAN_FIELD(VehicleSFX, WheelsEffectSourceRef),
                ZORVAN_FIELD(VehicleSFX, MinTimeBetweenCollisions).AtLeast(0),
                ZORVAN_FIELD(VehicleSFX, DefaultMagnitudeDivider).Finite(),
                ZORVAN_FIELD(VehicleSFX, DefaultCollisionClip), ZORVAN_FIELD(VehicleSFX, CollisionEvents),
                ZORVAN_FIELD(VehicleSFX, FrictionEffectSourceRef),
                ZORVAN_FIELD(VehicleSFX, PlayFrictionTime).AtLeast(0),
                ZORVAN_FIELD(VehicleSFX, DefaultFrictionClip), ZORVAN_FIELD(VehicleSFX, FrictionEvents),
                ZORVAN_FIELD(VehicleSFX, OtherEffectsSource)));
    }

    // ---- Run-time state ----
    std::vector<WheelSoundData> WheelSounds;        // registration order
    std::vector<FrictionSoundData> FrictionSounds;  // registration order
    host::Ref<VehicleController> Vehicle;
    std::shared_ptr<host::AudioClip> CurrentFrictionClip;
    float LastCollisionTime = 0;  // game time of the last impact sound

    explicit VehicleSFX(host::Node& node) : host::Component(node) {}

    void Start() override;
    void Update() override;
    // Keeps the body's velocity as each physics step begins, the speed an impact came in with.
    void FixedUpdate() override;
    void OnDestroy() override;

    void UpdateWheels();
    void UpdateFrictions();
    void UpdateSuspension();

    void PlayCollisionSound(VehicleController& vehicle, const host::Collision& collision);
    void PlayCollisionStayAction(VehicleController& vehicle, const host::Collision& collision);
    void PlayFrictionSound(const host::Collision& collision, float magnitude);
    // The impact clip for the other object's layer and speed, and the speed that plays it at full
    // volume.
    std::shared_ptr<host::AudioClip> GetClipForCollision(int layer, float collisionMagnitude,
                                                         float& magnitudeDivider) const;
    std::shared_ptr<host::AudioClip> GetClipForFriction(int layer, float collisionMagnitude) const;

    // Time since scene load at which the thump clip last played; negative when never.
    float LastPlaySoundTime(const host::AudioClip* clip) const;

    void HashState(host::StateHasher& hasher) const;

protected:
    // False when the start-up found no vehicle (and disabled the component).
    bool started_ = false;
    // Fires a one-shot on OtherEffectsSource.
    void PlayOneShot(const std::shared_ptr<host::AudioClip>& clip, float volumeScale);

private:
    struct Resolved {
        std::shared_ptr<host::AudioClip> clip;
        int mask;
        float min, max;
    };
    struct Played {
        const host::AudioClip* clip;
        float time;
    };
    static std::shared_ptr<host::AudioClip> Table(const std::vector<Resolved>& rows, int layer,
                                                  float magnitude, const Resolved** row);
    std::vector<Resolved> Resolve(const std::vector<ColissionEvent>& events) const;
    WheelSoundData* WheelSoundFor(const GroundConfig& config);
    void SetPlaying(host::AudioSource& source, bool on) const;

    std::shared_ptr<host::AudioClip> lowClip_, mediumClip_, highClip_;
    std::shared_ptr<host::AudioClip> defaultCollisionClip_, defaultFrictionClip_;
    std::vector<Resolved> collisionRows_, frictionRows_;
    std::vector<Played> lastPlaySoundTime_;
    host::Vector3 stepVelocity_;
    host::Subscription collision_, collisionStay_;
};

}  // namespace Zorvan
