// The player's camera on the shipped proving ground and player template, drawn with OpenGL every
// frame: whatever the car does, the picture shows it from outside.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/Game.h"
#include "camera/CameraController.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "game/GameController.h"
#include "game/PlayerController.h"
#include "host/core/Node.h"
#include "host/input/Input.h"
#include "host/input/KeyCode.h"
#include "host/physics/MeshCollider.h"
#include "host/render/QualitySettings.h"
#include "vehicle/CarController.h"

namespace {

namespace fs = std::filesystem;
using host::KeyCode;
using host::Vector3;

constexpr float Dt = 1.0f / 60;
constexpr int Width = 160;
constexpr int Height = 90;

class CameraRun {
    app::Game game_;

public:
    host::Host& h;
    host::Input* input = nullptr;
    engine::Renderer* renderer = nullptr;
    Zorvan::GameController* gc = nullptr;
    engine::Image image;
    int frame = 0;
    // Frames that failed a check, with what was seen, for the message.
    std::vector<std::string> inside;

    CameraRun() : game_(Options()), h(game_.Host()) {
        input = h.Service<host::Input>();
        // The lowest level draws no shadows, which would only slow a software renderer down.
        h.Statics<host::QualitySettings>().SetQualityLevel(0);
        engine::RenderOptions ro;
        ro.kind = engine::RendererKind::Gl;
        ro.width = Width;
        ro.height = Height;
        renderer = engine::InstallRenderer(h, ro);
        if (!renderer) return;
        game_.ConnectOverlay(*renderer);
        if (!h.LoadSceneNow("proving_ground")) return;
        const auto controllers = h.FindComponents<Zorvan::GameController>();
        gc = controllers.empty() ? nullptr : controllers.front();
    }

    Zorvan::CarController* Car() const { return gc ? gc->PlayerCar1() : nullptr; }
    Zorvan::CameraController* Rig() const {
        auto* player = gc ? dynamic_cast<Zorvan::PlayerController*>(gc->Player1()) : nullptr;
        host::Node* node = player ? player->GetNode().Find("CameraController") : nullptr;
        return node ? node->GetComponent<Zorvan::CameraController>() : nullptr;
    }

    // One frame drawn and read back.
    void Frame() {
        h.Frame(Dt);
        ++frame;
        renderer->ReadPixels(image);
    }
    void Tap(KeyCode key) {
        input->SetKey(key, true);
        Frame();
        input->SetKey(key, false);
        Frame();
    }

    // Runs `frames` frames and records each one whose check fails: `sky` asks for sky at the top
    // centre (a chase view), otherwise the top centre must merely not be the car's dark inside.
    void Watch(int frames, bool sky, const char* what) {
        for (int i = 0; i < frames; ++i) {
            Frame();
            const std::uint8_t* p = image.At(Width / 2, Height - 2);
            const bool isSky = p[2] > p[0] + 30 && p[2] > 150;
            const bool dark = p[0] < 40 && p[1] < 40 && p[2] < 40;
            const bool cameraInCar = CameraInsideCar();
            if ((sky ? !isSky : dark) || cameraInCar)
                inside.push_back(std::string(what) + " frame " + std::to_string(frame) + ": rgb " +
                                 std::to_string(p[0]) + "," + std::to_string(p[1]) + "," +
                                 std::to_string(p[2]) + (cameraInCar ? ", camera inside the car's box" : ""));
        }
    }

private:
    bool CameraInsideCar() const {
        Zorvan::CarController* car = Car();
        Zorvan::CameraController* rig = Rig();
        if (!car || !rig || !rig->MainCamera) return false;
        // The car's collider is its body's hull, built in the car's own frame.
        const auto* hull = car->GetNode().GetComponentInChildren<host::MeshCollider>();
        if (!hull || !hull->SharedMesh()) return false;
        const host::Bounds& box = hull->SharedMesh()->bounds;
        const Vector3 p =
            car->GetNode().InverseTransformPoint(rig->MainCamera->GetNode().Position()) - box.center;
        return std::abs(p.x) < box.extents.x && std::abs(p.y) < box.extents.y &&
               std::abs(p.z) < box.extents.z;
    }

    static app::GameOptions Options() {
        app::GameOptions o;
        o.assets = fs::path(ZORVAN_SOURCE_DIR) / "assets";
        return o;
    }
};

// How many frames of each phase failed, with the first few of them.
std::string Summary(const std::vector<std::string>& lines) {
    std::map<std::string, std::vector<std::string>> byPhase;
    for (const std::string& line : lines)
        byPhase[line.substr(0, line.find(" frame"))].push_back(line);
    std::string out;
    for (const auto& [phase, failed] : byPhase) {
        out += phase + ": " + std::to_string(failed.size()) + " frames\n";
        for (std::size_t i = 0; i < failed.size() && i < 3; ++i)
            out += "  " + failed[i] + "\n";
    }
    return out;
}

TEST(CameraClearOfCarRender, ParkedResetRepairNextCarAndTheHighViewAtSpeedAllShowTheCarFromOutside) {
    CameraRun r;
    ASSERT_NE(r.renderer, nullptr) << "no OpenGL";
    for (int i = 0; i < 19; ++i)
        r.Frame();
    ASSERT_NE(r.Car(), nullptr);
    r.Watch(181, true, "parked");  // frames 20 to 200

    r.Tap(KeyCode::R);
    r.Watch(120, true, "after a reset");

    r.Tap(KeyCode::F2);
    r.Watch(120, true, "after a repair");

    r.Tap(KeyCode::N);
    ASSERT_EQ(r.Car()->VehicleName, "hatch");
    r.Watch(120, true, "next car");

    // Chase, far chase, seat, high view.
    for (int i = 0; i < 3; ++i)
        r.Tap(KeyCode::C);
    ASSERT_TRUE(r.Rig()->ActivePreset() && !r.Rig()->ActivePreset()->EnableRotation) << "the high view";
    r.input->SetKey(KeyCode::UpArrow, true);
    r.Watch(240, false, "high view at speed");
    EXPECT_GT(r.Car()->SpeedInHour(), 40);

    EXPECT_TRUE(r.inside.empty()) << Summary(r.inside);
}

}  // namespace
