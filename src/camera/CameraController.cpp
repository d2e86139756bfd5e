/*
 * Steers a camera rig that follows a vehicle: a pivot at the target point, with yaw, pitch, shake
 * and view nodes. Awake checks the rig and picks a preset; StartCamera waits for the vehicle and
 * its driver, subscribes to events and applies the stored preset. FixedUpdate smooths the change
 * in speed, and LateUpdate then sets target angles, eases the nodes towards them, places the pivot
 * and keeps the view clear of obstacles. A preset change either snaps the view or starts a routine
 * that moves it over several frames, during which LateUpdate leaves the view's position to that
 * routine.
 */
#include "camera/CameraController.h"

#include "foundation/MathExtentions.h"
#include "foundation/VectorExtentions.h"
#include "game/GameController.h"
#include "host/core/Host.h"
#include "host/core/Log.h"
#include "host/core/Prefs.h"
#include "host/core/Time.h"
#include "host/math/Mathf.h"
#include "host/math/Quaternion.h"
#include "host/physics/PhysicsWorld.h"
#include "host/physics/RigidBody.h"
#include "host/ui/UiButton.h"
#include "input/touch/MobileUI.h"
#include "vehicle/CarController.h"
#include "vehicle/TrailerController.h"
#include "vehicle/VehicleController.h"

namespace Zorvan {

namespace {

using host::Quaternion;
using host::Vector3;
using host::Mathf::Clamp;
using host::Mathf::Clamp01;

// Compared with a squared magnitude, so the limit itself is about 0.32 m/s.
constexpr float MovingSpeedSq = 0.1f;  // (m/s)² of flat speed below which the car counts as standing

// Where the camera meets the coupling: the event that eases the camera out to the combined size,
// and the towed trailer's share of that size.
host::Event<>* ConnectTrailerEvent(CarController& car) {
    return &car.OnConnectTrailer;
}
float ConnectedTrailerSize(const CarController& car) {
    const TrailerController* trailer = car.ConnectedTrailer.Get();
    return trailer ? trailer->Size : 0;
}

}  // namespace

// The old coupling subscription goes first, so after a change of vehicle the previous car no
// longer moves this camera.
bool CameraController::Initialize(VehicleController* vehicle) {
    trailerSubscription_.Reset();
    InitializePlayer::Initialize(vehicle);
    if (IsInitialized())
        if (CarController* car = Car())
            if (host::Event<>* coupling = ConnectTrailerEvent(*car))
                trailerSubscription_ = coupling->Subscribe([this] { SoftMoveCamera(); });
    return IsInitialized();
}

std::string CameraController::CameraIndexKey() const {
    // PlayerIndex 1 gives "CameraIndex1", so each index remembers its own view.
    return "CameraIndex" + std::to_string(PlayerIndex);
}

// Presets take their position and rotation from this size, so a car of size 4 with a trailer of
// size 6 is framed as 10.
float CameraController::TargetSize() const {
    const VehicleController* vehicle = Vehicle();
    if (!vehicle) return 0;
    const CarController* car = Car();
    return vehicle->Size + (car ? ConnectedTrailerSize(*car) : 0);
}

// Worked out once per frame; later calls in that frame get the stored point even if the car has
// moved in between.
host::Vector3 CameraController::TargetPoint() {
    const std::int64_t frame = GetTime().FrameCount();
    if (hasTargetPoint_ && CurrentFrame == frame) return TargetPoint_;
    VehicleController* vehicle = Vehicle();
    // This fallback leaves the pivot where it is and is not cached, so a vehicle bound later in
    // the same frame is picked up at once.
    if (!vehicle || !vehicle->RB) return GetNode().Position();
    host::Node* seat = vehicle->FirstPersonCameraPos.Get();
    // A seat view left in force on a car without a seat (every preset was one) sits at the body.
    if (activePreset_ && activePreset_->IsFirstPerson && seat)
        TargetPoint_ = seat->Position();
    else
        TargetPoint_ = vehicle->GetNode().TransformPoint(vehicle->Bounds.center);
    CurrentFrame = frame;
    hasTargetPoint_ = true;
    return TargetPoint_;
}

// The handle alone is not enough: a move that ends because its view node is gone leaves the handle
// set, so the host is asked as well.
bool CameraController::SoftMoveRunning() const {
    return SoftMoveRoutine && GetHost().IsRoutineRunning(SoftMoveRoutine);
}

// Selects the preset for ActivePresetIndex. With true it also snaps the rig to the preset's pose;
// with false the pose is left for the soft move to ease.
void CameraController::UpdateActiveCamera(bool fastCameraRotation) {
    const int count = static_cast<int>(CameraPresets.size());
    if (count == 0 || !rigReady_) {
        activePreset_ = nullptr;
        return;
    }
    if (ActivePresetIndex < 0 || ActivePresetIndex >= count) ActivePresetIndex = 0;
    activePreset_ = &CameraPresets[static_cast<std::size_t>(ActivePresetIndex)];
    const CameraPreset& preset = *activePreset_;

    // Without a car yet there is no seat to ask about; the check waits for the binding. A search
    // that has gone round every preset stops on the last one.
    const VehicleController* vehicle = Vehicle();
    // SetNextCamera comes back here through SoftMoveCamera, and presetSkips_ counts that nesting.
    // With three seat presets and no seat, two are skipped and the third is used. The nested call
    // has already begun a soft move, so this one returns even when a snap was asked for.
    if (preset.IsFirstPerson && vehicle && !vehicle->FirstPersonCameraPos && presetSkips_ + 1 < count) {
        ++presetSkips_;
        SetNextCamera();
        --presetSkips_;
        return;
    }
    if (!fastCameraRotation) return;

    // A snap wins over a soft move still under way, which would otherwise ease back from its own
    // running pose.
    if (SoftMoveRoutine) StopRoutine(SoftMoveRoutine);
    SoftMoveRoutine = {};

    if (preset.EnableRotation) {
        // Targets and nodes are cleared together; with only the nodes reset, the next LateUpdate
        // would ease them back towards the old angles.
        TargetHorizontalRotation = 0;
        HorizontalRotation->SetLocalRotation(Quaternion::Identity());
        TargetVerticalRotation = 0;
        VerticalRotation->SetLocalRotation(Quaternion::Identity());
    }
    host::Node& view = *CameraViewTransform;
    if (preset.IsFirstPerson) {
        view.SetLocalPosition({});
        view.SetLocalRotation(Quaternion::Identity());
        LocalCameraPos = {};
        RayDistance = 0;
    } else {
        const float size = TargetSize();
        const Vector3 position = preset.GetLocalPosition(size);
        view.SetLocalPosition(position);
        view.SetLocalRotation(preset.GetLocalRotation(size));
        LocalCameraPos = position;
        // The obstacle ray is as long as the view's offset: a local position of (0, 3, -4) gives
        // 5.
        RayDistance = position.Magnitude();
    }
}

void CameraController::SetNextCamera() {
    const int count = static_cast<int>(CameraPresets.size());
    if (count == 0 || !rigReady_) return;
    ActivePresetIndex = MathExtentions::Repeat(ActivePresetIndex + 1, 0, count - 1);
    // Yaw and sideways lean from a seat view are dropped at once. Outside views do not write the
    // yaw node's position, so a lean left here would shift them for as long as they are used.
    LimitedHorizontalRotation = 0;
    HorizontalRotation->SetLocalPosition({});
    // If the soft move skips presets without a seat, the nested call stores its index in turn, so
    // the last one written is that of the view in force.
    GetHost().GetPrefs().SetInt(CameraIndexKey(), ActivePresetIndex);
    SoftMoveCamera();
}

void CameraController::SoftMoveCamera() {
    // Selected first, because the routine reads its goal from the active preset. A skip in here
    // may already have started a move; the next line stops it, so a single routine drives the
    // view.
    UpdateActiveCamera(false);
    if (SoftMoveRoutine) StopRoutine(SoftMoveRoutine);
    SoftMoveRoutine = {};
    if (!activePreset_) return;
    const host::RoutineHandle routine = StartRoutine(DoSoftMoveCamera());
    // A move that is already there ends in its first step, before the handle comes back.
    SoftMoveRoutine = GetHost().IsRoutineRunning(routine) ? routine : host::RoutineHandle{};
}

host::Routine CameraController::DoSoftMoveCamera() {
    // The node can go away between frames, so it is held as a Ref and looked up again on each
    // step.
    const host::Ref<host::Node> viewRef = CameraViewTransform;
    if (!viewRef || !activePreset_) co_return;
    const float size = TargetSize();
    const Vector3 goalPosition = activePreset_->GetLocalPosition(size);
    const Quaternion goalRotation = activePreset_->GetLocalRotation(size);
    // The running pose is kept apart from the node, which obstacles and the g-force offset also
    // move; reading it back would ease from the displaced position.
    Vector3 position = viewRef->LocalPosition();
    Quaternion rotation = viewRef->LocalRotation();
    while (!host::Approximately(position, goalPosition) || !host::Approximately(rotation, goalRotation)) {
        host::Node* view = viewRef.Get();
        if (!view) co_return;
        const float t = GetTime().DeltaTime() * ChangeCameraSpeed;
        // Each step covers a share of what is left: from 4 m away with t = 0.25, 3 m remain, then
        // 2.25 m.
        position = host::Lerp(position, goalPosition, Clamp01(t));
        rotation = host::Lerp(rotation, goalRotation, t);
        view->SetLocalPosition(position);
        view->SetLocalRotation(rotation);
        LocalCameraPos = view->LocalPosition();
        // The margin lets a wall just behind the view count. With the view at 5 m and a margin of
        // 0.3, a wall at 5.2 m is hit and the view moves to 4.9 m.
        RayDistance = LocalCameraPos.Magnitude() + DistanceToObstacle;
        if (!CheckObstacles()) ApplyGForce();
        co_await host::EndOfFrame();
    }
    // With the handle cleared, LateUpdate takes obstacles and the g-force offset over again.
    SoftMoveRoutine = {};
    // From the unobstructed pose: a last step pulled in by a wall must not shorten the ray for good.
    RayDistance = position.Magnitude() + DistanceToObstacle;
}

// Jumps the pivot to the car without easing. The view is straightened too, unless the player
// turned it by hand and the hold time is still running.
void CameraController::OnResetCar() {
    GetNode().SetPosition(TargetPoint());
    if (activePreset_ && activePreset_->EnableRotation && TimerAfterMouseMove <= 0) UpdateActiveCamera(true);
}

// Returns true when the view was placed in front of an obstacle; callers then leave out the
// g-force offset, which would shift it from that spot. Otherwise the view is put back on
// LocalCameraPos.
bool CameraController::CheckObstacles() {
    if (!activePreset_) return false;
    host::Node& view = *CameraViewTransform;
    if (activePreset_->IsFirstPerson) {
        view.SetLocalPosition(LocalCameraPos);
        return false;
    }
    const Vector3 origin = GetNode().Position();
    // Read before the reset, so a camera already pulled in stays on the same line.
    Vector3 toView = view.Position() - origin;
    if (toView.SqrMagnitude() < 1e-12f && view.Parent())
        toView = view.Parent()->TransformPoint(LocalCameraPos) - origin;  // pulled onto the pivot
    const Vector3 direction = toView.Normalized();
    host::PhysicsWorld* world = GetHost().Service<host::PhysicsWorld>();
    // The ray starts at the car's centre, inside its own collider, which must never stop it
    // whatever layer the car is on.
    const VehicleController* vehicle = Vehicle();
    const host::RigidBody* ownBody = vehicle ? vehicle->RB.Get() : nullptr;
    // A ray without length or direction is not cast, and the view keeps its normal position.
    if (world && RayDistance > 0 && direction.SqrMagnitude() > 0 &&
        world->Raycast(origin, direction, RayDistance, ObstacleMask, RayHit, ownBody)) {
        view.SetPosition(host::MoveTowards(RayHit.point, origin, DistanceToObstacle));
        return true;
    }
    view.SetLocalPosition(LocalCameraPos);
    return false;
}

// Shifts the view from where it stands, so CheckObstacles must have just put it back on
// LocalCameraPos; without that the offset would add up frame after frame.
void CameraController::ApplyGForce() {
    if (!activePreset_ || !activePreset_->EnableGForceOffset) return;
    const float multiplier = CarSpeedDelta > 0 ? activePreset_->AccelerationGForceMultiplier
                                               : activePreset_->BrakeGForceMultiplier;
    host::Node& view = *CameraViewTransform;
    Vector3 position = view.LocalPosition();
    // Gaining speed moves the view back and braking moves it forward: a delta of 0.2 with a
    // multiplier of 2 takes 0.4 off the local z.
    position.z -= CarSpeedDelta * multiplier;
    view.SetLocalPosition(position);
}

void CameraController::UpdateEffects() {
    const VehicleController* vehicle = Vehicle();
    if (!vehicle || !activePreset_) return;
    const CameraPreset& preset = *activePreset_;
    const float speed = vehicle->CurrentSpeed;
    const float dt = GetTime().DeltaTime();

    if (host::AudioSource* wind = SpeedWindSource.Get()) {
        const float w = host::Mathf::InverseLerp(WindSoundStartSpeed, WindSoundMaxSpeed, speed);
        // Once started, the sound is left playing at zero volume when the car slows down, so it
        // can fade in again without a restart.
        if (w > 0 && !wind->IsPlaying()) wind->Play();
        wind->Volume = w;
        wind->Pitch = host::Mathf::Lerp(WindSoundStartPitch, WindSoundMaxPitch, w);
    }

    host::Node& shake = *CameraShakeTransform;
    if (!preset.EnableShake) {
        shake.SetLocalPosition({});
        return;
    }
    const float span = preset.MaxSpeedForMaxShake - preset.MinSpeedForStartShake;
    // Strength grows with speed: with limits of 100 and 200, a speed of 150 gives k = 0.5, halving
    // both radius and rate. Equal limits give full strength instead of a division by zero.
    float k = span != 0 ? Clamp01((speed - preset.MinSpeedForStartShake) / span) : 1;
    if (speed < preset.MinSpeedForStartShake) {
        TargetShakeCameraPos = {};
        // Below the start speed k would be 0, and the shake node would stop wherever it was
        // instead of returning to the centre.
        k = 1;  // home at full rate
    } else if (host::Approximately(shake.LocalPosition(), TargetShakeCameraPos)) {
        host::Random& random = GetHost().GetRandom();
        const host::Vector2 r = preset.ShakeCameraRadius;
        const float x = random.Range(-r.x, r.x);
        const float y = random.Range(-r.y, r.y);
        TargetShakeCameraPos = {k * x, k * y, 0};
    }
    shake.SetLocalPosition(
        host::MoveTowards(shake.LocalPosition(), TargetShakeCameraPos, k * preset.ShakeSpeed * dt));
}

// A failed check leaves rigReady_ false, and Start, UpdateActiveCamera and SetNextCamera all test
// it before they touch the rig nodes.
void CameraController::Awake() {
    if (!HorizontalRotation || !VerticalRotation || !CameraViewTransform || !CameraShakeTransform) {
        GetLog().Error("[{0}] CameraController without its camera rig", GetNode().Name());
        SetEnabled(false);
        return;
    }
    if (CameraPresets.empty()) {
        GetLog().Error("[{0}] CameraController without CameraPresets", GetNode().Name());
        SetEnabled(false);
        return;
    }
    rigReady_ = true;
    for (CameraPreset& preset : CameraPresets)
        preset.Init();
    ActivePresetIndex = 0;
    UpdateActiveCamera(true);
}

void CameraController::Start() {
    if (rigReady_) StartRoutine(StartCamera());
}

host::Routine CameraController::StartCamera() {
    // The vehicle set on the component is used only if no other one has been bound by now.
    if (TargetVehicle && !IsInitialized()) Initialize(TargetVehicle.Get());
    while (!Vehicle())
        co_await host::NextFrame();

    VehicleController& vehicle = *Vehicle();
    host::Node& pivot = GetNode();
    pivot.SetPosition(TargetPoint());
    TargetHorizontalRotation = 0;
    HorizontalRotation->SetRotation(Quaternion::Identity());
    VerticalRotation->SetLocalRotation(Quaternion::Identity());
    // Starts on the car's own heading, so the first frames do not swing round from the rotation
    // the pivot had before.
    pivot.SetRotation(vehicle.GetNode().Rotation());
    resetSubscription_ = vehicle.ResetVehicleAction.Subscribe([this] { OnResetCar(); });

    // Only a car has a driver to wait for; a camera on a trailer goes on without one.
    while (Car() && !Car()->CarControl())
        co_await host::NextFrame();

    // A driver that is not a UserInput leaves UserControl empty: it gives no change-view event and
    // no manual turning.
    if (CarController* car = Car()) UserControl = dynamic_cast<UserInput*>(car->CarControl());
    if (UserInput* input = UserControl.Get())
        changeViewSubscription_ = input->OnChangeViewAction.Subscribe([this] { SetNextCamera(); });
    if (MobileUI* panel = MobileUI::Instance(GetHost()))
        if (host::UiButton* button = panel->ChangeViewButton.Get())
            changeViewButtonSubscription_ = button->OnClick.Subscribe([this] { SetNextCamera(); });

    // An index stored for a longer preset list than this one starts from the first preset.
    const int stored = GetHost().GetPrefs().GetInt(CameraIndexKey(), 0);
    ActivePresetIndex = stored >= 0 && stored < static_cast<int>(CameraPresets.size()) ? stored : 0;
    // Applied again although Awake did so, because the vehicle is now known: its seat decides
    // whether a first-person preset is usable, and its size sets the distance.
    UpdateActiveCamera(true);
}

// Keeps a smoothed speed change per physics step, not per second. From rest, a gain of 0.3 with a
// GForceLerp of 0.1 gives 0.03.
void CameraController::FixedUpdate() {
    const VehicleController* vehicle = Vehicle();
    if (!vehicle || !activePreset_) return;
    CarSpeedDelta =
        host::Mathf::Lerp(CarSpeedDelta, vehicle->CurrentSpeed - PrevCarSpeed, activePreset_->GForceLerp);
    PrevCarSpeed = vehicle->CurrentSpeed;
}

// Sets only the target angles; UpdateViewNodes eases towards them. Manual turning comes first,
// then the hold after it, then the automatic view. The caller must have checked the vehicle and
// the preset.
void CameraController::UpdateViewTargets(float flatSpeedSq) {
    const CameraPreset& preset = *activePreset_;
    const VehicleController& vehicle = *Vehicle();
    host::Vector2 delta;
    if (UserInput* input = UserControl.Get()) {
        delta = input->ViewDelta;
        ManualRotation = input->ManualCameraRotation;
    }

    if (ManualRotation) {
        // Once the hold has run out, manual turning starts from straight ahead, not from an
        // automatic angle such as the 180 degrees used in reverse.
        if (TimerAfterMouseMove <= 0) {
            TargetHorizontalRotation = 0;
            TargetVerticalRotation = 0;
        }
        TargetHorizontalRotation += delta.x;
        TargetVerticalRotation =
            Clamp(TargetVerticalRotation - delta.y, preset.MinVerticalAngle, preset.MaxVerticalAngle);
        // Refilled on each manual frame, so the countdown begins only when manual turning ends.
        TimerAfterMouseMove = DellayAfterMouseMove;
        return;
    }
    if (TimerAfterMouseMove > 0) {
        TimerAfterMouseMove -= GetTime().DeltaTime();
        return;
    }

    // A car on the ground in a forward gear or neutral with a CurrentSpeed of 1 or less matches
    // none of the inner cases and keeps its last target, which avoids following a slip angle at a
    // crawl.
    if (flatSpeedSq > MovingSpeedSq) {
        const CarController* car = Car();
        if (!vehicle.VehicleIsGrounded) {
            TargetHorizontalRotation = 0;
        } else if (car && car->CurrentGear() < 0) {
            const host::Node* seat = vehicle.FirstPersonCameraPos.Get();
            // The head turns back over the shoulder away from the car's centre line.
            TargetHorizontalRotation =
                preset.IsFirstPerson && seat && seat->LocalPosition().x > 0 ? -180.0f : 180.0f;
        } else if (vehicle.CurrentSpeed > 1) {
            // Up to 90 degrees the slip angle is scaled, and beyond that it blends to its full
            // value. With a multiplier of 0.5, 90 gives 45, 135 gives 101.25 and 180 gives 180.
            const float angle = vehicle.VelocityAngle;
            TargetHorizontalRotation =
                host::Mathf::Lerp(angle * preset.AdditionalRotationMultiplier, angle,
                                  host::Mathf::InverseLerp(90, 180, host::Mathf::Abs(angle)));
        }
    } else {
        TargetHorizontalRotation = 0;
    }
    TargetVerticalRotation = 0;
}

// Turns the whole rig with the vehicle; the player's or automatic angles are added by the yaw and
// pitch nodes.
void CameraController::UpdatePivotRotation(float flatSpeedSq, const host::Vector3& velocity) {
    const CameraPreset& preset = *activePreset_;
    const VehicleController& vehicle = *Vehicle();
    const host::Node& car = vehicle.GetNode();
    host::Node& pivot = GetNode();
    const float factor = preset.SetRotationSpeed * GetTime().DeltaTime();

    // Such a preset keeps a fixed world heading: the pivot eases to no rotation, and the cleared
    // targets let the yaw and pitch nodes settle straight.
    if (!preset.EnableRotation) {
        TargetHorizontalRotation = 0;
        TargetVerticalRotation = 0;
        pivot.SetRotation(host::Lerp(pivot.Rotation(), Quaternion::Identity(), factor));
        return;
    }
    Quaternion goal;
    if (preset.IsFirstPerson) {
        const host::Node* seat = vehicle.FirstPersonCameraPos.Get();
        // The seat view copies the full rotation, roll included, while outside views are built
        // upright from a direction.
        goal = seat ? seat->Rotation() : car.Rotation();
    } else {
        Vector3 look;
        if (preset.OnlyYRotation) {
            look = VectorExtentions::ZeroHeight(car.Forward());
        } else {
            const bool airborne =
                flatSpeedSq > MovingSpeedSq && !vehicle.VehicleIsGrounded && vehicle.CurrentSpeed > 1;
            // In the air the view follows the flight path, so a tumbling car does not swing the
            // camera. For a direction of (0, 0.6, 0.8) the blend below gives a height of 0.48, and
            // for (0, -0.6, 0.8) it gives -0.3.
            const Vector3 v = airborne ? velocity : car.Forward();
            // Half the pitch when heading level or down, all of it when climbing.
            look = host::Lerp(Vector3{v.x, 0.5f * v.y, v.z}, v, Clamp01(v.Normalized().y));
        }
        goal = Quaternion::LookRotation(look, Vector3::Up());
    }
    pivot.SetRotation(host::Lerp(pivot.Rotation(), goal, factor));
}

// A seat view eases its yaw as a plain angle, which keeps the sign of the target: -180 and 180
// turn opposite ways, though as rotations they are the same.
void CameraController::UpdateViewNodes() {
    const CameraPreset& preset = *activePreset_;
    const float factor = GetTime().DeltaTime() * preset.SetRotationSpeed;
    host::Node& yaw = *HorizontalRotation;
    if (preset.IsFirstPerson) {
        const float limit = preset.LookingBackLimitAngle;
        // Held exactly at the limit, so a target on the stop does not keep easing.
        if (host::Mathf::Abs(TargetHorizontalRotation) != limit)
            LimitedHorizontalRotation = host::Mathf::Lerp(
                LimitedHorizontalRotation, Clamp(TargetHorizontalRotation, -limit, limit), factor);
        yaw.SetLocalRotation(Quaternion::AngleAxis(LimitedHorizontalRotation, Vector3::Up()));
        // The lean grows with the turn: a limit of 120, an offset of 0.3 and a yaw of 60 give
        // 0.15, and a negative yaw leans the other way. A zero limit means no lean and avoids the
        // division.
        const float lean = limit != 0 ? preset.LookingBackXOffset * LimitedHorizontalRotation / limit : 0;
        yaw.SetLocalPosition({lean, 0, 0});
    } else {
        yaw.SetLocalRotation(
            host::Lerp(yaw.LocalRotation(), Quaternion::Euler(0, TargetHorizontalRotation, 0), factor));
    }
    host::Node& pitch = *VerticalRotation;
    pitch.SetLocalRotation(
        host::Lerp(pitch.LocalRotation(), Quaternion::Euler(TargetVerticalRotation, 0, 0), factor));
}

void CameraController::UpdateFieldOfView(float speedFactor) {
    host::Camera* camera = MainCamera.Get();
    if (!camera) return;
    const CameraPreset& preset = *activePreset_;
    const CarController* car = Car();
    // Throttle widens the view only during boost. With fields of 60 and 70, half throttle gives
    // 65, and the speed offset is added to that.
    const float boost = car && car->InBoost ? car->CurrentAcceleration : 0;
    float goal =
        host::Mathf::Lerp(preset.StandardFOV, preset.BoostFOV, boost) + speedFactor * preset.SpeedFOVOffset;
    // Scales the finished goal, so boost and speed widen a split view in the same proportion.
    if (GameController::SplitScreen()) goal *= preset.SplitScreenFOVMultiplayer;
    camera->FieldOfView =
        host::Mathf::Lerp(camera->FieldOfView, goal, preset.ChangeFovSpeed * GetTime().DeltaTime());
}

// The order matters: the pivot and its nodes must be turned and placed before the obstacle check,
// which casts its ray from the pivot towards the view's world position.
void CameraController::LateUpdate() {
    VehicleController* vehicle = Vehicle();
    if (!vehicle || !activePreset_) return;
    const CameraPreset& preset = *activePreset_;
    const host::RigidBody* body = vehicle->RB.Get();
    const Vector3 velocity = body ? body->Velocity() : Vector3{};
    const float flatSpeedSq = VectorExtentions::ZeroHeight(velocity).SqrMagnitude();

    if (preset.EnableRotation) UpdateViewTargets(flatSpeedSq);
    UpdatePivotRotation(flatSpeedSq, velocity);
    UpdateViewNodes();

    // Reaches 1 at a CurrentSpeed of 100 and stays there; 50 gives 0.5.
    const float speedFactor = Clamp01(vehicle->CurrentSpeed / 100);
    Vector3 point = TargetPoint();
    // Looks further ahead of the car as speed rises. The shift is made on a copy, so the point
    // cached for this frame stays unshifted.
    if (preset.VelocityMultiplier > 0)
        point += vehicle->GetNode().Forward() * (preset.VelocityMultiplier * speedFactor);
    GetNode().SetPosition(point);

    UpdateFieldOfView(speedFactor);
    // The soft move routine runs this same pair on its own steps, from its own running pose.
    if (!SoftMoveRunning())
        if (!CheckObstacles()) ApplyGForce();
    UpdateEffects();
}

// The handlers capture this object, so their subscriptions are released before it goes away.
void CameraController::OnDestroy() {
    changeViewSubscription_.Reset();
    changeViewButtonSubscription_.Reset();
    trailerSubscription_.Reset();
    resetSubscription_.Reset();
}

}  // namespace Zorvan
