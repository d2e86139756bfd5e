#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "camera/CameraPreset.h"
#include "game/InitializePlayer.h"
#include "host/audio/AudioSource.h"
#include "host/core/Event.h"
#include "host/core/Node.h"
#include "host/core/Ref.h"
#include "host/core/Routine.h"
#include "host/math/Vector3.h"
#include "host/physics/RaycastHit.h"
#include "host/reflect/Fields.h"
#include "host/render/Camera.h"
#include "input/UserInput.h"

namespace Zorvan {

// The player's camera: a rig of nested nodes (pivot = this node, yaw, pitch, view, shake, camera)
// that follows one car through a list of presets, lets the player cycle them and orbit the view by
// hand, keeps the camera out of walls with one ray per frame, and adds the speed effects (field of
// view, forward lead, g-force pull, shake, wind).
class CameraController : public InitializePlayer {
public:
    // ---- Authored ----
    std::vector<CameraPreset> CameraPresets;  // cycled in list order
    host::Ref<host::Node> HorizontalRotation;
    host::Ref<host::Node> VerticalRotation;
    host::Ref<host::Node> CameraViewTransform;
    host::Ref<host::Node> CameraShakeTransform;
    host::Ref<host::Camera> MainCamera;
    float ChangeCameraSpeed = 5;                   // 1/s, soft move between presets
    float DellayAfterMouseMove = 5;                // s a hand-set view is held
    int ObstacleMask = 0;                          // layers that block the camera
    float DistanceToObstacle = 0.1f;               // m kept in front of a blocking surface
    host::Ref<host::AudioSource> SpeedWindSource;  // optional looping wind
    float WindSoundStartSpeed = 20;                // m/s
    float WindSoundMaxSpeed = 100;                 // m/s
    float WindSoundStartPitch = 0.4f;
    float WindSoundMaxPitch = 1.5f;
    int PlayerIndex = 0;  // appended to the stored preset key, so a second player keeps its own view

    static constexpr auto Fields() {
        return std::tuple_cat(InitializePlayer::Fields(),
                              host::FieldList(ZORVAN_FIELD(CameraController, CameraPresets),
                                              ZORVAN_FIELD(CameraController, HorizontalRotation),
                                              ZORVAN_FIELD(CameraController, VerticalRotation),
                                              ZORVAN_FIELD(CameraController, CameraViewTransform),
                                              ZORVAN_FIELD(CameraController, CameraShakeTransform),
                                              ZORVAN_FIELD(CameraController, MainCamera),
                                              ZORVAN_FIELD(CameraController, ChangeCameraSpeed),
                                              ZORVAN_FIELD(CameraController, DellayAfterMouseMove),
                                              ZORVAN_FIELD(CameraController, ObstacleMask),
                                              ZORVAN_FIELD(CameraController, DistanceToObstacle),
                                              ZORVAN_FIELD(CameraController, SpeedWindSource),
                                              ZORVAN_FIELD(CameraController, WindSoundStartSpeed),
                                              ZORVAN_FIELD(CameraController, WindSoundMaxSpeed),
                                              ZORVAN_FIELD(CameraController, WindSoundStartPitch),
                                              ZORVAN_FIELD(CameraController, WindSoundMaxPitch),
                                              ZORVAN_FIELD(CameraController, PlayerIndex)));
    }

    // ---- Run-time state ----
    int ActivePresetIndex = -1;
    std::int64_t CurrentFrame = 0;        // frame whose target point TargetPoint_ holds
    float TimerAfterMouseMove = 0;        // s left before automatic following resumes
    float TargetHorizontalRotation = 0;   // deg
    float LimitedHorizontalRotation = 0;  // deg, first person
    float TargetVerticalRotation = 0;     // deg
    host::RoutineHandle SoftMoveRoutine;  // set while a soft move runs
    host::Ref<UserInput> UserControl;     // the car's control source when it is player input
    float CarSpeedDelta = 0;              // m/s per physics step, smoothed
    float PrevCarSpeed = 0;               // m/s
    host::Vector3 TargetPoint_;
    host::Vector3 LocalCameraPos;        // the view node's unobstructed local position
    host::Vector3 TargetShakeCameraPos;  // m
    float RayDistance = 0;               // m
    host::RaycastHit RayHit;
    bool ManualRotation = false;

    explicit CameraController(host::Node& node) : InitializePlayer(node) {}

    // Moves the trailer subscription to the new car as well.
    bool Initialize(VehicleController* vehicle) override;

    // The point the pivot sits on, computed once per frame; the pivot's own position while no car
    // with a body is bound.
    host::Vector3 TargetPoint();
    CameraPreset* ActivePreset() const { return activePreset_; }
    void SetActivePreset(CameraPreset* preset) { activePreset_ = preset; }
    bool CameraWasRotatedManually() const { return TimerAfterMouseMove > 0; }
    // The stored-setting key of this camera's preset index ("CameraIndex0").
    std::string CameraIndexKey() const;

    void SetNextCamera();
    void SoftMoveCamera();
    void OnResetCar();
    void UpdateActiveCamera(bool fastCameraRotation);
    bool CheckObstacles();
    void ApplyGForce();
    void UpdateEffects();
    host::Routine DoSoftMoveCamera();

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void OnDestroy() override;

    // The car's size plus the coupled trailer's; 0 without a vehicle.
    float TargetSize() const;

private:
    host::Routine StartCamera();
    bool SoftMoveRunning() const;
    void UpdateViewTargets(float flatSpeedSq);
    void UpdatePivotRotation(float flatSpeedSq, const host::Vector3& velocity);
    void UpdateViewNodes();
    void UpdateFieldOfView(float speedFactor);

    CameraPreset* activePreset_ = nullptr;
    bool rigReady_ = false;        // the rig and the presets were there at creation
    bool hasTargetPoint_ = false;  // CurrentFrame starts at 0, which is also the first frame number
    int presetSkips_ = 0;          // seat views skipped in the current search
    host::Subscription resetSubscription_;
    host::Subscription trailerSubscription_;
    host::Subscription changeViewSubscription_;
    host::Subscription changeViewButtonSubscription_;
};

}  // namespace Zorvan
