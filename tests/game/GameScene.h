#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/B.h"
#include "foundation/ICarControl.h"
#include "foundation/RegisterFoundationComponents.h"
#include "foundation/Settings.h"
#include "game/GameController.h"
#include "game/InitializePlayer.h"
#include "game/PlayerController.h"
#include "game/RegisterGameComponents.h"
#include "ground/RegisterGroundComponents.h"
#include "host/audio/AudioListener.h"
#include "host/audio/RegisterAudioComponents.h"
#include "host/input/Input.h"
#include "host/mesh/RegisterHostComponents.h"
#include "host/reflect/Resources.h"
#include "host/render/RegisterRenderComponents.h"
#include "host/ui/RegisterUiComponents.h"
#include "host/wheels/RegisterPhysicsComponents.h"
#include "support/CarFixture.h"
#include "vehicle/CarController.h"
#include "vehicle/RegisterVehicleComponents.h"

namespace game_test {

// Names parameterised cases after their `name` member, and prints them by it.
template <class T>
concept NamedCase = requires(const T& c) {
    c.name;
};
template <NamedCase T>
void PrintTo(const T& c, std::ostream* os) {
    *os << c.name;
}
using test::CaseName;

// Resources held in memory: templates are C++ builders, the settings asset a record the test
// fills, meshes by key.
class MemoryResources final : public host::Resources {
public:
    using Builder = std::function<host::Node*(host::Host&)>;

    explicit MemoryResources(host::Host& host) : host::Resources(host) {
        SetProvider<host::Mesh>([](std::string_view key) -> std::shared_ptr<host::Mesh> {
            if (key != "mesh:body") return nullptr;
            return test::BoxMesh({0, 0.4f, 0}, {1.8f, 0.5f, 4});
        });
    }

    std::map<std::string, Builder, std::less<>> templates;
    std::shared_ptr<Zorvan::GameBalance::Settings> settings =
        std::make_shared<Zorvan::GameBalance::Settings>();
    std::vector<std::string> scenes;
    std::map<std::string, int, std::less<>> builds;  // instances made per key, unawoken probes included

    bool HasTemplate(std::string_view key) const override { return templates.contains(key); }
    host::Node* InstantiateTemplate(std::string_view key, host::Node* parent, const host::Vector3* position,
                                    const host::Quaternion* rotation) override {
        auto it = templates.find(key);
        if (it == templates.end()) {
            host_.GetLog().Error("no template '{0}'", key);
            return nullptr;
        }
        ++builds[it->first];
        host::Host::AwakeBatch batch(host_);
        host::Node* root = it->second(host_);
        if (parent) root->SetParent(parent, false);
        if (position) root->SetPosition(*position);
        if (rotation) root->SetRotation(*rotation);
        return root;
    }
    const std::vector<std::string>& SceneNames() const override { return scenes; }

protected:
    std::shared_ptr<void> LoadData(std::type_index type, std::string_view key) override {
        if (type == std::type_index(typeid(Zorvan::GameBalance::Settings)) && key == "Settings")
            return settings;
        host_.GetLog().Error("no asset '{0}'", key);
        return nullptr;
    }
};

// A player-bound component that writes each binding into a journal and, like the player's input,
// takes over the driving of the car it is bound to.
class SeatProbe final : public Zorvan::InitializePlayer, public Zorvan::ICarControl {
public:
    using Zorvan::InitializePlayer::InitializePlayer;

    std::vector<std::string>* journal = nullptr;
    std::string label;
    int binds = 0;

    bool Initialize(Zorvan::VehicleController* vehicle) override {
        const bool ok = Zorvan::InitializePlayer::Initialize(vehicle);
        ++binds;
        if (journal) journal->push_back(label);
        if (Car()) Car()->SetCarControl(this);
        return ok;
    }

    float Acceleration() const override { return 1; }
    float BrakeReverse() const override { return 0; }
    float Horizontal() const override { return 0; }
    float Pitch() const override { return 0; }
    bool HandBrake() const override { return false; }
    bool Boost() const override { return false; }
};

// An AI driver sitting on its own car.
class OwnDriver final : public host::Component, public Zorvan::ICarControl {
public:
    using host::Component::Component;
    float Acceleration() const override { return 0; }
    float BrakeReverse() const override { return 1; }
    float Horizontal() const override { return 0; }
    float Pitch() const override { return 0; }
    bool HandBrake() const override { return true; }
    bool Boost() const override { return false; }
};

// A car of registered types only, so a scene copy of it is whole: the test car on four real
// wheels without brakes, no driver, its body mesh by key, three gears.
inline host::Node* BuildCar(host::Host& host, const std::string& name, const std::string& vehicleName) {
    test::CarSpec spec;
    spec.scripted = false;
    spec.driver = false;
    spec.configure = [](Zorvan::CarController& car) {
        car.Engine.MotorTorqueFromRpmCurve = host::Curve::Constant(0, 10, 1);
        car.Engine.MaxMotorTorque = 400;
        car.Gearbox.GearsRatio = {3.5f, 2.2f, 1.5f};
        car.Steer.SteerLimitCurve = host::Curve::Constant(0, 100, 1);
    };
    spec.name = name;
    spec.vehicleName = vehicleName;
    spec.maxMotorTorque = 0;
    spec.bodyMeshAsset = "mesh:body";
    spec.brakeTorque = 0;
    spec.rearHandBrake = false;
    return test::BuildCar<Zorvan::CarController, Zorvan::Wheel>(host, spec).root;
}

// A vehicle that is not a car.
inline host::Node* BuildTrailer(host::Host& host) {
    host::Host::AwakeBatch batch(host);
    host::Node& root = host.CreateNode("Trailer");
    root.AddComponent<host::RigidBody>()->Mass = 400;
    root.AddComponent<Zorvan::VehicleController>()->VehicleName = "trailer";
    host.CreateNode("Body", &root).AddComponent<host::MeshRenderer>()->MeshAsset = "mesh:body";
    return &root;
}

// A player object: its PlayerController binds two probes, "input" then "camera".
inline host::Node* BuildPlayer(host::Host& host, const std::string& name, std::vector<std::string>* journal) {
    host::Host::AwakeBatch batch(host);
    host::Node& root = host.CreateNode(name);
    auto* player = root.AddComponent<Zorvan::PlayerController>();
    for (const char* label : {"input", "camera"}) {
        auto* probe = host.CreateNode(label, &root).AddComponent<SeatProbe>();
        probe->label = label;
        probe->journal = journal;
        player->InitializeObjects.emplace_back(probe);
    }
    return &root;
}

// A driving scene on a ground plane with real physics: templates "sedan", "hatch" (cars),
// "trailer", "player" and "mobile_player"; the settings list the three vehicles and both players.
class GameScene {
public:
    GameScene() {
        host::ComponentRegistry& registry = t.Registry();
        host::RegisterHostComponents(registry);
        host::RegisterPhysicsComponents(registry);
        host::RegisterRenderComponents(registry);
        host::RegisterAudioComponents(registry);
        host::RegisterUiComponents(registry);
        Zorvan::RegisterFoundationComponents(registry);
        Zorvan::RegisterGroundComponents(registry);
        Zorvan::RegisterVehicleComponents(registry);
        Zorvan::RegisterGameComponents(registry);
        resources = new MemoryResources(t.host);
        t.host.Install<host::Resources>(std::unique_ptr<host::Resources>(resources));
        input = &t.host.Install(std::make_unique<host::Input>(t.host));

        resources->templates["sedan"] = [](host::Host& h) { return BuildCar(h, "Sedan", "sedan"); };
        resources->templates["hatch"] = [](host::Host& h) { return BuildCar(h, "Hatch", "hatch"); };
        resources->templates["trailer"] = [](host::Host& h) { return BuildTrailer(h); };
        resources->templates["player"] = [this](host::Host& h) { return BuildPlayer(h, "Player", &journal); };
        resources->templates["mobile_player"] = [this](host::Host& h) {
            return BuildPlayer(h, "MobilePlayer", &journal);
        };
        Settings().GameSettings.AvailableVehicles = {"trailer", "sedan", "hatch"};
        Settings().ResourcesSettings.PlayerControllerTemplate = "player";
        Settings().ResourcesSettings.PlayerControllerTemplate_ForMobile = "mobile_player";
    }

    test::CarFixture scene{true};
    test::TestHost& t = scene.t;
    MemoryResources* resources = nullptr;
    host::Input* input = nullptr;
    std::vector<std::string> journal;  // bindings of the player probes, in order

    Zorvan::GameBalance::Settings& Settings() { return *resources->settings; }

    // A car of the scene, as the template of that name builds it.
    Zorvan::CarController* AddCar(const std::string& name, const std::string& vehicleName,
                                  const host::Vector3& position = {0, 0.5f, 0},
                                  const host::Quaternion& rotation = {}) {
        host::Node* root = BuildCar(t.host, name, vehicleName);
        root->SetPositionAndRotation(position, rotation);
        return root->GetComponent<Zorvan::CarController>();
    }
    Zorvan::GameController* AddController() {
        return t.host.CreateNode("GameController").AddComponent<Zorvan::GameController>();
    }
    void Frames(int n = 1) {
        for (int i = 0; i < n; ++i)
            t.Frame();
    }
    // One frame with the key pressed in it.
    void Press(host::KeyCode key) {
        input->SetKey(key, true);
        t.Frame();
        input->SetKey(key, false);
    }
    static Zorvan::PlayerController* PlayerOf(const Zorvan::GameController& gc) {
        return dynamic_cast<Zorvan::PlayerController*>(gc.Player1());
    }
    static bool Listening(const Zorvan::CarController& car) {
        const auto* listener = car.GetNode().GetComponent<host::AudioListener>();
        return listener && listener->Enabled();
    }
};

}  // namespace game_test
