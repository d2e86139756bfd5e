#pragma once

#include <tuple>
#include <vector>

#include "host/core/Component.h"
#include "host/math/Color.h"
#include "host/math/Matrix4x4.h"
#include "host/math/Ray.h"
#include "host/math/Rect.h"
#include "host/math/Vector2.h"
#include "host/math/Vector3.h"
#include "host/math/Vector4.h"
#include "host/reflect/EnumInfo.h"
#include "host/reflect/Fields.h"

namespace host {

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };
ZORVAN_ENUM(CameraClearFlags, Skybox, SolidColor, Depth, Nothing)

// A view into the scene from its node, looking along the node's forward axis. Cameras draw in
// order of Depth (lowest first) into their viewport Rect. Screen coordinates are pixels with
// (0, 0) at the bottom-left corner, y up; viewport coordinates are 0..1 across the camera's rect;
// the z of both is the distance in front of the camera along its forward axis, in metres.
class Camera final : public Component {
public:
    float FieldOfView = 60;  // deg, vertical
    float NearClipPlane = 0.3f;
    float FarClipPlane = 1000;
    CameraClearFlags ClearFlags = CameraClearFlags::Skybox;
    host::Color BackgroundColor{0.19f, 0.30f, 0.47f, 1};
    float Depth = 0;           // drawing order; higher draws later, on top
    Vector4 Rect{0, 0, 1, 1};  // viewport x, y, width, height: fractions of the screen
    int CullingMask = -1;      // layers drawn, one bit per layer
    bool Orthographic = false;
    float OrthographicSize = 5;  // m, half the view height when orthographic

    static constexpr auto Fields() {
        return std::tuple_cat(
            Component::Fields(),
            FieldList(ZORVAN_FIELD(Camera, FieldOfView), ZORVAN_FIELD(Camera, NearClipPlane),
                      ZORVAN_FIELD(Camera, FarClipPlane), ZORVAN_FIELD(Camera, ClearFlags),
                      ZORVAN_FIELD(Camera, BackgroundColor), ZORVAN_FIELD(Camera, Depth),
                      ZORVAN_FIELD(Camera, Rect), ZORVAN_FIELD(Camera, CullingMask),
                      ZORVAN_FIELD(Camera, Orthographic), ZORVAN_FIELD(Camera, OrthographicSize)));
    }

    explicit Camera(Node& node) : Component(node) {}
    ~Camera() override;
    void OnEnable() override;
    void OnDisable() override;

    // The first enabled camera tagged "MainCamera", none when there is none.
    static Camera* Main(Host& host);
    // Every enabled camera, in drawing order (Depth, then the order they were enabled).
    static std::vector<Camera*> AllCameras(Host& host);

    // The viewport as fractions of the screen.
    host::Rect NormalizedRect() const { return {Rect.x, Rect.y, Rect.z, Rect.w}; }
    // The viewport in screen pixels.
    host::Rect PixelRect() const;
    int PixelWidth() const;
    int PixelHeight() const;
    // Width / height of the viewport, unless set from code.
    float Aspect() const;
    void SetAspect(float aspect) { aspect_ = aspect > 0 ? aspect : 0; }
    void ResetAspect() { aspect_ = 0; }

    // OpenGL matrices for the node's current pose.
    Matrix4x4 WorldToCameraMatrix() const;
    Matrix4x4 ProjectionMatrix() const;
    // For a pose other than the node's (the renderer's interpolated one).
    Matrix4x4 ProjectionMatrix(float aspect) const;

    Vector3 WorldToScreenPoint(const Vector3& world) const;
    Vector3 WorldToViewportPoint(const Vector3& world) const;
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    Vector3 ScreenToViewportPoint(const Vector3& screen) const;
    Vector3 ViewportToScreenPoint(const Vector3& viewport) const;
    // From the near plane through the point; z of the point is ignored.
    Ray ViewportPointToRay(const Vector3& viewport) const;
    Ray ScreenPointToRay(const Vector3& screen) const;
    Ray ScreenPointToRay(const Vector2& screen) const { return ScreenPointToRay(Vector3(screen, 0)); }

private:
    float aspect_ = 0;
    bool registered_ = false;
};

}  // namespace host
