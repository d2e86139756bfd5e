#pragma once

#include <string>
#include <tuple>

#include "host/core/Node.h"
#include "host/core/Ref.h"
#include "host/math/Quaternion.h"
#include "host/math/Vector2.h"
#include "host/math/Vector3.h"
#include "host/reflect/Fields.h"

namespace Zorvan {

// One view of the player camera: where the camera sits for small and large vehicles, how the view
// turns, and the speed effects. The two marker nodes are authoring handles; their poses are
// captured once and the markers removed.
struct CameraPreset {
    std::string PresetName;  // label only
    bool IsFirstPerson = false;
    float LookingBackLimitAngle = 170;  // deg, first person
    float LookingBackXOffset = 0.15f;   // m the head leans aside at the largest yaw
    host::Ref<host::Node> MinCameraLocalPosition;
    host::Ref<host::Node> MaxCameraLocalPosition;
    float MinTargetVehicleSize = 5;   // m
    float MaxTargetVehicleSize = 40;  // m
    float VelocityMultiplier = 0;     // m of forward lead at full speed factor
    bool EnableGForceOffset = false;
    float AccelerationGForceMultiplier = 20;
    float BrakeGForceMultiplier = 10;
    float GForceLerp = 0.01f;  // per physics step
    bool EnableRotation = false;
    bool OnlyYRotation = false;
    float MinVerticalAngle = -15;  // deg
    float MaxVerticalAngle = 40;   // deg
    float SetRotationSpeed = 5;    // 1/s
    float AdditionalRotationMultiplier = 0.5f;
    float StandardFOV = 60;     // deg
    float BoostFOV = 75;        // deg
    float SpeedFOVOffset = 30;  // deg at full speed factor
    float ChangeFovSpeed = 5;   // 1/s
    float SplitScreenFOVMultiplayer = 0.66f;
    bool EnableShake = true;
    host::Vector2 ShakeCameraRadius{0.08f, 0.08f};  // m
    float ShakeSpeed = 1;                           // m/s at full strength
    float MinSpeedForStartShake = 15;               // m/s
    float MaxSpeedForMaxShake = 60;                 // m/s
    host::Vector3 GetMinLocalPosition;
    host::Quaternion GetMinLocalRotation;
    host::Vector3 GetMaxLocalPosition;
    host::Quaternion GetMaxLocalRotation;

    static constexpr auto Fields() {
        return host::FieldList(
            ZORVAN_FIELD(CameraPreset, PresetName), ZORVAN_FIELD(CameraPreset, IsFirstPerson),
            ZORVAN_FIELD(CameraPreset, LookingBackLimitAngle), ZORVAN_FIELD(CameraPreset, LookingBackXOffset),
            ZORVAN_FIELD(CameraPreset, MinCameraLocalPosition),
            ZORVAN_FIELD(CameraPreset, MaxCameraLocalPosition),
            ZORVAN_FIELD(CameraPreset, MinTargetVehicleSize),
            ZORVAN_FIELD(CameraPreset, MaxTargetVehicleSize), ZORVAN_FIELD(CameraPreset, VelocityMultiplier),
            ZORVAN_FIELD(CameraPreset, EnableGForceOffset),
            ZORVAN_FIELD(CameraPreset, AccelerationGForceMultiplier),
            ZORVAN_FIELD(CameraPreset, BrakeGForceMultiplier), ZORVAN_FIELD(CameraPreset, GForceLerp),
            ZORVAN_FIELD(CameraPreset, EnableRotation), ZORVAN_FIELD(CameraPreset, OnlyYRotation),
            ZORVAN_FIELD(CameraPreset, MinVerticalAngle), ZORVAN_FIELD(CameraPreset, MaxVerticalAngle),
            ZORVAN_FIELD(CameraPreset, SetRotationSpeed),
            ZORVAN_FIELD(CameraPreset, AdditionalRotationMultiplier), ZORVAN_FIELD(CameraPreset, StandardFOV),
            ZORVAN_FIELD(CameraPreset, BoostFOV), ZORVAN_FIELD(CameraPreset, SpeedFOVOffset),
            ZORVAN_FIELD(CameraPreset, ChangeFovSpeed), ZORVAN_FIELD(CameraPreset, SplitScreenFOVMultiplayer),
            ZORVAN_FIELD(CameraPreset, EnableShake), ZORVAN_FIELD(CameraPreset, ShakeCameraRadius),
            ZORVAN_FIELD(CameraPreset, ShakeSpeed), ZORVAN_FIELD(CameraPreset, MinSpeedForStartShake),
            ZORVAN_FIELD(CameraPreset, MaxSpeedForMaxShake), ZORVAN_FIELD(CameraPreset, GetMinLocalPosition),
            ZORVAN_FIELD(CameraPreset, GetMinLocalRotation), ZORVAN_FIELD(CameraPreset, GetMaxLocalPosition),
            ZORVAN_FIELD(CameraPreset, GetMaxLocalRotation));
    }

    // Captures the markers' local poses (the small one stands in for a missing large one) and
    // destroys the markers; a seat view captures nothing.
    void Init();
    // The camera's local pose for a vehicle of `targetSize` metres, between the small and the
    // large pose; zero and identity for a seat view.
    host::Vector3 GetLocalPosition(float targetSize) const;
    host::Quaternion GetLocalRotation(float targetSize) const;

private:
    float SizeFraction(float targetSize) const;
};

}  // namespace Zorvan
