/*
 * Tests the car's sounds on a fixture car whose audio sources and clips are built in code.
 * SoundCar wires the sources to CarSFX, and ClipStore turns asset keys into short generated clips
 * that are told apart by name. The tests mostly set engine speed, turbo pressure, wheel contacts
 * or collisions directly, then call an update method or raise the vehicle's action and inspect the
 * sources. Time passes only through Frame, at 0.02 s a call, so waits and fades are counted in
 * frames.
 */
#include "feedback/CarSFX.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/RecordingAudio.h"
#include "ground/ObjectGroundEntity.h"
#include "host/audio/AudioSource.h"
#include "host/audio/RegisterAudioComponents.h"
#include "host/core/Host.h"
#include "host/core/Node.h"
#include "host/physics/BoxCollider.h"
#include "host/physics/Collision.h"
#include "host/physics/RigidBody.h"
#include "host/reflect/ComponentRegistry.h"
#include "host/reflect/Resources.h"
#include "support/CarFixture.h"

namespace {

using Zorvan::CarSFX;
using Zorvan::ColissionEvent;
using Zorvan::VehicleSFX;

std::shared_ptr<host::AudioClip> Clip(const std::string& name) {
    auto clip = std::make_shared<host::AudioClip>(name, 1, 1000, std::vector<float>(500, 0.5f));
    // The provider receives the key without its prefix, so the prefix goes back on here and the
    // clip's key matches the string in the asset references.
    clip->SetKey("clip:" + name);
    return clip;
}

// Serves any "clip:<name>" as a half-second clip of that name.
class ClipStore final : public host::Resources {
public:
    explicit ClipStore(host::Host& host) : host::Resources(host) {
        // Five is the length of "clip:". A key shorter than that makes substr throw, so keys used
        // with this store need the prefix. Each call of the provider builds a new clip: compare
        // names, not pointers.
        SetProvider<host::AudioClip>([](std::string_view key) { return Clip(std::string(key.substr(5))); });
    }
    bool HasTemplate(std::string_view) const override { return false; }
    host::Node* InstantiateTemplate(std::string_view, host::Node*, const host::Vector3*,
                                    const host::Quaternion*) override {
        return nullptr;
    }
    const std::vector<std::string>& SceneNames() const override { return names_; }

protected:
    std::shared_ptr<void> LoadData(std::type_index, std::string_view) override { return nullptr; }

private:
    std::vector<std::string> names_;
};

// A test car with a "Sounds" child carrying CarSFX and its sources, as the shipped cars have.
struct SoundCar {
    // The fixture is declared before the car built from it, so it is constructed first and
    // destroyed last.
    test::CarFixture f{false};
    test::TestCar car;
    CarSFX* sfx = nullptr;
    host::AudioSource *engine = nullptr, *effects = nullptr, *turbo = nullptr, *wheels = nullptr,
                      *friction = nullptr;

    explicit SoundCar(int engineClips = 3, bool templateCarriesLow = true) {
        // The store goes in before any source or CarSFX is created, so the "clip:" keys assigned
        // below have a provider to resolve them.
        f.t.host.Install<host::Resources>(std::make_unique<ClipStore>(f.t.host));
        host::RegisterAudioComponents(f.t.host.Statics<host::ComponentRegistry>());  // layers are clones
        // Idle at 1000 and a top of 7000 give a span of 6000 rpm; the engine tests turn a fraction
        // t into 1000 + 6000 * t.
        car = f.BuildCar({.configure = [](Zorvan::CarController& c) {
            c.Engine.MinRPM = 1000;
            c.Engine.MaxRPM = 7000;
            c.Engine.EnableTurbo = true;
        }});
        host::Host& h = f.t.host;
        // The batch stays open until the constructor returns, so it covers all the source and clip
        // assignments below. Closing it earlier would leave CarSFX half wired at that point.
        host::Host::AwakeBatch batch(h);
        host::Node& sounds = h.CreateNode("Sounds", car.root);
        auto source = [&](const char* name) {
            auto* s = h.CreateNode(name, &sounds).AddComponent<host::AudioSource>();
            s->Loop = true;
            return s;
        };
        engine = source("Engine");
        // This decides the template's fate: with the low clip on it, the template itself serves as
        // the first engine layer; without it, the layers are separate sources and the template
        // goes away.
        if (templateCarriesLow) engine->ClipAsset = "clip:low";
        effects = source("Effects");
        turbo = source("Turbo");
        turbo->ClipAsset = "clip:whine";
        wheels = source("Wheels");
        wheels->PlayOnAwake = false;
        friction = source("Friction");
        friction->ClipAsset = "clip:scrape";
        sfx = sounds.AddComponent<CarSFX>();
        sfx->WheelsEffectSourceRef = wheels;
        sfx->FrictionEffectSourceRef = friction;
        sfx->DefaultFrictionClip = "clip:scrape";
        sfx->DefaultCollisionClip = "clip:knock";
        sfx->EngineSourceRef = engine;
        sfx->OtherEffectsSource = effects;
        sfx->TurboSource = turbo;
        sfx->TurboBlowOffClip = "clip:blow";
        const char* layers[] = {"clip:low", "clip:medium", "clip:high"};
        host::AssetRef<host::AudioClip>* fields[] = {&sfx->LowEngineClip, &sfx->MediumEngineClip,
                                                     &sfx->HighEngineClip};
        // Fills the low, medium and high fields in that order, so two clips mean low and medium.
        // The count must be 0 to 3, as both arrays have three entries.
        for (int i = 0; i < engineClips; ++i)
            *fields[i] = layers[i];
    }
    void Frame() { f.t.Frame(); }
};

TEST(CarSFXTest, WithoutItsVehicleItSaysSoAndStaysOff) {
    {
        test::TestHost t;
        auto* sfx = t.host.CreateNode("Lone").AddComponent<VehicleSFX>();
        t.Frame();
        EXPECT_FALSE(sfx->Enabled());
        EXPECT_EQ(t.Errors(),
                  std::vector<std::string>{"[Lone] VehicleSFX without VehicleController in parent"});
    }
    {
        // A plain vehicle is enough for the base class's check but not for CarSFX, so the list
        // must hold the car message alone, without the vehicle one.
        test::CarFixture f(false);
        auto vehicle = f.BuildVehicle();
        auto* sfx = f.t.host.CreateNode("Sounds", vehicle.root).AddComponent<CarSFX>();
        f.t.Frame();
        EXPECT_FALSE(sfx->Enabled());
        EXPECT_EQ(f.t.Errors(), std::vector<std::string>{"[Sounds] CarSFX without CarController in parent"});
    }
}

TEST(CarSFXTest, ImpactAndScrapeClipsByLayerAndSpeedBand) {
    SoundCar c;
    const float inf = INFINITY;
    c.sfx->DefaultCollisionClip = "clip:default";
    c.sfx->DefaultFrictionClip = "clip:scrape";
    // Each row is a clip, a layer mask and a speed band. Mask 1 is layer 0 and 256 is 1 << 8,
    // layer 8; layer 3 would need mask 8, which no row has.
    c.sfx->CollisionEvents = {{"clip:open", 1, 10, inf}, {"clip:band", 1, 20, 60}, {"clip:car", 256, 0, inf}};
    c.sfx->FrictionEvents = {{"clip:rub", 1, 0, 5}};
    c.Frame();
    struct Case {
        int layer;
        float speed;
        const char* clip;
        float divider;
    };
    const Case cases[] = {
        {0, 15, "open", 20},  // an open band falls back to the default divider
        {0, 50, "open", 20},  // the first matching row wins
        {0, 9.99f, "default", 20}, {8, 3, "car", 20}, {3, 15, "default", 20},  // no row for the layer
    };
    for (const Case& k : cases) {
        float divider = 0;
        const auto clip = c.sfx->GetClipForCollision(k.layer, k.speed, divider);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->Name(), k.clip) << k.layer << " at " << k.speed;
        EXPECT_EQ(divider, k.divider) << k.layer << " at " << k.speed;
    }
    c.sfx->CollisionEvents = {{"clip:band", 1, 20, 60}};
    // Start is run again by hand after the rows are replaced, and the lookups below must then see
    // the new row only.
    c.sfx->Start();
    float divider = 0;
    EXPECT_EQ(c.sfx->GetClipForCollision(0, 50, divider)->Name(), "band");
    EXPECT_EQ(divider, 60) << "a closed band's top; the volume divides by at most 40";
    // The friction band runs from 0 up to but not including 5, so 4 finds the row and 5 falls back
    // to the default clip.
    EXPECT_EQ(c.sfx->GetClipForFriction(0, 4)->Name(), "rub");
    EXPECT_EQ(c.sfx->GetClipForFriction(0, 5)->Name(), "scrape") << "the top of a band is outside it";
}

TEST(CarSFXTest, EngineLayersCrossFadeByEngineSpeedAtOnePitch) {
    SoundCar c;
    c.Frame();
    ASSERT_EQ(c.sfx->EngineSources.size(), 3u);
    EXPECT_EQ(c.sfx->EngineSources[0].Get(), c.engine) << "the template carries the low clip";
    EXPECT_EQ(c.sfx->EngineSourcesRanges, (std::vector<float>{0.3f, 0.6f, 1.0f}));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(c.sfx->EngineSources[i]->GetNode().Name(), "Engine source (" + std::to_string(i) + ")");
    struct Case {
        float t;
        float volumes[3];
    };
    // At t 0.45 the engine turns at 3700 rpm and the low layer is halfway from 0.3 to 0.6, hence
    // 0.5, while every layer has pitch 0.95. The order matters too: t 1 silences the low and
    // medium layers and t 0.3 must start them again.
    const Case cases[] = {{0.45f, {0.5f, 1, 0.25f}}, {0, {1, 0, 0}}, {1, {0, 0, 1}}, {0.3f, {1, 1, 0}}};
    for (const Case& k : cases) {
        c.car.car->EngineRPM = 1000 + 6000 * k.t;
        c.sfx->UpdateEngine();
        for (int i = 0; i < 3; ++i) {
            host::AudioSource& layer = *c.sfx->EngineSources[i];
            EXPECT_NEAR(layer.Volume, k.volumes[i], 1e-5f) << "t " << k.t << " layer " << i;
            EXPECT_FLOAT_EQ(layer.Pitch, 0.5f + k.t);
            // A layer at zero volume is stopped, not just muted, and plays again once its volume
            // rises.
            EXPECT_EQ(layer.IsPlaying(), k.volumes[i] > 0) << "t " << k.t << " layer " << i;
        }
    }
}

TEST(CarSFXTest, FewerEngineClipsMakeFewerLayers) {
    {
        SoundCar c(2, false);
        // A Ref can be asked whether its source still exists; the raw pointer in c.engine could
        // not be used for that after the removal.
        const host::Ref<host::AudioSource> templ(*c.engine);
        c.Frame();
        ASSERT_EQ(c.sfx->EngineSources.size(), 2u);
        // The last layer's range ends at 1.0 whatever the count, so with two clips the second one
        // covers everything above 0.3.
        EXPECT_EQ(c.sfx->EngineSourcesRanges, (std::vector<float>{0.3f, 1.0f}));
        c.Frame();
        EXPECT_FALSE(templ) << "a template no layer uses is removed";
    }
    {
        SoundCar c(1, true);
        c.Frame();
        ASSERT_EQ(c.sfx->EngineSources.size(), 1u);
        // An unusual pitch is set first, so that any write by UpdateEngine at top speed would
        // show.
        c.engine->Pitch = 0.8f;
        c.car.car->EngineRPM = 7000;
        c.sfx->UpdateEngine();
        EXPECT_EQ(c.engine->Pitch, 0.8f) << "one layer is left as authored";
    }
    {
        SoundCar c(0, true);
        c.Frame();
        EXPECT_TRUE(c.sfx->EngineSources.empty());
        // 4000 rpm is half of the span, and 0.5 + 0.5 gives the expected pitch of 1.
        c.car.car->EngineRPM = 4000;
        c.sfx->UpdateEngine();
        EXPECT_FLOAT_EQ(c.engine->Pitch, 1) << "without clips the template follows the engine";
    }
    {
        SoundCar c(3, false);
        c.sfx->EngineSourceRef = nullptr;
        c.Frame();
        EXPECT_TRUE(c.sfx->EngineSources.empty());
        EXPECT_EQ(c.f.t.Errors(), std::vector<std::string>{"Engine source is NULL"});
    }
}

TEST(CarSFXTest, ALiftWithTheTurboSpooledVentsOncePerSecondOfRealTime) {
    SoundCar c;
    for (int i = 0; i < 60; ++i)
        c.Frame();  // past the first second of real time
    // Stop clears the one-shots of the previous lift, so the returned count belongs to this
    // UpdateTurbo call alone.
    auto lift = [&](float turbo) {
        c.car.car->CurrentTurbo = turbo;
        c.car.car->CurrentAcceleration = 0;
        c.effects->Stop();
        c.sfx->UpdateTurbo();
        return c.effects->OneShotCount();
    };
    EXPECT_EQ(lift(0.5f), 1u);
    EXPECT_FLOAT_EQ(c.turbo->Volume, 0.25f);
    EXPECT_FLOAT_EQ(c.turbo->Pitch, 1);
    EXPECT_EQ(lift(0.5f), 0u) << "within a second of the last";
    // 51 frames are 1.02 s, just over the one-second wait.
    for (int i = 0; i < 51; ++i)
        c.Frame();
    EXPECT_EQ(lift(0.2f), 0u) << "pressure at 0.2 is not spooled";
    // This vents at once after the refused lift at 0.2, which shows that a refused lift does not
    // restart the wait.
    EXPECT_EQ(lift(0.9f), 1u);
}

TEST(CarSFXTest, BackfiresPickAmongTheirClipsAtRandom) {
    for (int clips : {1, 3}) {
        SoundCar c;
        auto recording = std::make_unique<engine::RecordingAudio>();
        // The host takes ownership of the device, so a plain pointer is kept to read the
        // recording; it is valid only while the host keeps that device.
        engine::RecordingAudio* rec = recording.get();
        c.f.t.host.Install<host::AudioDevice>(std::move(recording));
        const char* names[] = {"clip:pop1", "clip:pop2", "clip:pop3"};
        for (int i = 0; i < clips; ++i)
            c.sfx->BackFireClips.emplace_back(names[i]);
        c.Frame();
        std::map<std::string, int> picks;
        for (int i = 0; i < 600; ++i) {
            // Cleared every round, so a start is never counted twice. The one-shot filter below
            // leaves out sources that start as ordinary playback, such as engine layers.
            rec->ClearStarts();
            c.car.car->BackFireAction.SafeInvoke();
            c.Frame();
            for (const auto& start : rec->Starts())
                if (start.oneShot) ++picks[start.clip->Name()];
        }
        ASSERT_EQ(picks.size(), std::size_t(clips));
        // Three clips should get about 200 picks each. For an even choice the standard deviation
        // is about 11.5, so a margin of 60 is over five of them and chance failures are very
        // unlikely. A single clip must get exactly 600.
        for (const auto& [name, count] : picks)
            EXPECT_NEAR(count, 600 / clips, clips == 1 ? 0 : 60) << name;
    }
}

// Two wheels on asphalt and two on grass: a voice each, rolling louder with speed; the voice of a
// surface nobody stands on fades out and stops.
TEST(CarSFXTest, OneWheelVoicePerSurfaceFollowsSpeedAndFadesWhenLeft) {
    SoundCar c;
    host::Host& h = c.f.t.host;
    auto surface = [&](const char* name) {
        host::Node& node = h.CreateNode(name);
        auto* collider = node.AddComponent<host::BoxCollider>();
        auto* entity = node.AddComponent<Zorvan::ObjectGroundEntity>();
        entity->GroundConfig.Caption = name;
        entity->GroundConfig.IdleAudioClip = std::string("clip:roll_") + name;
        entity->GroundConfig.SlipAudioClip = std::string("clip:skid_") + name;
        return collider;
    };
    host::BoxCollider* asphalt = surface("asphalt");
    host::BoxCollider* grass = surface("grass");
    // Wheels 0 and 1 take the first surface, 2 and 3 the second.
    auto touch = [&](host::BoxCollider* front, host::BoxCollider* rear) {
        for (int i = 0; i < 4; ++i)
            c.car.Scripted(i).Touch(0, 0, i < 2 ? front : rear);
    };
    auto run = [&](float speed, int frames) {
        for (int i = 0; i < frames; ++i) {
            // The frame comes first because it can overwrite CurrentSpeed; the speed is set
            // afterwards, right before the update that reads it.
            c.Frame();
            c.car.vehicle->CurrentSpeed = speed;
            c.sfx->UpdateWheels();
        }
    };
    touch(asphalt, grass);
    c.Frame();
    c.sfx->SetEnabled(false);  // the car's own speed reads 0 here: only the test updates the voices
    run(0, 10);
    ASSERT_EQ(c.sfx->WheelSounds.size(), 2u);
    for (const auto& voice : c.sfx->WheelSounds) {
        EXPECT_EQ(voice.Source->Volume, 0) << "a standing car is silent";
        EXPECT_FALSE(voice.Source->IsPlaying());
    }
    // 60 frames are 1.2 s, long enough for the smoothed volume and pitch to come within 0.01 of
    // their targets.
    run(15, 60);
    for (const auto& voice : c.sfx->WheelSounds) {
        EXPECT_NEAR(voice.Source->Volume, 0.5f, 0.01f) << "half of full speed";
        EXPECT_NEAR(voice.Source->Pitch, 0.95f, 0.01f);
        EXPECT_TRUE(voice.Source->IsPlaying());
        EXPECT_TRUE(voice.Source->Loop) << "as the template";
    }
    // Voices keep the order in which the wheels met the surfaces, so index 0 stays asphalt even
    // after all the wheels have left it.
    EXPECT_EQ(c.sfx->WheelSounds[0].Source->Clip()->Name(), "roll_asphalt");
    EXPECT_EQ(c.sfx->WheelSounds[1].Source->Clip()->Name(), "roll_grass");
    touch(grass, grass);
    // 600 frames are 12 s, which leaves a margin over the fade.
    run(15, 600);  // "approximately 0" is float-epsilon small: some 9 s of exponential fade
    EXPECT_FALSE(c.sfx->WheelSounds[0].Source->IsPlaying()) << "no wheel on asphalt";
    EXPECT_TRUE(c.sfx->WheelSounds[1].Source->IsPlaying());
    EXPECT_EQ(c.wheels->Volume, 0) << "the template stays silent";
}

TEST(CarSFXTest, ImpactsWaitTheirIntervalAndScrapesIgnoreBodiesMovingTogether) {
    SoundCar c;
    for (int i = 0; i < 30; ++i)
        c.Frame();  // past the first visibility check
    c.car.body->MarkVisibility(true);
    for (int i = 0; i < 30; ++i)
        c.Frame();
    // Visibility is a precondition for the rest of the test, so it stops here if the car does not
    // count as visible.
    ASSERT_TRUE(c.car.vehicle->VehicleIsVisible());
    host::Collision hit;
    hit.relativeVelocity = {0, 0, 10};
    // Raises the vehicle's own collision action, the path CarSFX listens on, and counts only the
    // impacts of this call.
    auto impacts = [&] {
        c.effects->Stop();
        c.car.vehicle->CollisionAction.SafeInvoke(*c.car.vehicle, hit);
        return c.effects->OneShotCount();
    };
    EXPECT_EQ(impacts(), 1u);
    for (int i = 0; i < 2; ++i)
        c.Frame();  // 0.04 s
    EXPECT_EQ(impacts(), 0u) << "within 0.1 s of the last";
    // With the two frames before, this makes 0.12 s since the first impact, past the 0.1 s
    // interval. The refused impact in between must not have restarted it.
    for (int i = 0; i < 4; ++i)
        c.Frame();
    EXPECT_EQ(impacts(), 1u);

    // Rubbing against a body that moves with the car at 5 m/s closing speed: no scrape.
    host::Node& other = c.f.t.host.CreateNode("Other");
    auto* body = other.AddComponent<host::RigidBody>();
    c.Frame();
    hit.rigidBody = body;
    hit.relativeVelocity = {0, 0, 5};
    c.car.vehicle->CurrentSpeed = 10;
    body->SetVelocity({0, 0, 5});  // the car stands, so they close at 5
    c.car.vehicle->CollisionStayAction.SafeInvoke(*c.car.vehicle, hit);
    EXPECT_FALSE(c.friction->IsPlaying());
    // Only the body's velocity changes, by 0.1 m/s; the contact's relative velocity stays at 5.
    // That small difference is enough to start the scrape.
    body->SetVelocity({0, 0, 5.1f});
    c.car.vehicle->CollisionStayAction.SafeInvoke(*c.car.vehicle, hit);
    EXPECT_TRUE(c.friction->IsPlaying());
    // No friction rows are set in this test, so the clip is the default one.
    EXPECT_EQ(c.sfx->CurrentFrictionClip->Name(), "scrape");
}

}  // namespace
