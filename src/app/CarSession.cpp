/*
 * Sets up a game with one car on an emptied track and advances it step by step. The constructor
 * goes in strict order: scene, cleared track, car, driver, trailer. It stores the car pointer
 * last, so a return at any earlier point leaves Ok() false. Step drives everything through the
 * host's frame call.
 */
#include "app/CarSession.h"

#include <cstdio>

#include "app/ScriptedDriver.h"
#include "engine/scene/Diagnostics.h"
#include "game/GameController.h"
#include "host/core/Node.h"
#include "host/core/Scene.h"
#include "host/core/Time.h"
#include "host/reflect/Resources.h"
#include "input/touch/MobileUI.h"
#include "vehicle/CarController.h"
#include "vehicle/TrailerController.h"

namespace app {

std::string ResolveScene(Game& game, const std::string& requested, const char* command);

namespace {

CarSession::Pose StartPose(host::Host& h) {
    host::Node* start = h.FindWithTag("Respawn");
    host::Scene& scene = h.ActiveScene();
    // Roots are searched only when no node has the tag, and the first match ends the loop.
    for (std::size_t i = 0; !start && i < scene.RootCount(); ++i)
        if (scene.GetRoot(i).Name() == "Start") start = &scene.GetRoot(i);
    if (!start) return {};
    return {start->Position(), start->Rotation()};
}

}  // namespace

void ClearTrack(host::Host& h) {
    // Gathered in full before anything is switched off, so the searches do not run on a scene that
    // is already changing.
    std::vector<host::Node*> off;
    for (auto* c : h.FindComponents<Zorvan::GameController>())
        off.push_back(&c->GetNode());
    for (auto* c : h.FindComponents<Zorvan::MobileUI>())
        off.push_back(&c->GetNode());
    for (auto* c : h.FindComponents<Zorvan::VehicleController>())
        off.push_back(&c->GetNode());
    for (host::Node* node : off)
        node->SetActive(false);
}

CarSession::CarSession(const GameOptions& options, const std::string& scene, const std::string& car,
                       const char* command, std::optional<Pose> pose, const std::string& trailer)
    : game_(options) {
    if (game_.ErrorCount()) return;
    host::Host& h = game_.Host();
    const std::string name = ResolveScene(game_, scene, command);
    if (name.empty() || !h.LoadSceneNow(name)) return;
    game_.UseNullRenderer();
    // Has to come before the car is placed: the sweep of vehicles makes no exception for the
    // session's own.
    ClearTrack(h);
    const Pose at = pose ? *pose : StartPose(h);
    host::Node* node = host::Instantiate(h, car, at.position, at.rotation);
    if (!node) {
        std::fprintf(stderr, "zorvan %s: cannot place car '%s'\n", command, engine::Printable(car).c_str());
        return;
    }
    auto* controller = node->GetComponent<Zorvan::CarController>();
    if (!controller) {
        std::fprintf(stderr, "zorvan %s: template '%s' has no CarController\n", command,
                     engine::Printable(car).c_str());
        return;
    }
    driver_ = node->AddComponent<ScriptedDriver>();
    controller->SetCarControl(driver_);
    // A trailer that was asked for but cannot be coupled fails the whole session, as car_ is not
    // yet set.
    if (!trailer.empty() && !(trailer_ = CoupleTrailer(h, *controller, trailer, command))) return;
    car_ = controller;
}

Zorvan::TrailerController* CoupleTrailer(host::Host& h, Zorvan::CarController& car, const std::string& key,
                                         const char* command) {
    const host::Node& carNode = car.GetNode();
    // Placed at the car's own pose first, which lines up the rotations; the shift below is then a
    // plain offset. With the car's point at z = -2 and the trailer's at z = 4, the trailer moves
    // by -6.
    host::Node* node = host::Instantiate(h, key, carNode.Position(), carNode.Rotation());
    // A key that cannot be placed and a template without a TrailerController end in the same
    // message.
    auto* trailer = node ? node->GetComponent<Zorvan::TrailerController>() : nullptr;
    if (!trailer) {
        std::fprintf(stderr, "zorvan %s: '%s' is not a trailer template\n", command,
                     engine::Printable(key).c_str());
        return nullptr;
    }
    if (!car.TrailerConnectorPosition || !trailer->TrailerConnectorPosition) {
        std::fprintf(stderr, "zorvan %s: '%s' cannot tow\n", command,
                     engine::Printable(carNode.Name()).c_str());
        return nullptr;
    }
    // Coupling points together, the trailer straight behind the car.
    node->SetPosition(node->Position() + car.TrailerConnectorPosition->Position() -
                      trailer->TrailerConnectorPosition->Position());
    // The coupling call takes no trailer, so this has to be set, and the trailer moved into place,
    // beforehand.
    car.NearestTrailer = trailer;
    car.TryConnectDisconnectTrailer();
    return trailer;
}

float CarSession::StepTime() {
    return game_.Host().GetTime().FixedDeltaTime();
}

void CarSession::Step() {
    // Passing exactly the fixed step as the frame's length is what ties one frame to one physics
    // step.
    game_.Host().Frame(StepTime());
}

}  // namespace app
