/*
 * Keeps enabled cameras listed in the host's RenderRegistry and converts points between world,
 * viewport and screen space. World and screen never convert directly: both directions pass through
 * viewport space, which depends on Aspect and, unless an aspect was set, on PixelRect. Results
 * come from the node's pose, the fields and the Screen size at each call, so no cached matrix
 * needs refreshing after a change.
 */
#include "host/render/Camera.h"

#include <algorithm>

#include "host/core/Host.h"
#include "host/core/Node.h"
#include "host/core/Screen.h"
#include "host/math/Mathf.h"
#include "host/render/RenderRegistry.h"

namespace host {

// A camera destroyed while still listed must take itself out, or the registry would keep a
// dangling pointer.
Camera::~Camera() {
    if (registered_) GetHost().Statics<RenderRegistry>().cameras.Remove(this);
}

void Camera::OnEnable() {
    GetHost().Statics<RenderRegistry>().cameras.Add(this);
    registered_ = true;
}

void Camera::OnDisable() {
    GetHost().Statics<RenderRegistry>().cameras.Remove(this);
    registered_ = false;
}

Camera* Camera::Main(Host& host) {
    for (Camera* c : host.Statics<RenderRegistry>().cameras.Items())
        if (c->GetNode().CompareTag("MainCamera")) return c;
    return nullptr;
}

std::vector<Camera*> Camera::AllCameras(Host& host) {
    std::vector<Camera*> all = host.Statics<RenderRegistry>().cameras.Items();
    // Sorts a local vector, so the registry's order stays as it is; cameras of equal Depth keep
    // that order because the sort is stable.
    std::stable_sort(all.begin(), all.end(),
                     [](const Camera* a, const Camera* b) { return a->Depth < b->Depth; });
    return all;
}

host::Rect Camera::PixelRect() const {
    const Screen& s = GetHost().Statics<Screen>();
    const float w = static_cast<float>(s.Width()), h = static_cast<float>(s.Height());
    // Clamps the edges, not the size, so a rect hanging off the screen is cut: x 0.5 with width 1
    // on a 1920-pixel-wide screen spans 960 to 1920.
    const float x0 = Mathf::Clamp01(Rect.x), y0 = Mathf::Clamp01(Rect.y);
    const float x1 = Mathf::Clamp01(Rect.x + Rect.z), y1 = Mathf::Clamp01(Rect.y + Rect.w);
    return host::Rect::MinMaxRect(x0 * w, y0 * h, x1 * w, y1 * h);
}

int Camera::PixelWidth() const {
    return Mathf::RoundToInt(PixelRect().width);
}

int Camera::PixelHeight() const {
    return Mathf::RoundToInt(PixelRect().height);
}

float Camera::Aspect() const {
    if (aspect_ > 0) return aspect_;
    const host::Rect r = PixelRect();
    return r.height > 0 ? r.width / r.height : 1.0f;
}

Matrix4x4 Camera::WorldToCameraMatrix() const {
    const Node& n = GetNode();
    return Matrix4x4::View(n.Position(), n.Rotation());
}

Matrix4x4 Camera::ProjectionMatrix() const {
    return ProjectionMatrix(Aspect());
}

Matrix4x4 Camera::ProjectionMatrix(float aspect) const {
    // Keeps near above zero and far beyond near whatever the fields hold, since a projection
    // divides by their difference.
    const float zNear = Mathf::Max(NearClipPlane, 1e-4f);
    const float zFar = Mathf::Max(FarClipPlane, zNear * 1.001f);
    if (Orthographic) {
        const float h = OrthographicSize, w = h * aspect;
        return Matrix4x4::Ortho(-w, w, -h, h, zNear, zFar);
    }
    return Matrix4x4::Perspective(FieldOfView, aspect, zNear, zFar);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    const Node& n = GetNode();
    const Vector3 local = Inverse(n.Rotation()) * (world - n.Position());
    const float depth = local.z;
    float halfH, halfW;
    if (Orthographic) {
        halfH = OrthographicSize;
        halfW = halfH * Aspect();
        return {0.5f + local.x / (2 * halfW), 0.5f + local.y / (2 * halfH), depth};
    }
    // At 90 degrees and aspect 1 both half sizes are 1 per metre of depth, so local (1, 0, 2)
    // gives x = 0.5 + 1 / 4 = 0.75. Behind the camera the negative depth mirrors x and y, so check
    // the sign of z.
    halfH = Mathf::Tan(FieldOfView * Mathf::Deg2Rad * 0.5f);
    halfW = halfH * Aspect();
    if (depth == 0) return {0.5f, 0.5f, 0};
    return {0.5f + local.x / (depth * 2 * halfW), 0.5f + local.y / (depth * 2 * halfH), depth};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
    const Node& n = GetNode();
    // In perspective the half height grows with z, so at z 0 every viewport point lands on the
    // node itself.
    float halfH =
        Orthographic ? OrthographicSize : Mathf::Tan(FieldOfView * Mathf::Deg2Rad * 0.5f) * viewport.z;
    float halfW = halfH * Aspect();
    const Vector3 local{(viewport.x * 2 - 1) * halfW, (viewport.y * 2 - 1) * halfH, viewport.z};
    return n.Position() + n.Rotation() * local;
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& viewport) const {
    const host::Rect r = PixelRect();
    return {r.x + viewport.x * r.width, r.y + viewport.y * r.height, viewport.z};
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& screen) const {
    const host::Rect r = PixelRect();
    return {r.width > 0 ? (screen.x - r.x) / r.width : 0, r.height > 0 ? (screen.y - r.y) / r.height : 0,
            screen.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(const Vector3& viewport) const {
    // A near distance of zero would put nearPoint on the node and leave the perspective ray
    // without a direction.
    const float zNear = Mathf::Max(NearClipPlane, 1e-4f);
    const Vector3 nearPoint = ViewportToWorldPoint({viewport.x, viewport.y, zNear});
    if (Orthographic) return Ray(nearPoint, GetNode().Forward());
    return Ray(nearPoint, nearPoint - GetNode().Position());
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const {
    return ViewportPointToRay(ScreenToViewportPoint(screen));
}

}  // namespace host
